#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QVariantMap>
#include <QtGlobal>

#include "desktop_accessibility.h"

namespace velnor::shell {
namespace {

// Where no session bus is named, libdbus looks for the user's bus in the runtime folder and then
// starts one of its own for the X display (dbus-launch), which outlives the question and costs
// the start more than the question itself. Without the user's bus there is no desktop to ask.
bool session_bus_named() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

}  // namespace

std::optional<DesktopAccessibility> ask_desktop_accessibility(std::chrono::milliseconds limit) {
    if (!session_bus_named()) return std::nullopt;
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
