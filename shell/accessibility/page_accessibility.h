#pragma once

#include <optional>

#include "desktop_accessibility.h"

namespace velnor::shell {

// The variables with which a user decides it, whatever the desktop says.
struct PageAccessibilityEnvironment {
    bool page_variable_set = false;  // QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY, to any value
    bool qt_always_on = false;       // QT_LINUX_ACCESSIBILITY_ALWAYS_ON, to any value
};

// Whether the engine builds its pages' accessibility tree for this run: as the user's own
// variable says, or turned on by the program, or left off (the engine's default, no tree).
enum class PageAccessibility { AsTheUserSet, TurnOn, LeaveOff };

// True where the environment alone does not decide, so the desktop must be asked.
[[nodiscard]] bool needs_desktop_switch(const PageAccessibilityEnvironment& environment);

// The user's page variable is kept; Qt's always-on variable turns it on; otherwise it follows
// the desktop's switch, and a desktop that gave no answer (no session bus, no accessibility
// bus, no reply in time) leaves it off.
[[nodiscard]] PageAccessibility choose_page_accessibility(
    const PageAccessibilityEnvironment& environment, std::optional<DesktopAccessibility> desktop);

// Turns the engine's Linux accessibility on for this run where `choose_page_accessibility`
// says so. The engine reads it once, when it starts, and cannot turn it on later: runs once
// the GUI application exists and before the first web profile.
void apply_page_accessibility();

// Takes back what apply_page_accessibility turned on, once the engine has ended: a successor
// (a restart) asks the desktop again rather than taking the setting for the user's own.
void withdraw_page_accessibility();

}  // namespace velnor::shell
