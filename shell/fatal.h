#pragma once

#include <string_view>

namespace velnor::shell {

// Ends the process for a broken invariant: the message goes to the error stream alone.
[[noreturn]] void fatal(std::string_view message, int exit_code = 1);

}  // namespace velnor::shell
