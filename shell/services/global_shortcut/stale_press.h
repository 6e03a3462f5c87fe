#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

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

// A reading of the SERVERTIME counter, and when the program took it by its own clock.
struct ServerTimeReading {
    int64_t value = 0;
    std::chrono::steady_clock::time_point taken;
};

// A reading places the events of up to half the 32-bit clock's wrap (24.8 days) around it; one
// older than this is taken again first.
inline constexpr std::chrono::hours kLongestReadingAge{24};

// A press's 32-bit server time on the SERVERTIME counter's scale at `now`, from `latest`, which is
// first replaced by `read_now()` (the counter's value, or nothing when it cannot be read) where it
// has grown too old.
template <typename ReadNow>
[[nodiscard]] int64_t place_press(uint32_t press_time, ServerTimeReading& latest,
                                  std::chrono::steady_clock::time_point now, ReadNow&& read_now) {
    if (now - latest.taken > kLongestReadingAge)
        if (const std::optional<int64_t> value = read_now()) latest = {*value, now};
    return on_server_time_scale(press_time, latest.value);
}

}  // namespace velnor::shell
