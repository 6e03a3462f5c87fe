#pragma once

#include <optional>
#include <string>
#include <vector>

#include "semantic_version.h"
#include "updater_settings.h"
#include "window_settings.h"

namespace velnor::config {

// The pages get no content-security policy, frozen prototypes, asset protocol or global
// service object: nothing here switches any of them on. How the program is built and
// packaged is CMake's business (packaging/), not the running program's.
struct AppSection {
    std::vector<WindowSettings> window_list;
};

// The settings of the services that need any: the updater alone.
struct ServiceSettings {
    UpdaterSettings updater;
};

struct AppConfiguration {
    std::optional<std::string> product_name;
    std::optional<std::string> version;
    std::string identifier;
    AppSection app;
    ServiceSettings plugin_settings;
};

struct PackageIdentity {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

inline constexpr const char* kProductName = "Velnor";
// The program's version, a build setting the front end shares.
extern const char* const kVersion;
inline constexpr const char* kIdentifier = "com.velnor.desktop";

// The notes service's default address, a build setting the front end shares.
const char* default_server_url();

}  // namespace velnor::config
