#pragma once

#include <string_view>
#include <vector>

namespace velnor::shell {

class AppWindow;

// The open windows by label.
class WindowManager {
  public:
    void add(AppWindow* window) { windows_.push_back(window); }
    void remove(AppWindow* window) { std::erase(windows_, window); }
    [[nodiscard]] AppWindow* find_window(std::string_view label) const;
    [[nodiscard]] const std::vector<AppWindow*>& all() const { return windows_; }

  private:
    std::vector<AppWindow*> windows_;
};

}  // namespace velnor::shell
