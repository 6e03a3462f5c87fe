#include "x11_grab_connection.h"

#include <sys/socket.h>
#include <xcb/xcb.h>

#include <QMetaObject>
#include <cstdlib>
#include <string>
#include <vector>

#include "x11_root_window.h"

namespace velnor::shell {

Result<std::unique_ptr<X11GrabConnection>> X11GrabConnection::open(
    const char* display_name, std::chrono::milliseconds longest_hold) {
    int screen_number = 0;
    xcb_connection_t* connection = xcb_connect(display_name, &screen_number);
    if (const int error = xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return Error{"Global shortcuts need a connection to the X display of their own (error " +
                     std::to_string(error) + ")"};
    }
    const std::optional<xcb_window_t> root = root_window(connection, screen_number);
    if (!root) {
        xcb_disconnect(connection);
        return Error{"Global shortcuts found no screen on the X display"};
    }
    return std::unique_ptr<X11GrabConnection>(
        new X11GrabConnection(connection, *root, longest_hold));
}

X11GrabConnection::X11GrabConnection(xcb_connection_t* connection, uint32_t root,
                                     std::chrono::milliseconds longest_hold)
    : connection_(connection),
      root_(root),
      held_keys_(std::make_unique<KeyboardHold>(connection, longest_hold)) {}

X11GrabConnection::~X11GrabConnection() {
    // Ends the reader's wait for the next event; the server drops the grabs, and lets go of the
    // keyboard, with the connection.
    if (reader_.joinable()) {
        ::shutdown(xcb_get_file_descriptor(connection_), SHUT_RDWR);
        reader_.join();
    }
    held_keys_.reset();
    xcb_disconnect(connection_);
}

void X11GrabConnection::start(QObject* context, KeyListener listener) {
    context_ = context;
    listener_ = std::move(listener);
    reader_ = std::thread([this] { read_events(); });
}

void X11GrabConnection::read_events() {
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
        // The events read with it go to the UI thread together: a held key repeats as a release
        // and a press, and the release is taken for final only when no press came with it.
        std::vector<xcb_key_press_event_t> keys;
        for (; event; event = xcb_poll_for_queued_event(connection_)) {
            const uint8_t type = event->response_type & 0x7f;
            // Only a grab sends this connection key events, and each press has frozen the
            // keyboard.
            if (type == XCB_KEY_PRESS) held_keys_->begin();
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE)
                keys.push_back(*reinterpret_cast<const xcb_key_press_event_t*>(event));
            std::free(event);
        }
        if (keys.empty()) continue;
        // Dropped unheard when the context goes first.
        QMetaObject::invokeMethod(
            context_,
            [listener = listener_, keys = std::move(keys)] {
                for (const auto& key : keys) listener(key);
            },
            Qt::QueuedConnection);
    }
}

}  // namespace velnor::shell
