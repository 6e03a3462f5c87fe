#include "fatal.h"

#include <cstdio>
#include <cstdlib>

namespace velnor::shell {

void fatal(std::string_view message, int exit_code) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::_Exit(exit_code);
}

}  // namespace velnor::shell
