#pragma once

#include <string_view>
#include <vector>

namespace velnor::shell {

class AppWindow;

// The open windows by label, and the windows prepared off screen that are listed only
// once they are shown.
class WindowManager {
  public:
    void add(AppWindow* window) { windows_.push_back(window); }
    void remove(AppWindow* window) {
        std::erase(windows_, window);
        std::erase(prepared_, window);
    }
    [[nodiscard]] AppWindow* find_window(std::string_view label) const;
    [[nodiscard]] const std::vector<AppWindow*>& all() const { return windows_; }

    void hold_prepared(AppWindow* window) { prepared_.push_back(window); }
    [[nodiscard]] bool has_prepared(std::string_view label) const;
    // The prepared window of that label, now listed; null when there is none.
    AppWindow* list_prepared(std::string_view label);
    [[nodiscard]] const std::vector<AppWindow*>& prepared() const { return prepared_; }

  private:
    std::vector<AppWindow*> windows_;
    std::vector<AppWindow*> prepared_;
};

}  // namespace velnor::shell
