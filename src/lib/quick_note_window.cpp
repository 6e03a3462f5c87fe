#include "quick_note_window.h"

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

}  // namespace

void open_quick_note_window(shell::App& app) {
    if (shell::AppWindow* window = app.windows().find_window(kQuickNoteLabel)) {
        // Neither restored nor reloaded: the page keeps what the user typed.
        window->show_window();
        window->focus_window();
        return;
    }
    // The window registers itself with the window manager and deletes itself on close.
    new shell::AppWindow(app, quick_note_settings());
}

}  // namespace velnor
