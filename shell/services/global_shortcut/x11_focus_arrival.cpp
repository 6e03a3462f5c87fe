#include "x11_focus_arrival.h"

#include <xcb/xcb.h>

#include <QByteArray>

#include "focus_in_rule.h"

namespace velnor::shell {

bool X11FocusArrival::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
    if (event_type != QByteArrayLiteral("xcb_generic_event_t")) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_FOCUS_IN) return false;
    const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
    if (focus_moved_in(focus->mode, focus->detail)) arrived_();
    return false;
}

}  // namespace velnor::shell
