#pragma once

namespace velnor::shell {
class GlobalShortcutService;
class NotificationService;
}  // namespace velnor::shell

namespace velnor {

class SettingsWrites;

// The host services the program's own commands and its setup work with, handed to them
// where run adds the services.
struct ProgramServices {
    shell::GlobalShortcutService& shortcuts;
    shell::NotificationService& notifications;
    SettingsWrites& settings_writes;
};

}  // namespace velnor
