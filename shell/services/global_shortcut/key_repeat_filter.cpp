#include "key_repeat_filter.h"

namespace velnor::shell {

std::vector<ShortcutState> KeyRepeatFilter::on_press(uint32_t time) {
    if (held_ && release_unseen_) {
        release_unseen_ = false;
        return {ShortcutState::Released, ShortcutState::Pressed};
    }
    if (held_) return {};
    held_ = true;
    // The press of an auto-repeat, even when it came too late for settle() to see it.
    const bool repeat = release_time_ == time;
    if (release_pending_) {
        release_pending_ = false;
        if (repeat) return {};
        return {ShortcutState::Released, ShortcutState::Pressed};
    }
    if (repeat) return {};
    return {ShortcutState::Pressed};
}

bool KeyRepeatFilter::on_release(uint32_t time) {
    // A release without a press seen first: the keys were down before the grab.
    if (!held_) return false;
    held_ = false;
    release_unseen_ = false;
    release_pending_ = true;
    release_time_ = time;
    return true;
}

bool KeyRepeatFilter::on_release_unseen(bool down) {
    if (!held_) return false;
    if (down) {
        release_unseen_ = true;
        return false;
    }
    held_ = false;
    release_unseen_ = false;
    release_pending_ = true;
    release_time_.reset();
    return true;
}

std::optional<ShortcutState> KeyRepeatFilter::settle() {
    if (!release_pending_) return std::nullopt;
    release_pending_ = false;
    return ShortcutState::Released;
}

}  // namespace velnor::shell
