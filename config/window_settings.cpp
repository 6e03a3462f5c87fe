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
    // The least the layout shows whole: the sidebar's fixed parts (about 230 px high) with a few
    // rows of notes, and beside the narrow layout's drawer (280 px) a column of the note.
    w.min_width_floor = 640;
    w.min_height_floor = 400;
    w.center = true;
    w.drag_drop_enabled = false;
    return w;
}

}  // namespace velnor::config
