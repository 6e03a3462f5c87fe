#include "global_shortcut_backend.h"

namespace velnor::shell {

Error already_registered_error(const Shortcut& shortcut) {
    return Error{"HotKey already registered: " + shortcut_display_text(shortcut)};
}

}  // namespace velnor::shell
