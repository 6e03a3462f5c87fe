#pragma once

namespace velnor::shell {
class App;
}

namespace velnor {

inline constexpr const char* kQuickNoteLabel = "quick-note";

// Brings the quick-note window forward; when it is not open, shows the one prepared after
// the last one closed, or builds it (the first time).
void open_quick_note_window(shell::App& app);

}  // namespace velnor
