#pragma once

#include "services/global_shortcut/shortcut_road.h"

namespace velnor::shell {
class DesktopShortcutService;
class GlobalShortcutService;
class NotificationService;
}  // namespace velnor::shell

namespace velnor {

class SettingsWrites;

// The host services the program's own commands and its setup work with, handed to them
// where run adds the services, and the road the quick-note shortcut takes in this session.
struct ProgramServices {
    shell::GlobalShortcutService& shortcuts;
    shell::NotificationService& notifications;
    SettingsWrites& settings_writes;
    shell::DesktopShortcutService& desktop_shortcuts;
    shell::ShortcutRoad road = shell::ShortcutRoad::X11Grab;
};

}  // namespace velnor
