/*
 * Finds windows by label in two separate lists, and moves a window from the prepared list to the
 * open one when asked.
 */
#include "window_manager.h"

#include <algorithm>

#include "app_window.h"

namespace velnor::shell {

// Prepared windows are not searched; with equal labels the one added first wins.
AppWindow* WindowManager::find_window(std::string_view label) const {
    for (AppWindow* w : windows_)
        if (w->label() == label) return w;
    return nullptr;
}

bool WindowManager::has_prepared(std::string_view label) const {
    return std::any_of(prepared_.begin(), prepared_.end(),
                       [&](AppWindow* w) { return w->label() == label; });
}

AppWindow* WindowManager::list_prepared(std::string_view label) {
    const auto it = std::find_if(prepared_.begin(), prepared_.end(),
                                 [&](AppWindow* w) { return w->label() == label; });
    if (it == prepared_.end()) return nullptr;
    // Copied out first, because erase invalidates the iterator.
    AppWindow* window = *it;
    prepared_.erase(it);
    windows_.push_back(window);
    return window;
}

}  // namespace velnor::shell
