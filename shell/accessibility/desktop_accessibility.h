#pragma once

#include <chrono>
#include <optional>

namespace velnor::shell {

// The desktop's accessibility switch as its accessibility bus reports it (the properties of
// `org.a11y.Status`): on when either is set.
struct DesktopAccessibility {
    bool is_enabled = false;
    bool screen_reader_enabled = false;
};

// Asks the session bus's accessibility bus for its switch, waiting at most `limit`; nothing
// where there is no session bus, no accessibility bus on it, or no answer in time. One
// definition per platform (desktop_accessibility_*.cpp).
[[nodiscard]] std::optional<DesktopAccessibility> ask_desktop_accessibility(
    std::chrono::milliseconds limit);

}  // namespace velnor::shell
