#include "url_opener.h"

namespace velnor::shell {

bool is_openable_url(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme();
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

}  // namespace velnor::shell
