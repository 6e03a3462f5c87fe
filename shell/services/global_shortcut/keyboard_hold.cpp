#include "keyboard_hold.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <span>

#include "stale_press.h"
#include "sync_system_counters.h"

namespace velnor::shell {
namespace {

xcb_sync_int64_t sync_value(int64_t value) {
    const auto bits = static_cast<uint64_t>(value);
    return {static_cast<int32_t>(bits >> 32), static_cast<uint32_t>(bits)};
}

int64_t from_sync_value(xcb_sync_int64_t value) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(value.hi)) << 32) |
                                value.lo);
}

xcb_sync_waitcondition_t at_least(xcb_sync_counter_t counter, uint32_t value_type, int64_t value) {
    return {{counter, value_type, sync_value(value), XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON},
            sync_value(0)};
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

}  // namespace

Result<KeyboardHold> KeyboardHold::create(xcb_connection_t* connection, uint32_t root,
                                          std::chrono::milliseconds limit) {
    const xcb_query_extension_reply_t* sync = xcb_get_extension_data(connection, &xcb_sync_id);
    if (!sync || !sync->present) return Error{"The X display has no SYNC extension"};
    Reply<xcb_sync_initialize_reply_t> version(
        xcb_sync_initialize_reply(
            connection,
            xcb_sync_initialize(connection, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION),
            nullptr),
        &std::free);
    if (!version) return Error{"The X display's SYNC extension did not answer"};
    Reply<xcb_sync_list_system_counters_reply_t> counters(
        xcb_sync_list_system_counters_reply(connection, xcb_sync_list_system_counters(connection),
                                            nullptr),
        &std::free);
    if (!counters) return Error{"The X display listed no SYNC counters"};
    const auto* body = reinterpret_cast<const uint8_t*>(counters.get() + 1);
    const auto server_time =
        find_system_counter(std::span(body, static_cast<size_t>(counters->length) * 4),
                            counters->counters_len, "SERVERTIME");
    if (!server_time) return Error{"The X display has no SERVERTIME counter"};
    Reply<xcb_sync_query_counter_reply_t> now(
        xcb_sync_query_counter_reply(connection, xcb_sync_query_counter(connection, *server_time),
                                     nullptr),
        &std::free);
    if (!now) return Error{"The X display's SERVERTIME counter did not answer"};
    const xcb_sync_counter_t released = xcb_generate_id(connection);
    xcb_sync_create_counter(connection, released, sync_value(0));
    return KeyboardHold(connection, root, limit, *server_time,
                        {from_sync_value(now->counter_value), std::chrono::steady_clock::now()},
                        released);
}

KeyboardHold::KeyboardHold(xcb_connection_t* connection, uint32_t root,
                           std::chrono::milliseconds limit, xcb_sync_counter_t server_time,
                           ServerTimeReading server_time_seen, xcb_sync_counter_t released)
    : connection_(connection),
      root_(root),
      limit_(limit),
      server_time_(server_time),
      server_time_seen_(server_time_seen),
      released_(released) {}

KeyboardHold::KeyboardHold(KeyboardHold&& other) noexcept
    : connection_(other.connection_),
      root_(other.root_),
      limit_(other.limit_),
      server_time_(other.server_time_),
      server_time_seen_(other.server_time_seen_),
      released_(other.released_),
      last_begun_(other.last_begun_.load()) {}

std::optional<int64_t> KeyboardHold::read_server_time() {
    Reply<xcb_sync_query_counter_reply_t> now(
        xcb_sync_query_counter_reply(connection_, xcb_sync_query_counter(connection_, server_time_),
                                     nullptr),
        &std::free);
    if (!now) return std::nullopt;
    return from_sync_value(now->counter_value);
}

KeyboardHold::Replies KeyboardHold::begin(uint32_t press_time) {
    // A reading more than a day old is taken again first. That round trip, in which keys typed go
    // where the focus is, comes only after a day without a hold.
    const int64_t pressed_at =
        place_press(press_time, server_time_seen_, std::chrono::steady_clock::now(),
                    [this] { return read_server_time(); });
    const int64_t number = ++last_begun_;
    Replies replies{xcb_sync_query_counter(connection_, server_time_), {}};
    // Refused while another client holds the keyboard (an open menu): then nothing freezes and
    // the rest goes through at once.
    xcb_discard_reply(connection_, xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC)
                                       .sequence);
    const std::array conditions = {
        at_least(released_, XCB_SYNC_VALUETYPE_ABSOLUTE, number),
        // The limit after the press: a press read late holds nothing.
        at_least(server_time_, XCB_SYNC_VALUETYPE_ABSOLUTE, pressed_at + limit_.count()),
        // The limit from now, should the reading be far off.
        at_least(server_time_, XCB_SYNC_VALUETYPE_RELATIVE, limit_.count()),
    };
    xcb_sync_await(connection_, conditions.size(), conditions.data());
    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    replies.keys = xcb_query_keymap(connection_);
    // All of it leaves in this one write: no state of the program's can leave the grab without
    // the Await and the ungrab behind it.
    xcb_flush(connection_);
    return replies;
}

void KeyboardHold::saw_server_time(xcb_sync_int64_t value) {
    server_time_seen_ = {from_sync_value(value), std::chrono::steady_clock::now()};
}

void KeyboardHold::release(xcb_connection_t* other) {
    xcb_sync_set_counter(other, released_, sync_value(last_begun_.load()));
    xcb_flush(other);
}

}  // namespace velnor::shell
