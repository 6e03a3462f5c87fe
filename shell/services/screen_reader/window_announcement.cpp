#include "window_announcement.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QWidget>

namespace velnor::shell {

// The notification itself: a named object that Qt's bridge puts on the accessibility bus as a
// child of the window. Its holder is the WindowAnnouncement, so it goes with the window.
class AnnouncementAccessible : public QAccessibleInterface {
  public:
    AnnouncementAccessible(QObject* holder, QWidget* window) : holder_(holder), window_(window) {}

    void set_shown(const QString& text, bool shown) {
        text_ = text;
        shown_ = shown;
    }

    bool isValid() const override { return true; }
    QObject* object() const override { return holder_; }
    QWindow* window() const override { return window_->windowHandle(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(window_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? text_ : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !shown_;
        return state;
    }

  private:
    QObject* holder_;
    QWidget* window_;
    QString text_;
    bool shown_ = false;
};

WindowAnnouncement& WindowAnnouncement::of(QWidget* window) {
    if (auto* own = window->findChild<WindowAnnouncement*>(QString(), Qt::FindDirectChildrenOnly))
        return *own;
    return *new WindowAnnouncement(window);
}

WindowAnnouncement::WindowAnnouncement(QWidget* window) : QObject(window), window_(window) {
    spacing_.setSingleShot(true);
    spacing_.setInterval(kSpacing);
    connect(&spacing_, &QTimer::timeout, this, &WindowAnnouncement::go_on);
}

void WindowAnnouncement::announce(const QString& text, Urgency urgency) {
    if (!QAccessible::isActive()) return;
    waiting_.add(text, urgency);
    if (!spacing_.isActive()) go_on();
}

void WindowAnnouncement::go_on() {
    std::optional<QString> next = waiting_.take();
    if (!next) {
        withdraw();
        return;
    }
    show(*next);
    spacing_.start();
}

void WindowAnnouncement::show(const QString& text) {
    if (!QAccessible::isActive()) return;
    // A screen reader speaks a notification as it turns showing, so one still shown goes first.
    withdraw();
    if (!accessible_) {
        accessible_ = new AnnouncementAccessible(this, window_);
        QAccessible::registerAccessibleInterface(accessible_);
    }
    accessible_->set_shown(text, true);
    QAccessibleEvent shown(accessible_, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void WindowAnnouncement::withdraw() {
    if (!accessible_ || accessible_->state().invisible) return;
    accessible_->set_shown(accessible_->text(QAccessible::Name), false);
    if (!QAccessible::isActive()) return;
    QAccessibleEvent hidden(accessible_, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hidden);
}

}  // namespace velnor::shell
