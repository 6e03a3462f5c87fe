#include "window_settings.h"

namespace velnor::config {

WindowSettings main_window_settings() {
    WindowSettings w;
    w.label = "main";
    w.url = "index.html";
    w.title = "Velnor";
    w.width = 1200;
    w.height = 800;
    w.min_width = 800;
    w.min_height = 600;
    w.center = true;
    w.drag_drop_enabled = false;
    return w;
}

}  // namespace velnor::config
