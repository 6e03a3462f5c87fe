#pragma once

#include <QByteArray>
#include <filesystem>
#include <string>
#include <string_view>

#include "result.h"
#include "settings_state.h"

namespace velnor::shell {
class App;
}

namespace velnor {

// One setting the program keeps in a plain text file of its own, without a line end, in
// the user's settings folder (shell::app_data_folder).
struct SettingsFile {
    std::string_view file;
    // What a missing, unreadable or empty file reads as.
    std::string_view default_text;
};

// The settings files: the quick-note shortcut, the start-minimized flag, the pages' zoom level in
// percent and the spelling languages (an empty file follows the locale).
inline constexpr SettingsFile kShortcutSetting{"shortcut.txt", DEFAULT_QUICK_NOTE_SHORTCUT};
inline constexpr SettingsFile kStartMinimizedSetting{"start_minimized.txt", "false"};
inline constexpr SettingsFile kZoomSetting{"zoom.txt", "100"};
inline constexpr SettingsFile kSpellingSetting{"spelling.txt", ""};

// The setting's file in the user's settings folder. The program ends when there is no
// folder.
[[nodiscard]] std::filesystem::path settings_file_path(const shell::App& app,
                                                       const SettingsFile& setting);
// The same, for the program of `identifier` before the application exists.
[[nodiscard]] std::filesystem::path settings_file_path(const std::string& identifier,
                                                       const SettingsFile& setting);

// A settings file holds a few bytes; one larger than this is no file the program wrote.
inline constexpr qint64 kMaxSettingsFileBytes = 64 * 1024;

// The file's text without leading and trailing Unicode white space; a file that is
// missing, unreadable, not UTF-8, not a regular file once links are followed (a FIFO, a
// device, a folder) or larger than `kMaxSettingsFileBytes` reads as empty. Reading never
// blocks.
[[nodiscard]] std::string read_settings_text(const std::filesystem::path& path);
// The same rule for bytes already read.
[[nodiscard]] std::string settings_text_from_bytes(const QByteArray& bytes);
// The trimmed text, or the setting's default when nothing is left.
[[nodiscard]] std::string read_setting(const std::filesystem::path& path,
                                       const SettingsFile& setting);

// True only for exactly "true" once trimmed.
[[nodiscard]] bool read_start_minimized(const std::filesystem::path& path);
// The trimmed text, or "Ctrl+Space" when nothing is left.
[[nodiscard]] std::string read_shortcut(const std::filesystem::path& path);

// Creates the missing folders, then replaces the file with exactly these bytes (the old
// contents stay whole on failure and at every moment before). The error names the file and
// the system's reason.
[[nodiscard]] Result<void> write_settings_file(const std::filesystem::path& path,
                                               std::string_view content);

}  // namespace velnor
