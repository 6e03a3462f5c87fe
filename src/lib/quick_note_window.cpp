#include "quick_note_window.h"

#include <QTimer>

#include "app.h"
#include "app_window.h"
#include "window_settings.h"

namespace velnor {
namespace {

config::WindowSettings quick_note_settings() {
    config::WindowSettings s;
    s.label = kQuickNoteLabel;
    s.url = "/quick-note.html";
    s.title = "Quick Note";
    s.width = 420;
    s.height = 320;
    s.resizable = true;
    s.minimizable = false;
    s.maximizable = false;
    s.decorations = true;
    s.always_on_top = true;
    s.center = true;
    s.visible = true;
    s.focus = true;
    return s;
}

// A shown window closes for good with its page; once it has gone, the next one is made
// ready off screen with its page loaded anew, so the next press shows it at once.
void watch_until_closed(shell::App& app, shell::AppWindow* window) {
    QObject::connect(window, &QObject::destroyed, &app, [&app] {
        QTimer::singleShot(0, &app, [&app] { prepare_quick_note_window(app); });
    });
}

}  // namespace

void prepare_quick_note_window(shell::App& app) {
    if (app.windows().find_window(kQuickNoteLabel) || app.windows().has_prepared(kQuickNoteLabel))
        return;
    config::WindowSettings settings = quick_note_settings();
    settings.visible = false;
    settings.focus = false;
    new shell::AppWindow(app, settings, shell::WindowListing::Prepared);
}

void open_quick_note_window(shell::App& app) {
    if (shell::AppWindow* window = app.windows().find_window(kQuickNoteLabel)) {
        // Neither restored nor reloaded: the page keeps what the user typed, and puts the caret
        // back in its text area before the keys typed next arrive, whatever in the window had
        // the focus.
        window->bring_forward();
        return;
    }
    if (shell::AppWindow* prepared = app.windows().list_prepared(kQuickNoteLabel)) {
        watch_until_closed(app, prepared);
        prepared->show_window();
        prepared->focus_window();
        return;
    }
    // The window registers itself with the window manager and deletes itself on close.
    watch_until_closed(app, new shell::AppWindow(app, quick_note_settings()));
}

}  // namespace velnor
