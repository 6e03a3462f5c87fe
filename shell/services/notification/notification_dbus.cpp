#include "notification_dbus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>

namespace velnor::shell {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr int kTimeoutMs = 10000;

Error failure(const QDBusError& error) {
    switch (error.type()) {
        case QDBusError::ServiceUnknown:
        case QDBusError::Disconnected:
            return Error{std::string(kNoNotificationService) +
                         "nothing on the D-Bus session bus provides " + kService};
        default:
            return Error{"Failed to show notification: " + error.message().toStdString()};
    }
}

}  // namespace

void DbusNotificationBackend::show(const Notification& notification, Done done) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return done(
            Error{std::string(kNoNotificationService) + "cannot connect to the D-Bus session bus"});

    QDBusMessage call = QDBusMessage::createMethodCall(kService, "/org/freedesktop/Notifications",
                                                       kService, "Notify");
    QVariantMap hints;
    if (const QString entry = QGuiApplication::desktopFileName(); !entry.isEmpty())
        hints.insert("desktop-entry", entry);
    call << QCoreApplication::applicationName() << uint(0) << QString() << notification.title
         << notification.body << QStringList() << hints << int(-1);

    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<uint> reply = *finished;
                         if (reply.isError()) return done(failure(reply.error()));
                         done({});
                     });
}

std::unique_ptr<NotificationBackend> make_system_notification_backend() {
    return std::make_unique<DbusNotificationBackend>();
}

}  // namespace velnor::shell
