#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_configuration.h"
#include "asset_table.h"
#include "command_authority.h"
#include "default_icon.h"

namespace velnor::config {

// Everything the shell starts the program with; built once and never changed.
struct AppContext {
    AppConfiguration configuration;
    std::unique_ptr<assets::AssetTable> asset_provider;
    std::optional<RawImage> default_icon;
    std::optional<std::vector<uint8_t>> app_icon;
    std::optional<RawImage> tray_icon;
    PackageIdentity package_identity;
    CommandAuthority command_authority;
    std::optional<std::vector<std::string>> plugin_page_scripts;
};

// Builds the context from constants. A conversion that fails is a defect of the program:
// it throws, and the caller ends the process.
AppContext build_app_context(assets::AssetTable assets);

}  // namespace velnor::config
