#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "command_authority.h"

namespace velnor::config {

// The file-system service's name, under which its global scope is kept.
inline constexpr std::string_view kFileSystemScopeKey = "fs";

// What file-system calls may reach without a dialog pick: everything below the Downloads,
// Documents and Desktop folders and the home folder. Nothing is denied.
ScopeRecord file_system_scope();

// The base directories a path pattern may begin with, by the code with which the path
// service also takes them as the "directory" argument of `resolve_directory`.
enum class BaseDirectory : uint8_t {
    Audio = 1,
    Cache = 2,
    Config = 3,
    Data = 4,
    LocalData = 5,
    Document = 6,
    Download = 7,
    Picture = 8,
    Public = 9,
    Video = 10,
    Resource = 11,
    Temp = 12,
    AppConfig = 13,
    AppData = 14,
    AppLocalData = 15,
    AppCache = 16,
    AppLog = 17,
    Desktop = 18,
    Executable = 19,
    Font = 20,
    Home = 21,
    Runtime = 22,
    Template = 23,
};

struct BaseDirectoryVariable {
    std::string_view name;  // as a pattern's first path component
    BaseDirectory code;
};

// Compared byte for byte: "$home" and "$LOG" are no variables and stay literal text.
inline constexpr std::array<BaseDirectoryVariable, 23> kBaseDirectoryVariables = {{
    {"$AUDIO", BaseDirectory::Audio},
    {"$CACHE", BaseDirectory::Cache},
    {"$CONFIG", BaseDirectory::Config},
    {"$DATA", BaseDirectory::Data},
    {"$LOCALDATA", BaseDirectory::LocalData},
    {"$DOCUMENT", BaseDirectory::Document},
    {"$DOWNLOAD", BaseDirectory::Download},
    {"$PICTURE", BaseDirectory::Picture},
    {"$PUBLIC", BaseDirectory::Public},
    {"$VIDEO", BaseDirectory::Video},
    {"$RESOURCE", BaseDirectory::Resource},
    {"$TEMP", BaseDirectory::Temp},
    {"$APPCONFIG", BaseDirectory::AppConfig},
    {"$APPDATA", BaseDirectory::AppData},
    {"$APPLOCALDATA", BaseDirectory::AppLocalData},
    {"$APPCACHE", BaseDirectory::AppCache},
    {"$APPLOG", BaseDirectory::AppLog},
    {"$DESKTOP", BaseDirectory::Desktop},
    {"$EXE", BaseDirectory::Executable},
    {"$FONT", BaseDirectory::Font},
    {"$HOME", BaseDirectory::Home},
    {"$RUNTIME", BaseDirectory::Runtime},
    {"$TEMPLATE", BaseDirectory::Template},
}};

constexpr std::optional<BaseDirectory> find_base_directory_variable(std::string_view name) {
    for (const BaseDirectoryVariable& variable : kBaseDirectoryVariables)
        if (variable.name == name) return variable.code;
    return std::nullopt;
}

constexpr std::optional<BaseDirectory> base_directory_from_code(int64_t code) {
    for (const BaseDirectoryVariable& variable : kBaseDirectoryVariables)
        if (static_cast<int64_t>(variable.code) == code) return variable.code;
    return std::nullopt;
}

}  // namespace velnor::config
