#include "global_shortcut_fake.h"

namespace velnor::shell {

Result<void> FakeShortcutBackend::grab(const Shortcut& shortcut) {
    if (occupied_.count(shortcut)) return already_registered_error(shortcut);
    grabbed_.insert(shortcut);
    return {};
}

void FakeShortcutBackend::deliver(const Shortcut& shortcut, ShortcutState state) {
    if (listener_ && is_grabbed(shortcut)) listener_(shortcut, state);
}

}  // namespace velnor::shell
