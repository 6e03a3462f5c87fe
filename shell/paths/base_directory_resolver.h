#pragma once

#include <QString>
#include <functional>
#include <string>

#include "file_system_scope.h"
#include "result.h"

namespace velnor::shell {

using config::BaseDirectory;

// Gives the folder of a base directory for the current user, or "unknown path".
using BaseDirectoryResolver = std::function<Result<QString>(BaseDirectory)>;

inline constexpr const char* kUnknownPath = "unknown path";

// The folders on Linux: XDG user folders, XDG base folders, home, temp and the folder of
// the running executable; the application's own folders join `identifier` to the XDG
// config and data folders. Every per-user folder of the program is named here.
[[nodiscard]] Result<QString> resolve_base_directory(BaseDirectory directory,
                                                     const std::string& identifier);

// The program's own per-user folders, only named (nothing is created), each "unknown path"
// when neither its XDG variable holds an absolute path nor HOME does:
// the settings folder, $XDG_CONFIG_HOME/<identifier> (~/.config/<identifier>);
[[nodiscard]] Result<QString> app_data_folder(const std::string& identifier);
// the web profile's folder, $XDG_DATA_HOME/<identifier> (~/.local/share/<identifier>);
[[nodiscard]] Result<QString> app_local_data_folder(const std::string& identifier);
// the folder of the user's logon-start entries, $XDG_CONFIG_HOME/autostart.
[[nodiscard]] Result<QString> autostart_folder();

[[nodiscard]] BaseDirectoryResolver system_base_directories(std::string identifier);

}  // namespace velnor::shell
