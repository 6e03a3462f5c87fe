#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "global_shortcut_backend.h"

namespace velnor::shell {

// Turns the key events of one grabbed combination into one press while it is held and
// one release. The X server repeats a held key as a release and a press that carry the
// same time, so a release is final only once the events queued with it are handled and
// no such press followed (settle). Presses without releases between them, as with
// detectable auto-repeat, count once too, unless the release may have gone elsewhere.
class KeyRepeatFilter {
  public:
    // What to report for a press, in order.
    std::vector<ShortcutState> on_press(uint32_t time);
    // True when a release may follow: call settle() after the queued events.
    bool on_release(uint32_t time);
    // The key's release may no longer come here: the server sends it to the focused window.
    // `down` tells whether the key is still held now; the next press counts as a new one
    // either way. True when a release may follow, as for on_release().
    bool on_release_unseen(bool down);
    std::optional<ShortcutState> settle();

    [[nodiscard]] bool held() const { return held_; }

  private:
    bool held_ = false;
    bool release_pending_ = false;
    bool release_unseen_ = false;
    std::optional<uint32_t> release_time_;
};

}  // namespace velnor::shell
