#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "launch_feedback.h"
#include "x11_root_window.h"

namespace velnor::shell {
namespace {

// A value of the startup-notification protocol: quoted, with backslash escapes, only where it
// holds what an unquoted value cannot.
QByteArray protocol_value(const QByteArray& value) {
    if (!value.contains(' ') && !value.contains('"') && !value.contains('\\')) return value;
    QByteArray quoted = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

}  // namespace

void end_launch_feedback(const QByteArray& startup_id) {
    if (startup_id.isEmpty()) return;
    int screen_number = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    if (const std::optional<xcb_window_t> root = root_window(connection, screen_number)) {
        const xcb_atom_t first = intern(connection, "_NET_STARTUP_INFO_BEGIN");
        const xcb_atom_t next = intern(connection, "_NET_STARTUP_INFO");
        // The message goes out in client messages of 20 bytes, its closing zero byte included.
        const QByteArray message = "remove: ID=" + protocol_value(startup_id);
        const qsizetype length = message.size() + 1;
        for (qsizetype sent = 0; sent < length; sent += 20) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 8;
            event.window = *root;
            event.type = sent == 0 ? first : next;
            std::memcpy(event.data.data8, message.constData() + sent,
                        std::min<qsizetype>(20, length - sent));
            xcb_send_event(connection, 0, *root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                           reinterpret_cast<const char*>(&event));
        }
        // A round trip, so that the server has them before the connection goes.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
}

}  // namespace velnor::shell
