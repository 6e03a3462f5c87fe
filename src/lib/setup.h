#pragma once

#include "command_line.h"
#include "program_services.h"
#include "result.h"

namespace velnor {

namespace shell {
class App;
class AppWindow;
}  // namespace shell

// What the start was asked for, and the start-minimized flag as read before any window exists.
struct StartRequest {
    CommandLine command_line;
    bool start_minimized = false;
};

// Whether "main" is made hidden: for a quick note, and for a logon start with start-minimized
// set. It is never shown for such a start, not even for a frame.
[[nodiscard]] bool starts_hidden(const StartRequest& start);

// Runs once when "main" exists: settings into the state, the quick-note shortcut, the tray,
// close-to-hide, and the quick note a start asked for.
Result<void> setup_app(shell::App& app, const ProgramServices& services, const StartRequest& start);

// The window "main", or null.
[[nodiscard]] shell::AppWindow* get_main_window(shell::App& app);

}  // namespace velnor
