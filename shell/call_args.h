#pragma once

#include <string>
#include <string_view>

#include "result.h"

namespace velnor::shell {

// The one text for an argument a command cannot take:
// "invalid args `{name}` for command `{command}`: {problem}".
[[nodiscard]] Error invalid_args(std::string_view command, std::string_view name,
                                 std::string_view problem);

// The same for a required argument that is absent: "... command {command} missing required
// key {name}".
[[nodiscard]] Error missing_arg(std::string_view command, std::string_view name);

}  // namespace velnor::shell
