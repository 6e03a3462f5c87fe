#pragma once

#include "command_authority.h"
#include "result.h"

namespace velnor::config {

// The manifests, the allowed-command table and the file-system scope, made into the
// CommandAuthority. Fails only when a window-label pattern does not compile.
Result<CommandAuthority> build_capabilities();

}  // namespace velnor::config
