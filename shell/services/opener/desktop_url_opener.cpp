#include "desktop_url_opener.h"

#include <QDesktopServices>

namespace velnor::shell {
namespace {

class DesktopUrlOpener : public UrlOpener {
  public:
    Result<void> open_url(const QUrl& url) override {
        if (!QDesktopServices::openUrl(url))
            return Error{"Failed to open " + url.toString().toStdString()};
        return {};
    }
};

}  // namespace

std::unique_ptr<UrlOpener> make_desktop_url_opener() {
    return std::make_unique<DesktopUrlOpener>();
}

}  // namespace velnor::shell
