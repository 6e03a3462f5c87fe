#pragma once

#include <string>

#include "shortcut.h"

namespace velnor::shell {

// A shortcut in the form of the XDG shortcuts rules that the desktop's shortcut portal takes as
// a preferred trigger: the modifiers (CTRL, ALT, SHIFT, LOGO) and the key's XKB keysym name,
// joined by "+", as in "CTRL+space" or "SHIFT+LOGO+F1".
[[nodiscard]] std::string xdg_trigger(const Shortcut& shortcut);

}  // namespace velnor::shell
