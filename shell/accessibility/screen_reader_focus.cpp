#include "screen_reader_focus.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>

namespace velnor::shell {
namespace {

QWebEngineView* enclosing_view(QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (auto* view = qobject_cast<QWebEngineView*>(widget)) return view;
    return nullptr;
}

// The widget that an accessible object lives in: its own, or its nearest ancestor's (a page's
// elements have none of their own).
QWidget* enclosing_widget(QAccessibleInterface* interface) {
    for (int depth = 0; interface && depth < 256; ++depth, interface = interface->parent())
        if (auto* widget = qobject_cast<QWidget*>(interface->object())) return widget;
    return nullptr;
}

// What moves a screen reader's attention: focus, caret and selection.
bool draws_attention(QAccessible::Event type) {
    return type == QAccessible::Focus || type == QAccessible::TextCaretMoved ||
           type == QAccessible::TextSelectionChanged;
}

void pass_on(QAccessibleEvent* event);

void filter_hidden_windows(QAccessibleEvent* event) {
    if (draws_attention(event->type())) {
        QWidget* widget = enclosing_widget(event->accessibleInterface());
        if (widget && !widget->window()->isVisible()) return;
    }
    pass_on(event);
}

// Qt has one update handler and calls the platform's bridge only where none is installed, so
// the event goes on with the filter taken out for the moment (everything here runs on the UI
// thread).
void pass_on(QAccessibleEvent* event) {
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&filter_hidden_windows);
}

void name_focused_element(QWebEngineView* view) {
    if (!QAccessible::isActive() || !view->window()->isVisible()) return;
    QAccessibleInterface* view_interface = QAccessible::queryAccessibleInterface(view);
    if (!view_interface) return;
    QAccessibleInterface* focused = view_interface->focusChild();
    if (!focused || focused == view_interface) return;
    QAccessibleEvent event(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

void install_screen_reader_focus(QApplication& application) {
    QAccessible::installUpdateHandler(&filter_hidden_windows);
    QObject::connect(&application, &QApplication::focusChanged, &application,
                     [&application](QWidget*, QWidget* now) {
                         QWebEngineView* view = enclosing_view(now);
                         if (!view) return;
                         // After Qt's own event, which follows this signal.
                         QTimer::singleShot(0, &application, [view = QPointer(view)] {
                             if (view) name_focused_element(view);
                         });
                     });
}

}  // namespace velnor::shell
