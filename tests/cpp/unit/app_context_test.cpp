#include "app_context.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QUrl>

#include "asset_table.h"

using namespace velnor::config;

namespace {

const AppContext& context() {
    static const AppContext built = build_app_context(velnor::assets::embedded_asset_table());
    return built;
}

SemanticVersion version(std::string_view text) { return parse_semantic_version(text).value(); }

TEST(AppContext, CarriesTheProgramsIdentity) {
    const AppConfiguration& c = context().configuration;
    EXPECT_EQ(c.product_name, "Velnor");
    EXPECT_EQ(c.version, VELNOR_VERSION);
    EXPECT_EQ(c.identifier, "com.velnor.desktop");

    const PackageIdentity& p = context().package_identity;
    EXPECT_EQ(p.name, c.product_name);
    EXPECT_EQ(p.description, "Velnor Desktop App");
    EXPECT_EQ(p.package_name, "velnor-desktop");
    EXPECT_TRUE(p.authors.empty());
    EXPECT_EQ(p.version, version(VELNOR_VERSION));
    EXPECT_EQ(p.version.to_string(), VELNOR_VERSION);
    EXPECT_TRUE(p.version.pre_release.empty());
    EXPECT_TRUE(p.version.build_metadata.empty());
}

TEST(SemanticVersion, OrdersByNumberNotByText) {
    EXPECT_GT(version("0.1.9"), version("0.1.8"));
    EXPECT_LT(version("0.1.9"), version("0.1.10"));
}

TEST(AppContext, DefinesOneWindowMain) {
    const auto& windows = context().configuration.app.window_list;
    ASSERT_EQ(windows.size(), 1u);
    const WindowSettings& w = windows.front();
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, *context().configuration.product_name);
    EXPECT_EQ(w.width, 1200);
    EXPECT_EQ(w.height, 800);
    EXPECT_EQ(w.min_width, 800);
    EXPECT_EQ(w.min_height, 600);
    EXPECT_FALSE(w.max_width || w.max_height || w.x || w.y);
    EXPECT_TRUE(w.center);
    EXPECT_TRUE(w.create);
    EXPECT_TRUE(w.closable);
    EXPECT_FALSE(w.drag_drop_enabled);  // dropped files reach the page
}

TEST(AppContext, HoldsTheUpdaterSettingsAlone) {
    // The updater is the one service with settings: ServiceSettings holds nothing else.
    const UpdaterSettings& updater = context().configuration.plugin_settings.updater;

    const std::vector<std::string>& endpoints = updater.endpoints;
    ASSERT_EQ(endpoints.size(), 1u);
    // The template's braces are not URL characters, so it is read tolerantly.
    const QUrl url(QString::fromStdString(endpoints[0]));
    ASSERT_TRUE(url.isValid()) << endpoints[0];
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_FALSE(url.host().isEmpty());
    EXPECT_EQ(url.port(), -1);
    EXPECT_FALSE(url.hasQuery() || url.hasFragment());
    EXPECT_EQ(url.path(QUrl::FullyDecoded),
              "/api/app-releases/update-check/{{target}}/{{current_version}}");

    // A minisign public key file: a comment line, then the key ("Ed", key id, 32 bytes).
    const QByteArray file = QByteArray::fromBase64(QByteArray::fromStdString(updater.pubkey),
                                                   QByteArray::AbortOnBase64DecodingErrors);
    const QList<QByteArray> lines = file.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("untrusted comment:"));
    const QByteArray key =
        QByteArray::fromBase64(lines[1], QByteArray::AbortOnBase64DecodingErrors);
    EXPECT_EQ(key.size(), 42);
    EXPECT_TRUE(key.startsWith("Ed"));
}

TEST(AppContext, HasTheDefaultIconAndNoOtherIcons) {
    ASSERT_TRUE(context().default_icon.has_value());
    const RawImage& icon = *context().default_icon;
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    ASSERT_EQ(icon.rgba.size(), 4096u);
    auto alpha = [&](uint32_t x, uint32_t y) { return icon.rgba[(y * 32 + x) * 4 + 3]; };
    for (const auto& [x, y] : {std::pair{0u, 0u}, {31u, 0u}, {0u, 31u}, {31u, 31u}})
        EXPECT_LT(alpha(x, y), 32) << x << "," << y;
    size_t orange = 0;
    for (size_t i = 0; i < icon.rgba.size(); i += 4)
        if (icon.rgba[i] == 241 && icon.rgba[i + 1] == 90 && icon.rgba[i + 2] == 36 &&
            icon.rgba[i + 3] == 255)
            ++orange;
    EXPECT_GT(orange, 512u);

    ASSERT_NE(context().asset_provider, nullptr);
    EXPECT_TRUE(context().asset_provider->get("/index.html").has_value());
}

TEST(AppContext, HoldsTheCapabilityData) {
    const CommandAuthority& a = context().command_authority;
    EXPECT_EQ(a.manifests.size(), 22u);
    EXPECT_EQ(a.allowed.size(), 148u);
    size_t grants = 0;
    for (const auto& [key, list] : a.allowed) grants += list.size();
    EXPECT_EQ(grants, 161u);
    EXPECT_TRUE(a.denied.empty());
    EXPECT_TRUE(a.command_scopes.empty());
    ASSERT_EQ(a.global_scopes.size(), 1u);
    EXPECT_TRUE(a.global_scopes.contains("fs"));
    EXPECT_FALSE(a.has_app_manifest);
}

}  // namespace
