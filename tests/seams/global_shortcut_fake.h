#pragma once

#include <set>

#include "services/global_shortcut/global_shortcut_backend.h"

namespace velnor::shell {

// A backend without a system: records what is grabbed, lets a test occupy a combination as
// another program would, and presses keys.
class FakeShortcutBackend : public GlobalShortcutBackend {
  public:
    void set_listener(Listener listener) override { listener_ = std::move(listener); }
    Result<void> grab(const Shortcut& shortcut) override;
    void ungrab(const Shortcut& shortcut) override { grabbed_.erase(shortcut); }

    // Another program takes the combination: a later grab of it fails.
    void occupy(const Shortcut& shortcut) { occupied_.insert(shortcut); }
    // That program lets it go again.
    void vacate(const Shortcut& shortcut) { occupied_.erase(shortcut); }
    [[nodiscard]] bool is_grabbed(const Shortcut& shortcut) const {
        return grabbed_.count(shortcut) != 0;
    }
    [[nodiscard]] const std::set<Shortcut>& grabbed() const { return grabbed_; }

    // Presses and releases the keys; only a grabbed combination reaches the listener.
    void press(const Shortcut& shortcut) { deliver(shortcut, ShortcutState::Pressed); }
    void release(const Shortcut& shortcut) { deliver(shortcut, ShortcutState::Released); }

  private:
    void deliver(const Shortcut& shortcut, ShortcutState state);

    Listener listener_;
    std::set<Shortcut> grabbed_;
    std::set<Shortcut> occupied_;
};

}  // namespace velnor::shell
