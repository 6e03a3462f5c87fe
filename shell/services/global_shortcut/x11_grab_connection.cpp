#include "x11_grab_connection.h"

#include <sys/socket.h>
#include <xcb/xcb.h>

#include <QMetaObject>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <variant>

#include "stale_press.h"
#include "x11_root_window.h"

namespace velnor::shell {
namespace {

struct HoldEnded {
    uint8_t keycode;
    bool down;
};
struct KeymapChanged {};
using GrabEvent = std::variant<xcb_key_press_event_t, HoldEnded, KeymapChanged>;

bool key_is_down(const xcb_query_keymap_reply_t& keymap, uint8_t keycode) {
    return (keymap.keys[keycode / 8] >> (keycode % 8)) & 1;
}

}  // namespace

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
    auto hold = KeyboardHold::create(connection, *root, longest_hold);
    if (!hold) {
        xcb_disconnect(connection);
        return Error{"Global shortcuts cannot hold the keys typed after them: " + hold.error()};
    }
    return std::unique_ptr<X11GrabConnection>(
        new X11GrabConnection(connection, *root, std::move(hold).value()));
}

X11GrabConnection::X11GrabConnection(xcb_connection_t* connection, uint32_t root,
                                     KeyboardHold held_keys)
    : connection_(connection), root_(root), held_keys_(std::move(held_keys)) {}

X11GrabConnection::~X11GrabConnection() {
    // Ends the reader's wait for the next event or reply; the server drops the grabs, a hold
    // included, with the connection.
    if (reader_.joinable()) {
        ::shutdown(xcb_get_file_descriptor(connection_), SHUT_RDWR);
        reader_.join();
    }
    xcb_disconnect(connection_);
}

void X11GrabConnection::set_grabbed_keys(std::vector<GrabbedKey> keys) {
    std::lock_guard lock(keys_mutex_);
    grabbed_keys_ = std::move(keys);
}

void X11GrabConnection::start(QObject* context, Listener listener) {
    context_ = context;
    listener_ = std::move(listener);
    reader_ = std::thread([this] { read_events(); });
}

bool X11GrabConnection::starts_hold(const xcb_key_press_event_t& press) {
    if (last_release_[press.detail] == press.time) return false;
    std::lock_guard lock(keys_mutex_);
    return std::ranges::any_of(grabbed_keys_, [&](const GrabbedKey& key) {
        return key.keycode == press.detail &&
               (press.state & kShortcutModifierMask) == key.modifiers;
    });
}

void X11GrabConnection::read_events() {
    std::vector<GrabEvent> events;
    // Dropped unheard when the context goes first.
    const auto hand_on = [&] {
        if (events.empty()) return;
        QMetaObject::invokeMethod(
            context_,
            [listener = listener_, events = std::move(events)] {
                for (const GrabEvent& event : events) {
                    if (const auto* key = std::get_if<xcb_key_press_event_t>(&event))
                        listener.key(*key);
                    else if (const auto* ended = std::get_if<HoldEnded>(&event))
                        listener.hold_ended(ended->keycode, ended->down);
                    else
                        listener.keymap_changed();
                }
            },
            Qt::QueuedConnection);
        events.clear();
    };
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
        // The events read with it go to the UI thread together: a held key repeats as a release
        // and a press, and the release is taken for final only when no press came with it.
        for (; event; event = xcb_poll_for_queued_event(connection_)) {
            const uint8_t type = event->response_type & 0x7f;
            std::optional<xcb_key_press_event_t> key;
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE)
                key = *reinterpret_cast<const xcb_key_press_event_t*>(event);
            // Every client hears of a new keymap, whether it asked or not.
            const bool keymap_changed =
                type == XCB_MAPPING_NOTIFY &&
                reinterpret_cast<const xcb_mapping_notify_event_t*>(event)->request ==
                    XCB_MAPPING_KEYBOARD;
            std::free(event);
            if (keymap_changed) events.push_back(KeymapChanged{});
            if (!key) continue;
            if (type == XCB_KEY_RELEASE) last_release_[key->detail] = key->time;
            if (type != XCB_KEY_PRESS || !starts_hold(*key)) {
                events.push_back(*key);
                continue;
            }
            KeyboardHold::Replies replies;
            {
                const auto lock = lock_requests();
                replies = held_keys_.begin(key->time);
            }
            auto* time = xcb_sync_query_counter_reply(connection_, replies.time, nullptr);
            if (time) held_keys_.saw_server_time(time->counter_value);
            const bool stale =
                time && press_is_stale(key->time, time->counter_value.lo, held_keys_.limit());
            std::free(time);
            if (!stale) events.push_back(*key);
            // Out before the hold ends: the UI thread brings up the window that ends it.
            hand_on();
            auto* keymap = xcb_query_keymap_reply(connection_, replies.keys, nullptr);
            if (!keymap) return;  // the connection has ended
            events.push_back(HoldEnded{key->detail, key_is_down(*keymap, key->detail)});
            std::free(keymap);
        }
        hand_on();
    }
}

}  // namespace velnor::shell
