#include "shortcut_road.h"

#include <cstdlib>

namespace velnor::shell {

ShortcutRoad choose_shortcut_road(std::string_view wayland_display, std::string_view session_type) {
    if (!wayland_display.empty() || session_type == "wayland") return ShortcutRoad::DesktopPortal;
    return ShortcutRoad::X11Grab;
}

ShortcutRoad session_shortcut_road() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return choose_shortcut_road(display ? display : "", session ? session : "");
}

}  // namespace velnor::shell
