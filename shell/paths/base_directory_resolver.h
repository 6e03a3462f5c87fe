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
// config and data folders.
[[nodiscard]] Result<QString> resolve_base_directory(BaseDirectory directory,
                                                     const std::string& identifier);

[[nodiscard]] BaseDirectoryResolver system_base_directories(std::string identifier);

}  // namespace velnor::shell
