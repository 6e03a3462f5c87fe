#include "key_repeat_filter.h"

namespace velnor::shell {

std::optional<ShortcutState> KeyRepeatFilter::on_press(uint32_t time) {
    if (held_) return std::nullopt;
    held_ = true;
    if (last_release_ == time) return std::nullopt;
    return ShortcutState::Pressed;
}

std::optional<ShortcutState> KeyRepeatFilter::on_release(uint32_t time) {
    // A release without a press seen first: the keys were down before the grab.
    if (!held_) return std::nullopt;
    held_ = false;
    last_release_ = time;
    return ShortcutState::Released;
}

}  // namespace velnor::shell
