#include "app_context.h"

#include <QUrl>
#include <stdexcept>

#include "capabilities.h"
#include "updater_settings.h"

namespace velnor::config {
namespace {

// The one place every fatal conversion of the context points at.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + " at src/lib:295:14");
}

}  // namespace

AppContext build_app_context(assets::AssetTable assets) {
    AppConfiguration configuration;
    configuration.product_name = kProductName;
    configuration.version = kVersion;
    configuration.identifier = kIdentifier;
    configuration.app.window_list.push_back(main_window_settings());

    configuration.build.dev_url = "http://localhost:1420/";
    if (!QUrl(QString::fromStdString(configuration.build.dev_url), QUrl::StrictMode).isValid())
        fail("invalid development address");
    configuration.build.frontend_dist = "../dist";
    configuration.bundle.icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                 "icons/icon.icns", "icons/icon.ico"};
    configuration.plugin_settings.emplace("updater", updater_settings());

    auto asset_provider = std::make_unique<assets::AssetTable>(std::move(assets));

    auto version = parse_semantic_version(kVersion);
    if (!version) fail(version.error());
    PackageIdentity identity{kProductName, *version, "", "Velnor Desktop App", "velnor-desktop"};

    auto authority = build_capabilities();
    if (!authority) fail(authority.error());

    return AppContext{std::move(configuration),
                      std::move(asset_provider),
                      default_window_icon(),
                      std::nullopt,
                      std::nullopt,
                      std::move(identity),
                      std::move(authority).value(),
                      std::nullopt};
}

}  // namespace velnor::config
