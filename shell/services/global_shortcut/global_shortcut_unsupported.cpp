#include "global_shortcut_backend.h"

namespace velnor::shell {

Result<std::unique_ptr<GlobalShortcutBackend>> make_system_shortcut_backend() {
    return Error{"Global shortcuts are not supported on this platform"};
}

}  // namespace velnor::shell
