#pragma once

#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "result.h"
#include "stale_press.h"

namespace velnor::shell {

// The keys typed right after a shortcut, kept by the X server until the window the shortcut
// brings up has the focus. The whole hold goes to the server in one write: it freezes the
// keyboard (an active synchronous grab), then blocks this connection on a SYNC Await that holds
// while neither the limit has passed nor release() has been called, then ungrabs. So the server
// itself lets go at the limit, whether or not the program can still run; it then hands the kept
// keys to whichever window has the focus, in the order they were typed.
class KeyboardHold {
  public:
    // The replies that tell the grab thread what became of a hold.
    struct Replies {
        xcb_sync_query_counter_cookie_t time;  // the server's time as the hold starts
        xcb_query_keymap_cookie_t keys;        // the keys that are down once it has ended
    };

    // Fails without the SYNC extension. `connection` is the grab thread's; after a begin() the
    // server reads nothing more from it until the hold has ended.
    [[nodiscard]] static Result<KeyboardHold> create(xcb_connection_t* connection, uint32_t root,
                                                     std::chrono::milliseconds limit);
    KeyboardHold(KeyboardHold&& other) noexcept;
    KeyboardHold& operator=(KeyboardHold&&) = delete;

    [[nodiscard]] std::chrono::milliseconds limit() const { return limit_; }

    // Holds the keys typed after the press at `press_time`, for at most the limit after it.
    Replies begin(uint32_t press_time);
    // A reading of SERVERTIME, as a hold's time reply brings it.
    void saw_server_time(xcb_sync_int64_t value);
    // Ends the holds begun so far, through `other`: any connection but the hold's own, which
    // the server has blocked.
    void release(xcb_connection_t* other);

  private:
    KeyboardHold(xcb_connection_t* connection, uint32_t root, std::chrono::milliseconds limit,
                 xcb_sync_counter_t server_time, ServerTimeReading server_time_seen,
                 xcb_sync_counter_t released);
    // SERVERTIME now, or nothing once the connection has ended.
    [[nodiscard]] std::optional<int64_t> read_server_time();

    xcb_connection_t* connection_;
    uint32_t root_;
    std::chrono::milliseconds limit_;
    xcb_sync_counter_t server_time_;  // the system counter SERVERTIME
    // Its latest reading: where a press's 32-bit time lies on its 64-bit scale. Read and written
    // by the grab thread only, which begins the holds.
    ServerTimeReading server_time_seen_;
    // Counts the holds ended from the program's side; each hold waits for it to reach its
    // number. Set to an absolute number, so an end that comes before its Await still counts.
    xcb_sync_counter_t released_;
    std::atomic<int64_t> last_begun_{0};
};

}  // namespace velnor::shell
