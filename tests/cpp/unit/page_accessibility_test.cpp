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
using velnor::shell::read_user_page_variable;
using velnor::shell::UserPageVariable;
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
constexpr PageAccessibilityEnvironment kUserOn{UserPageVariable::On, false};
constexpr PageAccessibilityEnvironment kUserOff{UserPageVariable::Off, false};
constexpr PageAccessibilityEnvironment kAlwaysOn{UserPageVariable::Unset, true};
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
        SwitchCase{"user variable desktop off", kUserOn, kOff, PageAccessibility::AsTheUserSet},
        SwitchCase{"user variable desktop on", kUserOn, kScreenReader,
                   PageAccessibility::AsTheUserSet},
        SwitchCase{"user variable and always on",
                   PageAccessibilityEnvironment{kUserOn.page_variable, true}, std::nullopt,
                   PageAccessibility::AsTheUserSet},
        // The engine would take the user's "off" for on: the program takes it out.
        SwitchCase{"user off desktop on", kUserOff, kScreenReader, PageAccessibility::TurnOff},
        SwitchCase{"user off desktop off", kUserOff, kOff, PageAccessibility::TurnOff},
        SwitchCase{"user off and always on",
                   PageAccessibilityEnvironment{kUserOff.page_variable, true}, kEnabled,
                   PageAccessibility::TurnOff},
        SwitchCase{"always on desktop off", kAlwaysOn, kOff, PageAccessibility::TurnOn},
        SwitchCase{"always on no answer", kAlwaysOn, std::nullopt, PageAccessibility::TurnOn}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.name); });

struct ReadingCase {
    const char* name;
    std::optional<const char*> value;  // absent: not in the environment
    UserPageVariable expected;
};

class UserPageVariableReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(UserPageVariableReading, OnlyZeroOrNothingMeansOff) {
    const auto& value = GetParam().value;
    EXPECT_EQ(read_user_page_variable(value ? std::optional<QByteArrayView>(*value) : std::nullopt),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, UserPageVariableReading,
    ::testing::Values(ReadingCase{"unset", std::nullopt, UserPageVariable::Unset},
                      ReadingCase{"zero", "0", UserPageVariable::Off},
                      ReadingCase{"empty", "", UserPageVariable::Off},
                      ReadingCase{"one", "1", UserPageVariable::On},
                      ReadingCase{"two zeros", "00", UserPageVariable::On},
                      ReadingCase{"word false", "false", UserPageVariable::On}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.name); });

constexpr char kVariable[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";
constexpr char kAlwaysOnVariable[] = "QT_LINUX_ACCESSIBILITY_ALWAYS_ON";

std::optional<QByteArray> variable(const char* name) {
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
    return qgetenv(name);
}

void set_variable(const char* name, std::optional<const char*> value) {
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

// The rows set nothing that would make the program ask the desktop: each has the user's
// variable or Qt's always-on one.
struct RunCase {
    const char* name;
    std::optional<const char*> users_value;
    bool always_on;
    std::optional<const char*> while_running;  // what the engine starts with
};

class PageAccessibilityVariable : public ::testing::TestWithParam<RunCase> {
  protected:
    void TearDown() override {
        qunsetenv(kVariable);
        qunsetenv(kAlwaysOnVariable);
    }
};

// A restart's successor inherits the environment: what the program turned on or took out is put
// back as the user had it once the engine has ended, so that the successor decides afresh.
TEST_P(PageAccessibilityVariable, IsSetForTheEngineAndGivenBackAsTheUserHadIt) {
    const RunCase& run = GetParam();
    set_variable(kVariable, run.users_value);
    set_variable(kAlwaysOnVariable, run.always_on ? std::optional("1") : std::nullopt);

    apply_page_accessibility();
    const auto expected_while_running =
        run.while_running ? std::optional<QByteArray>(*run.while_running) : std::nullopt;
    EXPECT_EQ(variable(kVariable), expected_while_running);

    withdraw_page_accessibility();
    const auto users_own =
        run.users_value ? std::optional<QByteArray>(*run.users_value) : std::nullopt;
    EXPECT_EQ(variable(kVariable), users_own);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PageAccessibilityVariable,
    ::testing::Values(RunCase{"always on turns it on", std::nullopt, true, "1"},
                      RunCase{"user one kept", "1", false, "1"},
                      RunCase{"user word kept", "yes", true, "yes"},
                      RunCase{"user zero taken out", "0", false, std::nullopt},
                      RunCase{"user empty taken out", "", false, std::nullopt},
                      RunCase{"user zero and always on", "0", true, std::nullopt}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.name); });

}  // namespace
