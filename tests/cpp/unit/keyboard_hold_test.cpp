#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "services/global_shortcut/stale_press.h"
#include "services/global_shortcut/sync_system_counters.h"

using namespace std::chrono_literals;
using velnor::shell::find_system_counter;
using velnor::shell::on_server_time_scale;
using velnor::shell::place_press;
using velnor::shell::press_is_stale;
using velnor::shell::ServerTimeReading;

namespace {

struct StaleCase {
    const char* name;
    uint32_t press_time;
    uint32_t server_time;
    bool stale;
};

TEST(StalePress, APressOlderThanTheLimitIsStale) {
    const std::vector<StaleCase> cases = {
        {"read at once", 1000, 1000, false},
        {"read a little late", 1000, 1499, false},
        {"read at the limit", 1000, 1500, true},
        {"read seconds late", 1000, 9000, true},
        {"read late across the clock's wrap", 0xFFFFFF00u, 0x200u, true},
        {"read at once across the clock's wrap", 0xFFFFFFF0u, 0x10u, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(press_is_stale(c.press_time, c.server_time, 500ms), c.stale);
    }
}

TEST(StalePress, AnEventTimeTakesTheCountersWrapsFromTheReadingBesideIt) {
    constexpr int64_t kWrap = int64_t{1} << 32;
    const struct {
        const char* name;
        uint32_t time;
        int64_t seen;
        int64_t value;
    } cases[] = {
        {"before the first wrap", 1000, 900, 1000},
        {"after two wraps", 1000, 2 * kWrap + 900, 2 * kWrap + 1000},
        {"just after a wrap the reading has not seen", 0x10, kWrap - 0x20, kWrap + 0x10},
        {"just before a wrap the reading is past", 0xFFFFFFF0u, 3 * kWrap + 0x10, 3 * kWrap - 0x10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(on_server_time_scale(c.time, c.seen), c.value);
    }
}

TEST(StalePress, APressIsPlacedRightAfterAnyTimeWithoutAHold) {
    using Clock = std::chrono::steady_clock;
    constexpr int64_t kWrap = int64_t{1} << 32;
    // The counter when the press is read: past several wraps, its 32-bit time just read off it.
    constexpr int64_t kCounterNow = 5 * kWrap + 0x7000'0000;
    const auto press_time = static_cast<uint32_t>(kCounterNow - 20);
    const struct {
        const char* name;
        std::chrono::milliseconds since_reading;
        bool read_again;
    } cases[] = {
        {"a reading of a second ago", 1s, false},
        {"a reading of 23 hours ago", 23h, false},
        {"a reading of 25 hours ago", 25h, true},
        {"a reading of 24 days ago", 24 * 24h, true},
        // Past half the clock's wrap: that reading alone would place the press 2^32 ms too low.
        {"a reading of 25 days ago", 25 * 24h, true},
        {"a reading of 60 days ago, the clock wrapped since", 60 * 24h, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Clock::time_point now = Clock::time_point{} + 100 * 24h;
        ServerTimeReading latest{kCounterNow - c.since_reading.count(), now - c.since_reading};
        int readings = 0;
        const int64_t placed = place_press(press_time, latest, now, [&] {
            ++readings;
            return std::optional<int64_t>(kCounterNow);
        });
        EXPECT_EQ(placed, kCounterNow - 20);
        EXPECT_EQ(readings, c.read_again ? 1 : 0);
        EXPECT_EQ(latest.taken, c.read_again ? now : now - c.since_reading);
    }
}

TEST(StalePress, AReadingThatFailsLeavesTheLastOne) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::time_point{} + 100 * 24h;
    ServerTimeReading latest{1'000'000, now - 48h};
    EXPECT_EQ(place_press(1'000'500, latest, now, [] { return std::optional<int64_t>(); }),
              1'000'500);
    EXPECT_EQ(latest.value, 1'000'000);
    EXPECT_EQ(latest.taken, now - 48h);
}

// The body of a ListSystemCounters reply as the server sends it.
std::vector<uint8_t> counter_list(const std::vector<std::pair<uint32_t, std::string>>& counters) {
    std::vector<uint8_t> bytes;
    for (const auto& [id, name] : counters) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(id >> (8 * i)));
        bytes.insert(bytes.end(), {4, 0, 0, 0, 0, 0, 0, 0});  // resolution
        bytes.push_back(static_cast<uint8_t>(name.size()));
        bytes.push_back(static_cast<uint8_t>(name.size() >> 8));
        bytes.insert(bytes.end(), name.begin(), name.end());
        while (bytes.size() % 4 != 0) bytes.push_back(0);
    }
    return bytes;
}

struct CounterCase {
    const char* name;
    std::vector<std::pair<uint32_t, std::string>> counters;
    std::optional<uint32_t> found;
};

TEST(SyncSystemCounters, FindsACounterByItsName) {
    const std::vector<CounterCase> cases = {
        {"first", {{61, "SERVERTIME"}, {62, "IDLETIME"}}, 61},
        {"after names of every padding",
         {{7, "DEVICEIDLETIME 7"}, {3, "IDLE"}, {5, "IDLETIME1"}, {9, "X"}, {61, "SERVERTIME"}},
         61},
        {"a longer name that starts the same", {{70, "SERVERTIMES"}, {61, "SERVERTIME"}}, 61},
        {"absent", {{62, "IDLETIME"}}, std::nullopt},
        {"none", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = counter_list(c.counters);
        EXPECT_EQ(find_system_counter(bytes, c.counters.size(), "SERVERTIME"), c.found);
    }
}

TEST(SyncSystemCounters, AListCutShortFindsNothing) {
    const auto bytes = counter_list({{62, "IDLETIME"}, {61, "SERVERTIME"}});
    for (size_t cut : {size_t{1}, size_t{10}, bytes.size() - 20}) {
        SCOPED_TRACE(cut);
        const std::span<const uint8_t> shorter(bytes.data(), bytes.size() - cut);
        EXPECT_EQ(find_system_counter(shorter, 2, "SERVERTIME"), std::nullopt);
    }
}

}  // namespace
