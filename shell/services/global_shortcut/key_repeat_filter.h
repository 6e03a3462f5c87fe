#pragma once

#include <cstdint>
#include <optional>

#include "global_shortcut_backend.h"

namespace velnor::shell {

// Turns the key events of one grabbed combination into one press while it is held and
// one release. With detectable auto-repeat the server repeats presses alone; without it
// each repeat is a release and a press that carry the same time.
class KeyRepeatFilter {
  public:
    std::optional<ShortcutState> on_press(uint32_t time);
    std::optional<ShortcutState> on_release(uint32_t time);
    [[nodiscard]] bool held() const { return held_; }

  private:
    bool held_ = false;
    std::optional<uint32_t> last_release_;
};

}  // namespace velnor::shell
