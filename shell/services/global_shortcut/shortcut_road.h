#pragma once

#include <string_view>

namespace velnor::shell {

// How global shortcuts reach the program in this session.
enum class ShortcutRoad {
    // An X11 session: key grabs on the root window.
    X11Grab,
    // A Wayland session, the program native or on XWayland alike: only the desktop's shortcut
    // portal sees keys typed into every window (an X grab sees them only while an X11 window
    // has the focus).
    DesktopPortal,
};

// The road for a session with these values of WAYLAND_DISPLAY and XDG_SESSION_TYPE.
[[nodiscard]] ShortcutRoad choose_shortcut_road(std::string_view wayland_display,
                                                std::string_view session_type);

// The road for this process's session.
[[nodiscard]] ShortcutRoad session_shortcut_road();

}  // namespace velnor::shell
