#include "window_manager.h"

#include "app_window.h"

namespace velnor::shell {

AppWindow* WindowManager::find_window(std::string_view label) const {
    for (AppWindow* w : windows_)
        if (w->label() == label) return w;
    return nullptr;
}

}  // namespace velnor::shell
