#include "accessibility/page_accessibility.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>
#include <optional>

#include "case_name.h"

using velnor::shell::apply_page_accessibility;
using velnor::shell::choose_page_accessibility;
using velnor::shell::DesktopAccessibility;
using velnor::shell::needs_desktop_switch;
using velnor::shell::PageAccessibility;
using velnor::shell::PageAccessibilityEnvironment;
using velnor::shell::withdraw_page_accessibility;

namespace {

struct SwitchCase {
    const char* name;
    PageAccessibilityEnvironment environment;
    std::optional<DesktopAccessibility> desktop;  // absent: the desktop gave no answer
    PageAccessibility expected;
};

class PageAccessibilityChoice : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(PageAccessibilityChoice, FollowsTheDesktopUnlessTheUserDecided) {
    EXPECT_EQ(choose_page_accessibility(GetParam().environment, GetParam().desktop),
              GetParam().expected);
}

TEST_P(PageAccessibilityChoice, AsksTheDesktopOnlyWhereItsAnswerCounts) {
    const PageAccessibilityEnvironment& environment = GetParam().environment;
    if (needs_desktop_switch(environment)) return;
    for (const auto& desktop :
         {std::optional<DesktopAccessibility>(), std::optional(DesktopAccessibility{false, false}),
          std::optional(DesktopAccessibility{true, true})})
        EXPECT_EQ(choose_page_accessibility(environment, desktop), GetParam().expected);
}

TEST(PageAccessibilityQuestion, IsAskedWhereNeitherVariableIsSet) {
    EXPECT_TRUE(needs_desktop_switch(PageAccessibilityEnvironment{}));
}

constexpr PageAccessibilityEnvironment kNothingSet{};
constexpr PageAccessibilityEnvironment kPageVariable{true, false};
constexpr PageAccessibilityEnvironment kAlwaysOn{false, true};
constexpr DesktopAccessibility kOff{false, false};
constexpr DesktopAccessibility kEnabled{true, false};
constexpr DesktopAccessibility kScreenReader{false, true};

INSTANTIATE_TEST_SUITE_P(
    Switches, PageAccessibilityChoice,
    ::testing::Values(
        SwitchCase{"desktop off", kNothingSet, kOff, PageAccessibility::LeaveOff},
        SwitchCase{"desktop enabled", kNothingSet, kEnabled, PageAccessibility::TurnOn},
        SwitchCase{"screen reader", kNothingSet, kScreenReader, PageAccessibility::TurnOn},
        SwitchCase{"both on", kNothingSet, DesktopAccessibility{true, true},
                   PageAccessibility::TurnOn},
        SwitchCase{"no answer", kNothingSet, std::nullopt, PageAccessibility::LeaveOff},
        // The user's own variable, to any value (the engine reads only whether it is set).
        SwitchCase{"user variable desktop off", kPageVariable, kOff,
                   PageAccessibility::AsTheUserSet},
        SwitchCase{"user variable desktop on", kPageVariable, kScreenReader,
                   PageAccessibility::AsTheUserSet},
        SwitchCase{"user variable and always on", PageAccessibilityEnvironment{true, true},
                   std::nullopt, PageAccessibility::AsTheUserSet},
        SwitchCase{"always on desktop off", kAlwaysOn, kOff, PageAccessibility::TurnOn},
        SwitchCase{"always on no answer", kAlwaysOn, std::nullopt, PageAccessibility::TurnOn}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.name); });

// A restart's successor inherits the environment: what the program turned on goes with the
// engine's end, so that the successor asks the desktop again; the user's own variable stays.
TEST(PageAccessibilityVariable, WhatTheProgramTurnedOnIsWithdrawnAndTheUsersOwnKept) {
    constexpr char kVariable[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";
    qunsetenv(kVariable);
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    apply_page_accessibility();
    EXPECT_EQ(qgetenv(kVariable), "1");
    withdraw_page_accessibility();
    EXPECT_FALSE(qEnvironmentVariableIsSet(kVariable));

    qputenv(kVariable, "0");
    apply_page_accessibility();
    withdraw_page_accessibility();
    EXPECT_EQ(qgetenv(kVariable), "0");
    qunsetenv(kVariable);
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
}

}  // namespace
