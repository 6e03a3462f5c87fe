#pragma once

#include <memory>

#include "url_opener.h"

namespace velnor::shell {

// The system opener (xdg-open through QDesktopServices).
std::unique_ptr<UrlOpener> make_desktop_url_opener();

}  // namespace velnor::shell
