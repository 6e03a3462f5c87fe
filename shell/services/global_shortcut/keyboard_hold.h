#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

struct xcb_connection_t;

namespace velnor::shell {

// The X keyboard frozen by a synchronous key grab's press, let go again. Until then the X
// server keeps every key typed after the press; it hands them on to whichever window has the
// focus at the release. The keyboard of the whole desktop waits meanwhile, so it is let go at
// the latest `limit` after the press, from a thread of its own: also when the UI thread is held
// up, or stopped.
class KeyboardHold {
  public:
    KeyboardHold(xcb_connection_t* connection, std::chrono::milliseconds limit);
    ~KeyboardHold();
    KeyboardHold(const KeyboardHold&) = delete;
    KeyboardHold& operator=(const KeyboardHold&) = delete;

    // A press has just frozen the keyboard.
    void begin();
    // Lets the held keys go on; nothing when none are held.
    void release();

  private:
    void watch();
    void release_locked();

    xcb_connection_t* connection_;
    std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;  // while held
    bool ending_ = false;
    std::thread watcher_;
};

}  // namespace velnor::shell
