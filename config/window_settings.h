#pragma once

#include <optional>
#include <string>

namespace velnor::config {

// One configured window. Only the keys the shell acts on are held; every other key of
// the window record keeps its reader default and changes nothing on this platform.
struct WindowSettings {
    std::string label = "main";
    std::string url = "index.html";  // a path among the embedded files
    std::string title = "Velnor";
    double width = 800;
    double height = 600;
    std::optional<double> min_width;
    std::optional<double> min_height;
    // Where the screen's work area is smaller than the minimum, the minimum follows it down to
    // these; absent, the minimum holds on every screen.
    std::optional<double> min_width_floor;
    std::optional<double> min_height_floor;
    std::optional<double> max_width;
    std::optional<double> max_height;
    std::optional<double> x;
    std::optional<double> y;
    bool center = false;
    bool create = true;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool fullscreen = false;
    bool focus = true;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool drag_drop_enabled = true;  // the shell takes dropped files for itself
    bool incognito = false;
};

// The main window: 1200 x 800, at least 800 x 600 where the screen holds that, centred; file
// drops reach the page.
WindowSettings main_window_settings();

}  // namespace velnor::config
