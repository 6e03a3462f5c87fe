#include <gtest/gtest.h>

#include "case_name.h"
#include "services/global_shortcut/shortcut_road.h"
#include "services/global_shortcut/xdg_trigger.h"

using velnor::shell::choose_shortcut_road;
using velnor::shell::ShortcutRoad;

namespace {

struct TriggerCase {
    const char* text;
    const char* trigger;
};

class XdgTrigger : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(XdgTrigger, WritesTheModifiersAndTheKeysymName) {
    const auto shortcut = velnor::shell::parse_shortcut_text(GetParam().text);
    ASSERT_TRUE(shortcut) << shortcut.error();
    EXPECT_EQ(velnor::shell::xdg_trigger(*shortcut), GetParam().trigger);
}

INSTANTIATE_TEST_SUITE_P(
    Shortcuts, XdgTrigger,
    ::testing::Values(
        TriggerCase{"Ctrl+Space", "CTRL+space"},
        // The modifiers in one order, whatever the text's.
        TriggerCase{"Super+Shift+Alt+Ctrl+K", "CTRL+ALT+SHIFT+LOGO+k"},
        TriggerCase{"CmdOrCtrl+Option+n", "CTRL+ALT+n"}, TriggerCase{"Alt+Digit7", "ALT+7"},
        TriggerCase{"Ctrl+F24", "CTRL+F24"}, TriggerCase{"Shift+F1", "SHIFT+F1"},
        TriggerCase{"Ctrl+Enter", "CTRL+Return"}, TriggerCase{"Ctrl+`", "CTRL+grave"},
        TriggerCase{"Ctrl+'", "CTRL+apostrophe"}, TriggerCase{"Ctrl+PageDown", "CTRL+Page_Down"},
        TriggerCase{"Ctrl+Backspace", "CTRL+BackSpace"}, TriggerCase{"Ctrl+Num5", "CTRL+KP_5"},
        TriggerCase{"Ctrl+NumpadAdd", "CTRL+KP_Add"}, TriggerCase{"Ctrl+ArrowLeft", "CTRL+Left"},
        TriggerCase{"Escape", "Escape"}, TriggerCase{"Ctrl+VolumeUp", "CTRL+XF86AudioRaiseVolume"},
        TriggerCase{"Ctrl+MediaTrackPrev", "CTRL+XF86AudioPrev"}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.text); });

struct RoadCase {
    const char* name;
    const char* wayland_display;
    const char* session_type;
    ShortcutRoad road;
};

class SessionRoad : public ::testing::TestWithParam<RoadCase> {};

TEST_P(SessionRoad, IsThePortalInEveryWaylandSession) {
    EXPECT_EQ(choose_shortcut_road(GetParam().wayland_display, GetParam().session_type),
              GetParam().road);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, SessionRoad,
    ::testing::Values(RoadCase{"X11Session", "", "x11", ShortcutRoad::X11Grab},
                      RoadCase{"NothingSaid", "", "", ShortcutRoad::X11Grab},
                      RoadCase{"TtySession", "", "tty", ShortcutRoad::X11Grab},
                      RoadCase{"WaylandDisplay", "wayland-0", "", ShortcutRoad::DesktopPortal},
                      // The program on XWayland: the display is set though Qt runs on X11.
                      RoadCase{"XWaylandClient", "wayland-0", "wayland",
                               ShortcutRoad::DesktopPortal},
                      RoadCase{"SessionTypeOnly", "", "wayland", ShortcutRoad::DesktopPortal}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
