#include "page_accessibility.h"

#include <QByteArray>
#include <QtGlobal>

namespace velnor::shell {
namespace {

constexpr char kPageVariable[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";

// The accessibility bus answers in about a millisecond; a start must not wait longer than
// this where it is stopped or busy.
constexpr std::chrono::milliseconds kAnswerLimit{200};

bool turned_on_here = false;

}  // namespace

bool needs_desktop_switch(const PageAccessibilityEnvironment& environment) {
    return !environment.page_variable_set && !environment.qt_always_on;
}

PageAccessibility choose_page_accessibility(const PageAccessibilityEnvironment& environment,
                                            std::optional<DesktopAccessibility> desktop) {
    if (environment.page_variable_set) return PageAccessibility::AsTheUserSet;
    if (environment.qt_always_on) return PageAccessibility::TurnOn;
    if (desktop && (desktop->is_enabled || desktop->screen_reader_enabled))
        return PageAccessibility::TurnOn;
    return PageAccessibility::LeaveOff;
}

void apply_page_accessibility() {
    const PageAccessibilityEnvironment environment{
        qEnvironmentVariableIsSet(kPageVariable),
        qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")};
    std::optional<DesktopAccessibility> desktop;
    if (needs_desktop_switch(environment)) desktop = ask_desktop_accessibility(kAnswerLimit);
    if (choose_page_accessibility(environment, desktop) == PageAccessibility::TurnOn) {
        qputenv(kPageVariable, QByteArrayLiteral("1"));
        turned_on_here = true;
    }
}

void withdraw_page_accessibility() {
    if (turned_on_here) qunsetenv(kPageVariable);
    turned_on_here = false;
}

}  // namespace velnor::shell
