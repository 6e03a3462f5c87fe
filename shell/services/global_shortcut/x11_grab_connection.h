#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "keyboard_hold.h"
#include "result.h"

struct xcb_connection_t;
struct xcb_key_press_event_t;

namespace velnor::shell {

// The program's own X connection for its key grabs, read on a thread of its own. A grab's press
// freezes the keyboard of the whole desktop until this client lets go of it (a synchronous
// grab); the thread starts `held_keys()` at each press as it reads it, so the keyboard is let go
// at the latest `longest_hold` later, also while the UI thread is held up.
class X11GrabConnection {
  public:
    // A key press or release of one of the grabs; a release has the same layout.
    using KeyListener = std::function<void(const xcb_key_press_event_t&)>;

    static Result<std::unique_ptr<X11GrabConnection>> open(const char* display_name,
                                                           std::chrono::milliseconds longest_hold);
    ~X11GrabConnection();
    X11GrabConnection(const X11GrabConnection&) = delete;
    X11GrabConnection& operator=(const X11GrabConnection&) = delete;

    [[nodiscard]] xcb_connection_t* connection() const { return connection_; }
    [[nodiscard]] uint32_t root() const { return root_; }
    KeyboardHold& held_keys() { return *held_keys_; }

    // Starts reading; `listener` hears each key event on the thread of `context`, in order.
    void start(QObject* context, KeyListener listener);

  private:
    X11GrabConnection(xcb_connection_t* connection, uint32_t root,
                      std::chrono::milliseconds longest_hold);
    void read_events();

    xcb_connection_t* connection_;
    uint32_t root_;
    std::unique_ptr<KeyboardHold> held_keys_;  // goes before the connection, after the reader
    QObject* context_ = nullptr;               // outlives the connection
    KeyListener listener_;
    std::thread reader_;
};

}  // namespace velnor::shell
