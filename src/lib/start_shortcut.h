#pragma once

#include <string>

#include "program_services.h"

namespace velnor::shell {
class App;
}

namespace velnor {

// Registers the quick-note shortcut that setup read. Start-up goes on whatever happens and
// ShortcutStatus keeps why the shortcut is not active; a combination that cannot be registered
// (another program holds it) is told once in a desktop notification as well (ShortcutNotice),
// which stays until a shortcut registers.
void register_shortcut_at_start(shell::App& app, const ProgramServices& services,
                                const std::string& text);

}  // namespace velnor
