#include <gtest/gtest.h>

#include "accessibility/desktop_accessibility.h"
#include "services/autostart/autostart_backend.h"
#include "services/global_shortcut/global_shortcut_backend.h"
#include "services/notification/notification_backend.h"

using namespace velnor::shell;

namespace {

constexpr const char* kLogon = "Starting at logon is not supported on this platform";

TEST(UnsupportedPlatform, HotKeysAreRefusedWithTheReason) {
    auto backend = make_system_shortcut_backend();
    ASSERT_FALSE(backend.ok());
    EXPECT_EQ(backend.error(), "Global shortcuts are not supported on this platform");
}

TEST(UnsupportedPlatform, TheDesktopGivesNoAccessibilitySwitch) {
    EXPECT_FALSE(ask_desktop_accessibility(std::chrono::milliseconds(200)).has_value());
}

TEST(UnsupportedPlatform, EveryNotificationFailsWithTheReason) {
    auto backend = make_system_notification_backend();
    int answers = 0;
    backend->show(Notification{"Saved", "To Inbox"}, [&](velnor::Result<NotificationId> shown) {
        ++answers;
        ASSERT_FALSE(shown.ok());
        EXPECT_EQ(shown.error(), "Notifications are not supported on this platform");
    });
    EXPECT_EQ(answers, 1);
}

TEST(UnsupportedPlatform, EveryLogonStartCallFailsWithTheReason) {
    auto backend = make_system_autostart_backend("com.velnor.desktop");
    const auto enabled = backend->is_enabled();
    ASSERT_FALSE(enabled.ok());
    EXPECT_EQ(enabled.error(), kLogon);
    const auto enable = backend->enable("/usr/bin/velnor", {"--autostart"});
    ASSERT_FALSE(enable.ok());
    EXPECT_EQ(enable.error(), kLogon);
    const auto disable = backend->disable();
    ASSERT_FALSE(disable.ok());
    EXPECT_EQ(disable.error(), kLogon);
}

}  // namespace
