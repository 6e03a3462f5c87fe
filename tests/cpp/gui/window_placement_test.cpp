#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWebEngineProfile>
#include <memory>

#include "app.h"
#include "app_context.h"
#include "app_window.h"
#include "asset_table.h"
#include "window_settings.h"

using namespace velnor;

namespace {

// Run with the offscreen platform's two-screen layout (two_screens.json): the primary screen
// is the external one on the right, and the laptop's screen lies at the origin.
TEST(WindowOnTwoScreens, MainOpensCentredOnThePrimaryScreen) {
    if (QGuiApplication::screens().size() < 2) GTEST_SKIP() << "needs the two-screen layout";
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(primary, QRect(1366, 0, 1920, 1080));

    auto app = std::make_unique<shell::App>(
        config::build_app_context(assets::embedded_asset_table()), shell::StateRegistry{},
        std::vector<std::unique_ptr<shell::HostService>>{}, nullptr, nullptr, QStringList{},
        new QWebEngineProfile(), shell::PagePorts{});
    auto* window = new shell::AppWindow(*app, config::main_window_settings());
    EXPECT_EQ(window->size(), QSize(1200, 800));
    EXPECT_TRUE(primary.contains(window->frameGeometry()));
    // Centred there, up to the frame that the platform draws around it.
    const QPoint off = window->frameGeometry().center() - primary.center();
    EXPECT_LE(off.manhattanLength(), 4) << off.x() << "," << off.y();
    app.reset();
}

}  // namespace
