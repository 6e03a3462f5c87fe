#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

#include "announcement_queue.h"

class QWidget;

namespace velnor::shell {

class AnnouncementAccessible;

// What a window's pages say to a screen reader without moving the keyboard focus: an accessible
// notification of the window (never a widget, so nothing in the window changes), shown with the
// text and withdrawn after. Orca 43 speaks a notification as it is shown; Qt 6.4's bridge sends
// no announcement signal, and the web engine passes no event for a page's live region or alert.
// While no screen reader has the desktop's accessibility switch on, nothing is made and nothing
// goes to any bus.
class WindowAnnouncement : public QObject {
    Q_OBJECT
  public:
    // A message goes out this long after the one before at the earliest, so that each is spoken
    // before the next one cuts it off; a notification is withdrawn this long after it was shown.
    static constexpr std::chrono::milliseconds kSpacing{1500};

    // The window's own, made the first time it is asked for.
    static WindowAnnouncement& of(QWidget* window);

    void announce(const QString& text, Urgency urgency);

  private:
    explicit WindowAnnouncement(QWidget* window);
    void go_on();
    void show(const QString& text);
    void withdraw();

    QWidget* window_;
    AnnouncementAccessible* accessible_ = nullptr;  // Qt's accessibility cache owns it
    AnnouncementQueue waiting_;
    QTimer spacing_;
};

}  // namespace velnor::shell
