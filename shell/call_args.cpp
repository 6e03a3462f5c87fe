#include "call_args.h"

namespace velnor::shell {

Error invalid_args(std::string_view command, std::string_view name, std::string_view problem) {
    return Error{"invalid args `" + std::string(name) + "` for command `" + std::string(command) +
                 "`: " + std::string(problem)};
}

Error missing_arg(std::string_view command, std::string_view name) {
    return invalid_args(
        command, name,
        "command " + std::string(command) + " missing required key " + std::string(name));
}

}  // namespace velnor::shell
