#include "desktop_shortcut_portal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

namespace velnor::shell {
namespace {

constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
// A portal that neither answers nor fails leaves the shortcut off rather than pending forever.
constexpr int kResponseTimeoutMs = 30000;

// What a bus answers when nothing there implements the portal's interface.
bool means_no_portal(const QString& error_name) {
    static const QStringList names = {QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                                      QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                      QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                                      QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                      QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner")};
    return names.contains(error_name);
}

}  // namespace

// One entry of the portal's shortcut lists, a(sa{sv}): an id and its properties.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcuts = QList<PortalShortcut>;

}  // namespace velnor::shell

Q_DECLARE_METATYPE(velnor::shell::PortalShortcut)

namespace velnor::shell {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// Waits for the Response of one portal request, on the path its handle token names.
class PortalRequest : public QObject {
    Q_OBJECT
  public:
    using Done = std::function<void(uint, const QVariantMap&)>;
    PortalRequest(QDBusConnection bus, QString path, Done done, QObject* parent)
        : QObject(parent), bus_(std::move(bus)), path_(std::move(path)), done_(std::move(done)) {
        // QDBusConnection takes its receivers by slot signature only.
        bus_.connect(kService, path_, kRequestInterface, QStringLiteral("Response"), this,
                     SLOT(on_response(uint, QVariantMap)));
        QTimer::singleShot(kResponseTimeoutMs, this, [this] {
            finish(2, {{QStringLiteral("velnor_timeout"), true}});
        });
    }
    // A call that failed before any Response: nothing more comes for it.
    void drop() {
        bus_.disconnect(kService, path_, kRequestInterface, QStringLiteral("Response"), this,
                        SLOT(on_response(uint, QVariantMap)));
        deleteLater();
    }

  private slots:
    void on_response(uint code, const QVariantMap& results) { finish(code, results); }

  private:
    void finish(uint code, const QVariantMap& results) {
        if (!done_) return;
        const Done done = std::exchange(done_, nullptr);
        drop();
        done(code, results);
    }

    QDBusConnection bus_;
    QString path_;
    Done done_;
};

DesktopShortcutPortal::DesktopShortcutPortal(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcuts>();
    // A slot's argument types are looked up by name as it connects, and Qt registers the object
    // path's type only once something has used it: without this the signals never connect.
    qRegisterMetaType<QDBusObjectPath>();
    bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                 SLOT(on_activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("Deactivated"), this,
                 SLOT(on_deactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

QVariant DesktopShortcutPortal::shortcuts_argument(const QString& preferred_trigger) const {
    const PortalShortcuts shortcuts{
        {QString::fromLatin1(kShortcutId),
         {{QStringLiteral("description"), QString::fromLatin1(kDescription)},
          {QStringLiteral("preferred_trigger"), preferred_trigger}}}};
    return QVariant::fromValue(shortcuts);
}

void DesktopShortcutPortal::request(const QString& method, QVariantList arguments,
                                    QVariantMap options, Response done,
                                    std::function<void(const QDBusMessage&)> failed) {
    const QString token = QStringLiteral("velnor%1").arg(++requests_);
    // The request's object path is known before the call, so its Response cannot be missed.
    QString sender = bus_.baseService().mid(1);
    sender.replace('.', '_');
    auto* pending_request = new PortalRequest(
        bus_, QStringLiteral("%1/request/%2/%3").arg(kPath, sender, token), std::move(done), this);
    options.insert(QStringLiteral("handle_token"), token);
    arguments << options;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, pending_request, failed = std::move(failed)] {
                watcher->deleteLater();
                if (!watcher->isError()) return;
                pending_request->drop();
                failed(watcher->reply());
            });
}

void DesktopShortcutPortal::bind(const QString& preferred_trigger, Answer answer) {
    if (!bus_.isConnected())
        return answer({PortalAnswer::Outcome::NoPortal, "there is no session bus"});
    if (!session_.isEmpty()) return bind_in_session(preferred_trigger, std::move(answer));
    const auto refused = [answer](const QDBusMessage& error) {
        const bool missing = means_no_portal(error.errorName());
        answer({missing ? PortalAnswer::Outcome::NoPortal : PortalAnswer::Outcome::Refused,
                (error.errorName() + ": " + error.errorMessage()).toStdString()});
    };
    // The desktop's portal of this generation (KDE's 5.27) binds the shortcuts given here and
    // not those of BindShortcuts; the others bind those of BindShortcuts: both carry it.
    request(
        QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), QString::fromLatin1(kSessionToken)},
         {QStringLiteral("shortcuts"), shortcuts_argument(preferred_trigger)}},
        [this, preferred_trigger, answer](uint code, const QVariantMap& results) {
            const QString session = results.value(QStringLiteral("session_handle")).toString();
            if (code != 0 || session.isEmpty())
                return answer({PortalAnswer::Outcome::Refused,
                               "the desktop did not open a shortcut session"});
            session_ = session;
            bind_in_session(preferred_trigger, answer);
        },
        refused);
}

void DesktopShortcutPortal::bind_in_session(const QString& preferred_trigger, Answer answer) {
    request(
        QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(session_)), shortcuts_argument(preferred_trigger),
         QString()},
        {},
        [answer](uint code, const QVariantMap& results) {
            if (code != 0)
                return answer({PortalAnswer::Outcome::Refused,
                               results.contains(QStringLiteral("velnor_timeout"))
                                   ? "the desktop did not answer"
                                   : "the desktop did not bind the shortcut"});
            const auto shortcuts =
                qdbus_cast<PortalShortcuts>(results.value(QStringLiteral("shortcuts")));
            for (const PortalShortcut& shortcut : shortcuts)
                if (shortcut.id == QLatin1String(kShortcutId))
                    return answer({PortalAnswer::Outcome::Bound,
                                   shortcut.properties.value(QStringLiteral("trigger_description"))
                                       .toString()
                                       .toStdString()});
            answer({PortalAnswer::Outcome::Refused, "the desktop did not bind the shortcut"});
        },
        [answer](const QDBusMessage& error) {
            answer({PortalAnswer::Outcome::Refused,
                    (error.errorName() + ": " + error.errorMessage()).toStdString()});
        });
}

void DesktopShortcutPortal::report(const QString& session, const QString& id, ShortcutState state,
                                   const QVariantMap& options) {
    if (session != session_ || id != QLatin1String(kShortcutId) || !listener_) return;
    listener_(state, options.value(QStringLiteral("activation_token")).toString());
}

void DesktopShortcutPortal::on_activated(const QDBusObjectPath& session, const QString& id,
                                         qulonglong, const QVariantMap& options) {
    report(session.path(), id, ShortcutState::Pressed, options);
}

void DesktopShortcutPortal::on_deactivated(const QDBusObjectPath& session, const QString& id,
                                           qulonglong, const QVariantMap& options) {
    report(session.path(), id, ShortcutState::Released, options);
}

}  // namespace velnor::shell

#include "desktop_shortcut_portal.moc"
