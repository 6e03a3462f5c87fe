/*
 * Assembles the start-up context from built-in constants and the asset table passed in. Steps that
 * can fail report through a result, which is turned into an exception here, so a returned context
 * is complete.
 */
#include "app_context.h"

#include <stdexcept>

#include "capabilities.h"

namespace velnor::config {

const char* const kVersion = VELNOR_VERSION;

namespace {

// The one place every fatal conversion of the context points at.
[[noreturn]] void fail(const std::string& what) {
    // The location is fixed text, the same for every failure; only the part before it tells which
    // step failed.
    throw std::runtime_error(what + " at src/lib:295:14");
}

}  // namespace

AppContext build_app_context(assets::AssetTable assets) {
    AppConfiguration configuration;
    configuration.product_name = kProductName;
    configuration.version = kVersion;
    configuration.identifier = kIdentifier;
    configuration.app.window_list.push_back(main_window_settings());

    configuration.plugin_settings.updater = updater_settings();

    auto asset_provider = std::make_unique<assets::AssetTable>(std::move(assets));

    // The configuration keeps the version as text, while the identity needs it parsed.
    auto version = parse_semantic_version(kVersion);
    if (!version) fail(version.error());
    PackageIdentity identity{kProductName, *version, "", "Velnor Desktop App", "velnor-desktop"};

    auto authority = build_capabilities();
    if (!authority) fail(authority.error());

    return AppContext{std::move(configuration), std::move(asset_provider), default_window_icon(),
                      std::move(identity), std::move(authority).value()};
}

}  // namespace velnor::config
