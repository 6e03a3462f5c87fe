#pragma once

#include <mutex>
#include <string>
#include <string_view>

// The two types live in their own namespace because their qualified names are what the
// program's message names when a lookup finds no such state.
namespace velnor_desktop {

inline constexpr std::string_view DEFAULT_QUICK_NOTE_SHORTCUT = "Ctrl+Space";

// Whether a start at logon leaves the main window hidden. Each access holds the lock for
// one copy or one assignment.
class StartupConfig {
  public:
    explicit StartupConfig(bool start_minimized = false) : start_minimized_(start_minimized) {}

    [[nodiscard]] bool start_minimized() const {
        std::lock_guard lock(mutex_);
        return start_minimized_;
    }
    void set_start_minimized(bool value) {
        std::lock_guard lock(mutex_);
        start_minimized_ = value;
    }

  private:
    mutable std::mutex mutex_;
    bool start_minimized_;
};

// The text of the quick-note shortcut that is meant to be registered; not always the one
// that is.
class ShortcutConfig {
  public:
    explicit ShortcutConfig(std::string shortcut = std::string(DEFAULT_QUICK_NOTE_SHORTCUT))
        : shortcut_(std::move(shortcut)) {}

    [[nodiscard]] std::string shortcut() const {
        std::lock_guard lock(mutex_);
        return shortcut_;
    }
    void set_shortcut(std::string value) {
        std::lock_guard lock(mutex_);
        shortcut_ = std::move(value);
    }

  private:
    mutable std::mutex mutex_;
    std::string shortcut_;
};

}  // namespace velnor_desktop

namespace velnor {
using velnor_desktop::DEFAULT_QUICK_NOTE_SHORTCUT;
using velnor_desktop::ShortcutConfig;
using velnor_desktop::StartupConfig;
}  // namespace velnor
