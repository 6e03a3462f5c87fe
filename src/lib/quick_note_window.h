#pragma once

namespace velnor::shell {
class App;
}

namespace velnor {

inline constexpr const char* kQuickNoteLabel = "quick-note";

// Brings the quick-note window forward, or builds it when it is not open.
void open_quick_note_window(shell::App& app);

}  // namespace velnor
