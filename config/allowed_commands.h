#pragma once

#include <span>
#include <string_view>

#include "command_authority.h"
#include "result.h"

namespace velnor::config {

// One key of the allowed-command table and how many times it is granted. A key granted
// twice holds two equal grants; the called service receives both.
struct AllowedCommandData {
    std::string_view key;
    int grants = 1;
};

// The windows every key is granted to, in the order of each grant's patterns.
inline constexpr std::string_view kGrantedWindows[] = {"main", "quick-note"};

// The service commands pages may call, in key order.
std::span<const AllowedCommandData> allowed_command_data();

// Every key with its grants to both windows, for the application's own pages only, no
// web view by label and no command scope. Fails only when a label pattern does not compile.
Result<AllowedCommandTable> build_allowed_command_table();

}  // namespace velnor::config
