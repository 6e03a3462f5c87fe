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

// An event's 32-bit server time on the scale of the SERVERTIME counter, which counts on past the
// wrap in 64 bits: the value nearest to `seen`, a reading of the counter from about then.
[[nodiscard]] inline int64_t on_server_time_scale(uint32_t time, int64_t seen) {
    constexpr int64_t kWrap = int64_t{1} << 32;
    const int64_t value = (seen & ~(kWrap - 1)) | time;
    if (value < seen - kWrap / 2) return value + kWrap;
    if (value > seen + kWrap / 2) return value - kWrap;
    return value;
}

}  // namespace velnor::shell
