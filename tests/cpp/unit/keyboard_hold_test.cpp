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
using velnor::shell::press_is_stale;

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
