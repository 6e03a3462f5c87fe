#pragma once

#include <string>

#include "program_services.h"
#include "services/notification/notification_backend.h"

namespace velnor::shell {
class App;
}

namespace velnor {

// Registers the quick-note shortcut that setup read. Start-up goes on whatever happens and
// ShortcutStatus keeps why the shortcut is not active; a combination that cannot be registered
// (another program holds it) is told once in a desktop notification as well.
void register_shortcut_at_start(shell::App& app, const ProgramServices& services,
                                const std::string& text);

// That notification: the shortcut text and the registration's error text.
[[nodiscard]] shell::Notification shortcut_not_active_notification(const std::string& text,
                                                                   const std::string& cause);

}  // namespace velnor
