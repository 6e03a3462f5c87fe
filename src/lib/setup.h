#pragma once

#include <QStringList>

#include "program_services.h"
#include "result.h"

namespace velnor {

namespace shell {
class App;
class AppWindow;
}  // namespace shell

// Runs once when "main" exists: settings files into the state, the quick-note shortcut, the
// tray, close-to-hide, and the hidden logon start.
Result<void> setup_app(shell::App& app, const ProgramServices& services);

// True when any argument, the program path included, is exactly "--autostart".
[[nodiscard]] bool has_autostart_flag(const QStringList& arguments);

// The window "main", or null.
[[nodiscard]] shell::AppWindow* get_main_window(shell::App& app);

}  // namespace velnor
