#include "desktop_accessibility.h"

namespace velnor::shell {

// A platform without an accessibility bus of this kind gives no answer: the engine keeps its
// default.
std::optional<DesktopAccessibility> ask_desktop_accessibility(std::chrono::milliseconds) {
    return std::nullopt;
}

}  // namespace velnor::shell
