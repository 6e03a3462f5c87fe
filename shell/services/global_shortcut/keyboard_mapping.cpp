#include "keyboard_mapping.h"

namespace velnor::shell {

uint8_t keycode_carrying(std::span<const uint32_t> keysyms, uint8_t per_keycode,
                         uint8_t first_keycode, uint32_t keysym) {
    if (per_keycode == 0 || keysym == 0) return 0;
    const size_t keys = keysyms.size() / per_keycode;
    for (size_t column = 0; column < per_keycode; ++column)
        for (size_t key = 0; key < keys && first_keycode + key <= 255; ++key)
            if (keysyms[key * per_keycode + column] == keysym)
                return static_cast<uint8_t>(first_keycode + key);
    return 0;
}

}  // namespace velnor::shell
