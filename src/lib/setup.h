#pragma once

#include <QStringList>

#include "result.h"

namespace velnor {

namespace shell {
class App;
class AppWindow;
class GlobalShortcutService;
}  // namespace shell

// Runs once when "main" exists: settings files into the state, the quick-note shortcut
// through `shortcuts`, the tray, close-to-hide, and the hidden logon start.
Result<void> setup_app(shell::App& app, shell::GlobalShortcutService& shortcuts);

// True when any argument, the program path included, is exactly "--autostart".
[[nodiscard]] bool has_autostart_flag(const QStringList& arguments);

// The window "main", or null.
[[nodiscard]] shell::AppWindow* get_main_window(shell::App& app);

}  // namespace velnor
