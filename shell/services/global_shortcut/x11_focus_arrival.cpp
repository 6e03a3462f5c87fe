#include "x11_focus_arrival.h"

#include <xcb/xcb.h>

#include <QByteArray>

namespace velnor::shell {

bool X11FocusArrival::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
    if (event_type != QByteArrayLiteral("xcb_generic_event_t")) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_FOCUS_IN) return false;
    const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
    // A grab's start and end report the focus that stays where it was; a focus that only
    // follows the pointer does not take keys the keyboard's way.
    const bool moved =
        focus->mode == XCB_NOTIFY_MODE_NORMAL || focus->mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
    const bool into_window = focus->detail != XCB_NOTIFY_DETAIL_POINTER &&
                             focus->detail != XCB_NOTIFY_DETAIL_POINTER_ROOT &&
                             focus->detail != XCB_NOTIFY_DETAIL_NONE;
    if (moved && into_window) arrived_();
    return false;
}

}  // namespace velnor::shell
