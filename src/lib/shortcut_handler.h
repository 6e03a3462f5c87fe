#pragma once

#include "services/global_shortcut/global_shortcut_backend.h"

namespace velnor::shell {
class App;
}

namespace velnor {

// The quick-note shortcut: a press opens or brings forward the quick-note window; a
// release does nothing.
void on_quick_note_shortcut(shell::App& app, const shell::Shortcut& shortcut,
                            shell::ShortcutState state);

}  // namespace velnor
