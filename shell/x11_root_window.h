#pragma once

#include <xcb/xcb.h>

#include <optional>

namespace velnor::shell {

// The root window of screen `screen_number` of the X display behind `connection`, as
// `xcb_connect` names the default one; none when the display has no such screen.
[[nodiscard]] inline std::optional<xcb_window_t> root_window(xcb_connection_t* connection,
                                                             int screen_number) {
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen_number && screen.rem > 0; ++i) xcb_screen_next(&screen);
    if (screen.rem == 0) return std::nullopt;
    return screen.data->root;
}

}  // namespace velnor::shell
