#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace velnor::shell {

// The id of the X SYNC system counter `name` in the body of a ListSystemCounters reply
// (`count` entries, each a counter, its resolution, a name length, the name and padding to
// four bytes). Read by hand: libxcb 1.15's iterator steps over the entries two bytes off.
[[nodiscard]] std::optional<uint32_t> find_system_counter(std::span<const uint8_t> entries,
                                                          size_t count, std::string_view name);

}  // namespace velnor::shell
