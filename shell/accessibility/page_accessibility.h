#pragma once

#include <QByteArrayView>
#include <optional>

#include "desktop_accessibility.h"

namespace velnor::shell {

// What the user's own QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY says. The engine reads only whether
// it is set, so a "0" or an empty value, which a user writes to mean off, would turn it on.
enum class UserPageVariable { Unset, Off, On };

// How the user's variable reads: unset where it is absent, off where it is "0" or empty, else on.
[[nodiscard]] UserPageVariable read_user_page_variable(std::optional<QByteArrayView> value);

// The variables with which a user decides it, whatever the desktop says.
struct PageAccessibilityEnvironment {
    UserPageVariable page_variable = UserPageVariable::Unset;
    bool qt_always_on = false;  // QT_LINUX_ACCESSIBILITY_ALWAYS_ON, to any value
};

// Whether the engine builds its pages' accessibility tree for this run: on as the user's own
// variable says, or turned on by the program, or left off (the engine's default, no tree), or
// turned off by taking out the user's variable that says off.
enum class PageAccessibility { AsTheUserSet, TurnOn, LeaveOff, TurnOff };

// True where the environment alone does not decide, so the desktop must be asked.
[[nodiscard]] bool needs_desktop_switch(const PageAccessibilityEnvironment& environment);

// The user's page variable decides, on or off; Qt's always-on variable turns it on; otherwise it
// follows the desktop's switch, and a desktop that gave no answer (no session bus, no
// accessibility bus, no reply in time) leaves it off.
[[nodiscard]] PageAccessibility choose_page_accessibility(
    const PageAccessibilityEnvironment& environment, std::optional<DesktopAccessibility> desktop);

// Sets the engine's Linux accessibility for this run as `choose_page_accessibility` says. The
// engine reads it once, when it starts, and cannot change it later: runs once the GUI
// application exists and before the first web profile.
void apply_page_accessibility();

// Gives back the environment as the user had it, once the engine has ended: a successor (a
// restart) asks the desktop again rather than taking what this run turned on for the user's own,
// and still finds the user's "off".
void withdraw_page_accessibility();

}  // namespace velnor::shell
