#include "keyboard_hold.h"

#include <xcb/xcb.h>

namespace velnor::shell {

KeyboardHold::KeyboardHold(xcb_connection_t* connection, std::chrono::milliseconds limit)
    : connection_(connection), limit_(limit), watcher_([this] { watch(); }) {}

KeyboardHold::~KeyboardHold() {
    {
        std::lock_guard lock(mutex_);
        release_locked();
        ending_ = true;
    }
    changed_.notify_all();
    watcher_.join();
}

void KeyboardHold::begin() {
    {
        std::lock_guard lock(mutex_);
        deadline_ = std::chrono::steady_clock::now() + limit_;
    }
    changed_.notify_all();
}

void KeyboardHold::release() {
    std::lock_guard lock(mutex_);
    release_locked();
}

void KeyboardHold::release_locked() {
    if (!deadline_) return;
    deadline_.reset();
    // xcb takes requests from any thread; the reader thread may be waiting on the same connection.
    xcb_allow_events(connection_, XCB_ALLOW_ASYNC_KEYBOARD, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

void KeyboardHold::watch() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        if (!deadline_) {
            changed_.wait(lock);
            continue;
        }
        const auto deadline = *deadline_;
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && deadline_ == deadline)
            release_locked();
    }
}

}  // namespace velnor::shell
