#pragma once

#include <memory>

#include "url_opener.h"

namespace velnor::shell {

// The system opener (xdg-open through QDesktopServices). When VELNOR_TEST_OPENER_LOG
// names a file, addresses are appended to it instead, one a line, for desktop tests.
std::unique_ptr<UrlOpener> make_desktop_url_opener();

}  // namespace velnor::shell
