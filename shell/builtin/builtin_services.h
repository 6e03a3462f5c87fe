#pragma once

#include <memory>
#include <vector>

#include "host_service.h"

namespace velnor::shell {

// The shell's own services: app, event and window.
std::vector<std::unique_ptr<HostService>> builtin_services();

}  // namespace velnor::shell
