#pragma once

#include <QByteArray>
#include <filesystem>
#include <string>
#include <string_view>

#include "result.h"

namespace velnor::shell {
class App;
}

namespace velnor {

// The two settings files in the user's settings folder (shell::app_data_folder). The program
// ends when there is no folder.
[[nodiscard]] std::filesystem::path shortcut_file_path(const shell::App& app);
[[nodiscard]] std::filesystem::path start_minimized_file_path(const shell::App& app);

// The file's text without leading and trailing Unicode white space; a file that is
// missing, unreadable or not UTF-8 reads as empty.
[[nodiscard]] std::string read_settings_text(const std::filesystem::path& path);
// The same rule for bytes already read.
[[nodiscard]] std::string settings_text_from_bytes(const QByteArray& bytes);

// True only for exactly "true" once trimmed.
[[nodiscard]] bool read_start_minimized(const std::filesystem::path& path);
// The trimmed text, or "Ctrl+Space" when nothing is left.
[[nodiscard]] std::string read_shortcut(const std::filesystem::path& path);

// Creates the missing folders, then writes the file whole with exactly these bytes.
[[nodiscard]] Result<void> write_settings_file(const std::filesystem::path& path,
                                               std::string_view content);

}  // namespace velnor
