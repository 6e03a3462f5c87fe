#pragma once

#include <QJsonObject>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "semantic_version.h"
#include "window_settings.h"

namespace velnor::config {

struct AppSection {
    std::vector<WindowSettings> window_list;
    // No content-security policy is added to the pages or served files.
    std::optional<std::string> security_csp;
    bool freeze_prototype = false;
    bool asset_protocol_enabled = false;
    bool with_global_api = false;
};

// Used when the program is built, not while it runs.
struct BuildSection {
    std::string dev_url;  // the Vite development server on the developer's machine
    std::string frontend_dist = "../dist";
};

// Describes the installer; the program's own code does not read it.
struct BundleSection {
    std::vector<std::string> icon;
    std::string linux_package_release = "1";
};

struct AppConfiguration {
    std::optional<std::string> product_name;
    std::optional<std::string> version;
    std::string identifier;
    AppSection app;
    BuildSection build;
    BundleSection bundle;
    std::map<std::string, QJsonObject> plugin_settings;
};

struct PackageIdentity {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

inline constexpr const char* kProductName = "Velnor";
inline constexpr const char* kVersion = "0.1.9";
inline constexpr const char* kIdentifier = "com.velnor.desktop";

// The notes service's default address, a build setting the front end shares.
const char* default_server_url();

}  // namespace velnor::config
