#pragma once

#include <QUrl>

#include "result.h"

namespace velnor::shell {

// Hands an address to the system's default handler (browser, mail client, dialler).
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual Result<void> open_url(const QUrl& url) = 0;
};

// Only these schemes leave the program, the same set the link script sends.
[[nodiscard]] bool is_openable_url(const QUrl& url);

}  // namespace velnor::shell
