#pragma once

namespace velnor::shell {
class App;
}

namespace velnor {

inline constexpr const char* kQuickNoteLabel = "quick-note";

// Makes a quick-note window ready off screen, its page loaded, unless one is open or ready.
void prepare_quick_note_window(shell::App& app);

// Brings the quick-note window forward; when it is not open, shows the prepared one, or
// builds it when none is ready yet.
void open_quick_note_window(shell::App& app);

}  // namespace velnor
