#pragma once

#include <string>

#include "host_service.h"
#include "program_services.h"

namespace velnor::shell {
class App;
}

namespace velnor {

// The quick-note shortcut in a Wayland session, through the desktop's shortcut portal: the
// desktop binds it and reports its presses. The status says what the desktop answered.

// At start: asks the desktop for the shortcut of `text`; where the desktop has no portal, says
// once, in a notification, which command to bind instead.
void bind_shortcut_through_desktop_at_start(shell::App& app, const ProgramServices& services,
                                            const std::string& text);

// set_quick_note_shortcut on this road: asks the desktop for the new shortcut and answers once
// the desktop has; the new text is kept only when the desktop bound it.
void set_shortcut_through_desktop(shell::App& app, const ProgramServices& services,
                                  const std::string& new_text, shell::CommandReply reply);

// The command a desktop without the portal can bind to a key of its own.
inline constexpr const char* kQuickNoteCommand = "velnor --quick-note";

// Why the shortcut is off where the desktop has no portal, in words the user can act on.
[[nodiscard]] std::string no_portal_reason();

}  // namespace velnor
