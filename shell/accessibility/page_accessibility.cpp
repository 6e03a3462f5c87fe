#include "page_accessibility.h"

#include <QByteArray>
#include <QtGlobal>

namespace velnor::shell {
namespace {

constexpr char kPageVariable[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";

// The accessibility bus answers in about a millisecond; a start must not wait longer than
// this where it is stopped or busy.
constexpr std::chrono::milliseconds kAnswerLimit{200};

// What this run changed, to be given back before a successor starts.
bool turned_on_here = false;
std::optional<QByteArray> users_off_taken_out;  // the user's own "0" or empty value

std::optional<QByteArray> page_variable() {
    if (!qEnvironmentVariableIsSet(kPageVariable)) return std::nullopt;
    return qgetenv(kPageVariable);
}

}  // namespace

UserPageVariable read_user_page_variable(std::optional<QByteArrayView> value) {
    if (!value) return UserPageVariable::Unset;
    if (value->isEmpty() || *value == "0") return UserPageVariable::Off;
    return UserPageVariable::On;
}

bool needs_desktop_switch(const PageAccessibilityEnvironment& environment) {
    return environment.page_variable == UserPageVariable::Unset && !environment.qt_always_on;
}

PageAccessibility choose_page_accessibility(const PageAccessibilityEnvironment& environment,
                                            std::optional<DesktopAccessibility> desktop) {
    if (environment.page_variable == UserPageVariable::On) return PageAccessibility::AsTheUserSet;
    if (environment.page_variable == UserPageVariable::Off) return PageAccessibility::TurnOff;
    if (environment.qt_always_on) return PageAccessibility::TurnOn;
    if (desktop && (desktop->is_enabled || desktop->screen_reader_enabled))
        return PageAccessibility::TurnOn;
    return PageAccessibility::LeaveOff;
}

void apply_page_accessibility() {
    const std::optional<QByteArray> users_value = page_variable();
    const PageAccessibilityEnvironment environment{
        read_user_page_variable(users_value),
        qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")};
    std::optional<DesktopAccessibility> desktop;
    if (needs_desktop_switch(environment)) desktop = ask_desktop_accessibility(kAnswerLimit);
    switch (choose_page_accessibility(environment, desktop)) {
        case PageAccessibility::TurnOn:
            qputenv(kPageVariable, QByteArrayLiteral("1"));
            turned_on_here = true;
            break;
        case PageAccessibility::TurnOff:
            qunsetenv(kPageVariable);
            users_off_taken_out = users_value;
            break;
        case PageAccessibility::AsTheUserSet:
        case PageAccessibility::LeaveOff:
            break;
    }
}

void withdraw_page_accessibility() {
    if (turned_on_here) qunsetenv(kPageVariable);
    if (users_off_taken_out) qputenv(kPageVariable, *users_off_taken_out);
    turned_on_here = false;
    users_off_taken_out.reset();
}

}  // namespace velnor::shell
