#pragma once

#include <QObject>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "keyboard_hold.h"
#include "result.h"

namespace velnor::shell {

// The modifiers a grabbed combination is told apart by; Lock and NumLock (Mod2) are not.
inline constexpr uint16_t kShortcutModifierMask =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// The program's own X connection for its key grabs, read on a thread of its own. The grabs are
// asynchronous: nothing freezes at a press, and the server ends such a grab itself at the key's
// release. The thread starts a KeyboardHold at each shortcut press as it reads it, also while
// the UI thread is held up; the server ends the hold by itself, also while the program is
// stopped.
class X11GrabConnection {
  public:
    struct Listener {
        // A key press or release that came to this connection; a release has the same layout.
        std::function<void(const xcb_key_press_event_t&)> key;
        // The hold after a press of `keycode` has ended: its release goes to the focused window
        // from now on. `down` tells whether the key was still held then.
        std::function<void(uint8_t keycode, bool down)> hold_ended;
        // The keyboard's keymap has changed (another layout, a keyboard plugged in): a key may
        // now be on another keycode.
        std::function<void()> keymap_changed;
    };
    struct GrabbedKey {
        uint8_t keycode;
        uint16_t modifiers;
    };

    static Result<std::unique_ptr<X11GrabConnection>> open(const char* display_name,
                                                           std::chrono::milliseconds longest_hold);
    ~X11GrabConnection();
    X11GrabConnection(const X11GrabConnection&) = delete;
    X11GrabConnection& operator=(const X11GrabConnection&) = delete;

    [[nodiscard]] xcb_connection_t* connection() const { return connection_; }
    [[nodiscard]] uint32_t root() const { return root_; }
    KeyboardHold& held_keys() { return held_keys_; }
    // Held while sending requests on connection(), so that no flush from another thread splits
    // a hold's requests.
    [[nodiscard]] std::unique_lock<std::mutex> lock_requests() {
        return std::unique_lock(requests_);
    }
    // The combinations whose presses start a hold.
    void set_grabbed_keys(std::vector<GrabbedKey> keys);

    // Starts reading; `listener` hears each key event and each hold's end on the thread of
    // `context`, in order.
    void start(QObject* context, Listener listener);

  private:
    X11GrabConnection(xcb_connection_t* connection, uint32_t root, KeyboardHold held_keys);
    void read_events();
    [[nodiscard]] bool starts_hold(const xcb_key_press_event_t& press);

    xcb_connection_t* connection_;
    uint32_t root_;
    KeyboardHold held_keys_;
    std::mutex requests_;
    std::mutex keys_mutex_;
    std::vector<GrabbedKey> grabbed_keys_;
    // The last release read of each key: an auto-repeat's press carries its release's time.
    std::array<std::optional<uint32_t>, 256> last_release_{};  // reader thread only
    QObject* context_ = nullptr;                               // outlives the connection
    Listener listener_;
    std::thread reader_;
};

}  // namespace velnor::shell
