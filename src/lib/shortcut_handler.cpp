#include "shortcut_handler.h"

#include "quick_note_window.h"

namespace velnor {

void on_quick_note_shortcut(shell::App& app, const shell::Shortcut&, shell::ShortcutState state) {
    if (state == shell::ShortcutState::Pressed) open_quick_note_window(app);
}

}  // namespace velnor
