#pragma once

#include <chrono>
#include <cstdint>

namespace velnor::shell {

// Whether a shortcut's press read at `server_time` came too long ago to act on: the program
// could not run when it came (stopped, or held up), and the user has moved on since. Times are
// the X server's 32-bit milliseconds, which wrap.
[[nodiscard]] inline bool press_is_stale(uint32_t press_time, uint32_t server_time,
                                         std::chrono::milliseconds limit) {
    const uint32_t elapsed = server_time - press_time;
    return elapsed >= limit.count();
}

}  // namespace velnor::shell
