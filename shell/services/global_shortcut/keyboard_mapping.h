#pragma once

#include <cstdint>
#include <span>

namespace velnor::shell {

// The keycode that carries `keysym` in a keyboard mapping as GetKeyboardMapping answers it:
// `per_keycode` keysyms for each keycode from `first_keycode` on. The plain level of the first
// group is searched over every key first, then the next column, as Xlib's XKeysymToKeycode does,
// so a letter is found on its own key and not on one that gives it with AltGr or in another
// layout. 0 where no key carries it.
[[nodiscard]] uint8_t keycode_carrying(std::span<const uint32_t> keysyms, uint8_t per_keycode,
                                       uint8_t first_keycode, uint32_t keysym);

}  // namespace velnor::shell
