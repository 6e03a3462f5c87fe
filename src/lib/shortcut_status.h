#pragma once

#include <mutex>
#include <optional>
#include <string>

// Beside the settings state, and named the same way, since its name is what the program's
// message names when a lookup finds no such state.
namespace velnor_desktop {

// Whether the quick-note shortcut that ShortcutConfig holds is in force, who holds it, and why
// not when it is not. Each access holds the lock for one copy or one assignment.
class ShortcutStatus {
  public:
    struct Snapshot {
        // Empty while the shortcut is in force.
        std::optional<std::string> failure;
        // While the desktop holds it: the trigger the desktop reports in force (maybe empty).
        std::optional<std::string> desktop_trigger;
        // The desktop lets no program set a global shortcut: a command bound there is the way.
        bool no_portal = false;
    };

    [[nodiscard]] Snapshot snapshot() const {
        std::lock_guard lock(mutex_);
        return snapshot_;
    }
    [[nodiscard]] std::optional<std::string> failure() const { return snapshot().failure; }
    // Registered by the program itself (an X grab).
    void set_registered() { set({}); }
    void set_held_by_desktop(std::string trigger) { set({{}, std::move(trigger), false}); }
    void set_failed(std::string cause) { set({std::move(cause), {}, false}); }
    void set_no_portal(std::string cause) { set({std::move(cause), {}, true}); }

  private:
    void set(Snapshot snapshot) {
        std::lock_guard lock(mutex_);
        snapshot_ = std::move(snapshot);
    }

    mutable std::mutex mutex_;
    Snapshot snapshot_;
};

}  // namespace velnor_desktop

namespace velnor {
using velnor_desktop::ShortcutStatus;
}  // namespace velnor
