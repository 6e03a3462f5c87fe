#pragma once

#include <QString>
#include <QStringList>

namespace velnor::shell {

// The body as a notification server with these capabilities shows it as plain text: one that
// reads the body as markup ("body-markup") gets "&", "<" and ">" escaped.
[[nodiscard]] QString plain_notification_body(const QString& body,
                                              const QStringList& server_capabilities);

}  // namespace velnor::shell
