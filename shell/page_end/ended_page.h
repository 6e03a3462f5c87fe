#pragma once

#include <QString>
#include <QUrl>

namespace velnor::shell {

// The plain page that a window shows in place of a page whose process kept ending. It is made
// here, not by the front end that kept failing: static text under the program's content policy,
// no script, and a "Try again" link back to `retry_url`, the page that ended.
[[nodiscard]] QString ended_page_html(const QUrl& retry_url);

}  // namespace velnor::shell
