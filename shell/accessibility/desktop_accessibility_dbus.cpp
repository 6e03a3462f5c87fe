#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include "page_accessibility.h"

namespace velnor::shell {

std::optional<DesktopAccessibility> ask_desktop_accessibility(std::chrono::milliseconds limit) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    ask << QStringLiteral("org.a11y.Status");
    // Only a running accessibility bus is asked, as Qt's own bridge does: one that the question
    // started would cost every start without a screen reader, and Qt would not join it.
    ask.setAutoStartService(false);
    const QDBusMessage reply = bus.call(ask, QDBus::Block, static_cast<int>(limit.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const auto properties = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    return DesktopAccessibility{properties.value(QStringLiteral("IsEnabled")).toBool(),
                                properties.value(QStringLiteral("ScreenReaderEnabled")).toBool()};
}

}  // namespace velnor::shell
