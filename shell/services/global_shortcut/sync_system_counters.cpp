#include "sync_system_counters.h"

#include <cstring>

namespace velnor::shell {

std::optional<uint32_t> find_system_counter(std::span<const uint8_t> entries, size_t count,
                                            std::string_view name) {
    constexpr size_t kFixedPart = 14;  // counter (4), resolution (8), name length (2)
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        if (entries.size() - at < kFixedPart) return std::nullopt;
        uint32_t counter = 0;
        uint16_t length = 0;
        std::memcpy(&counter, entries.data() + at, sizeof counter);
        std::memcpy(&length, entries.data() + at + 12, sizeof length);
        if (entries.size() - at - kFixedPart < length) return std::nullopt;
        const std::string_view entry_name(
            reinterpret_cast<const char*>(entries.data()) + at + kFixedPart, length);
        if (entry_name == name) return counter;
        at += kFixedPart + length + (4 - (2 + length) % 4) % 4;
        if (at > entries.size()) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace velnor::shell
