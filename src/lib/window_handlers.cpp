#include "window_handlers.h"

#include "app.h"
#include "command_line.h"
#include "quick_note_window.h"

namespace velnor {

void on_main_window_event(shell::AppWindow* main, shell::WindowEvent& event) {
    if (event.kind != shell::WindowEventKind::CloseRequest) return;
    event.cancel_close_request();
    main->hide_window();
}

void show_main_window(shell::App& app) {
    shell::AppWindow* main = app.windows().find_window("main");
    if (!main) return;
    main->show_window();
    main->unminimize_window();
    main->focus_window();
}

void on_second_instance(shell::App& app, const QStringList& arguments, const QString&) {
    // An --autostart among them hides nothing: only the start that makes "main" hides it.
    if (parse_command_line(arguments).quick_note)
        open_quick_note_window(app);
    else
        show_main_window(app);
}

}  // namespace velnor
