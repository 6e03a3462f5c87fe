#include "notification_text.h"

namespace velnor::shell {

QString plain_notification_body(const QString& body, const QStringList& server_capabilities) {
    if (!server_capabilities.contains(QStringLiteral("body-markup"))) return body;
    QString escaped = body;
    // The ampersand first, so that the entities put in after it stay as they are.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return escaped;
}

}  // namespace velnor::shell
