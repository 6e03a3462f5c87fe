#pragma once

#include <xcb/xproto.h>

#include <cstdint>

namespace velnor::shell {

// Whether a FocusIn that one of the program's windows hears, with its `mode` and `detail`, is the
// keyboard focus moving into that window. A grab's start and end report the focus that stays
// where it was (modes Grab and Ungrab); a focus that only follows the pointer (Pointer,
// PointerRoot) or goes nowhere (None) does not take keys the keyboard's way.
[[nodiscard]] constexpr bool focus_moved_in(uint8_t mode, uint8_t detail) {
    const bool moved = mode == XCB_NOTIFY_MODE_NORMAL || mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
    const bool into_window = detail != XCB_NOTIFY_DETAIL_POINTER &&
                             detail != XCB_NOTIFY_DETAIL_POINTER_ROOT &&
                             detail != XCB_NOTIFY_DETAIL_NONE;
    return moved && into_window;
}

}  // namespace velnor::shell
