#pragma once

#include <memory>
#include <optional>

#include "app_configuration.h"
#include "asset_table.h"
#include "command_authority.h"
#include "default_icon.h"

namespace velnor::config {

// Everything the shell starts the program with; built once and never changed.
struct AppContext {
    AppConfiguration configuration;
    std::unique_ptr<assets::AssetTable> asset_provider;
    // The window's and the tray's icon alike.
    std::optional<RawImage> default_icon;
    PackageIdentity package_identity;
    CommandAuthority command_authority;
};

// Builds the context from constants. A conversion that fails is a defect of the program:
// it throws, and the caller ends the process.
AppContext build_app_context(assets::AssetTable assets);

}  // namespace velnor::config
