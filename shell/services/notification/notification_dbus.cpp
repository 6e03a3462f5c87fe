#include "notification_dbus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>

#include "notification_text.h"

namespace velnor::shell {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kTimeoutMs = 10000;

bool no_server(const QDBusError& error) {
    return error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::Disconnected;
}

Error failure(const QDBusError& error) {
    if (no_server(error))
        return Error{std::string(kNoNotificationService) +
                     "nothing on the D-Bus session bus provides " + kService};
    return Error{"Failed to show notification: " + error.message().toStdString()};
}

// Runs `answered` on the UI thread with the reply to `call`.
template <typename Reply, typename Answered>
void call_server(QDBusConnection& bus, const QDBusMessage& call, Answered answered) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp,
                     [answered = std::move(answered)](QDBusPendingCallWatcher* finished) mutable {
                         finished->deleteLater();
                         answered(Reply(*finished));
                     });
}

void notify(QDBusConnection bus, const Notification& notification,
            const QStringList& server_capabilities, NotificationBackend::Shown shown) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
    // The desktop entry and the icon installed under hicolor both carry this name.
    const QString entry = QGuiApplication::desktopFileName();
    QVariantMap hints;
    if (!entry.isEmpty()) hints.insert("desktop-entry", entry);
    call << QCoreApplication::applicationName() << uint(0) << entry << notification.title
         << plain_notification_body(notification.body, server_capabilities) << QStringList()
         << hints << int(-1);
    call_server<QDBusPendingReply<uint>>(bus, call,
                                         [shown = std::move(shown)](QDBusPendingReply<uint> reply) {
                                             if (reply.isError())
                                                 return shown(failure(reply.error()));
                                             shown(NotificationId{reply.value()});
                                         });
}

}  // namespace

void DbusNotificationBackend::show(const Notification& notification, Shown shown) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return shown(
            Error{std::string(kNoNotificationService) + "cannot connect to the D-Bus session bus"});

    // Whether the server reads the body as markup is asked anew each time: the server may have
    // been replaced since the last notification.
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(kService, kPath, kService, "GetCapabilities");
    call_server<QDBusPendingReply<QStringList>>(
        bus, ask,
        [bus, notification, shown = std::move(shown)](QDBusPendingReply<QStringList> capabilities) {
            if (capabilities.isError() && no_server(capabilities.error()))
                return shown(failure(capabilities.error()));
            // A server that cannot say is taken as one without markup.
            notify(bus, notification, capabilities.isError() ? QStringList() : capabilities.value(),
                   shown);
        });
}

void DbusNotificationBackend::close(NotificationId id) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, "CloseNotification");
    call << uint(id);
    // Sent without waiting: the server answers an id it no longer shows with an error, and a
    // notification that is already gone needs nothing more.
    (void)bus.send(call);
}

std::unique_ptr<NotificationBackend> make_system_notification_backend() {
    return std::make_unique<DbusNotificationBackend>();
}

}  // namespace velnor::shell
