#pragma once

#include <mutex>
#include <optional>
#include <string>

// Beside the settings state, and named the same way, since its name is what the program's
// message names when a lookup finds no such state.
namespace velnor_desktop {

// Whether the quick-note shortcut that ShortcutConfig holds is registered with the system, and
// why not when it is not. Each access holds the lock for one copy or one assignment.
class ShortcutStatus {
  public:
    // Empty while the shortcut is registered.
    [[nodiscard]] std::optional<std::string> failure() const {
        std::lock_guard lock(mutex_);
        return failure_;
    }
    void set_registered() {
        std::lock_guard lock(mutex_);
        failure_.reset();
    }
    void set_failed(std::string cause) {
        std::lock_guard lock(mutex_);
        failure_ = std::move(cause);
    }

  private:
    mutable std::mutex mutex_;
    std::optional<std::string> failure_;
};

}  // namespace velnor_desktop

namespace velnor {
using velnor_desktop::ShortcutStatus;
}  // namespace velnor
