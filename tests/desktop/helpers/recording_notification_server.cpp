// A notification server for desktop tests: owns org.freedesktop.Notifications on the session bus,
// answers GetCapabilities with the capabilities it was given and writes each Notify and
// CloseNotification call to a file, one JSON object a line: its "member", and the id that Notify
// handed out or that CloseNotification was given.
//   recording_notification_server <log file> [capability ...]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

class RecordingServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    RecordingServer(QString log, QStringList capabilities)
        : log_(std::move(log)), capabilities_(std::move(capabilities)) {}

  public slots:
    QStringList GetCapabilities() { return capabilities_; }

    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expire_timeout) {
        QJsonObject hint_texts;
        for (auto it = hints.begin(); it != hints.end(); ++it)
            hint_texts.insert(it.key(), it.value().toString());
        const uint id = ++last_id_;
        record({{"member", "Notify"},
                {"id", static_cast<qint64>(id)},
                {"app_name", app_name},
                {"replaces_id", static_cast<qint64>(replaces_id)},
                {"app_icon", app_icon},
                {"summary", summary},
                {"body", body},
                {"actions", QJsonValue::fromVariant(actions)},
                {"hints", hint_texts},
                {"expire_timeout", expire_timeout}});
        return id;
    }

    void CloseNotification(uint id) {
        record({{"member", "CloseNotification"}, {"id", static_cast<qint64>(id)}});
    }

    QString GetServerInformation(QString& vendor, QString& version, QString& spec_version) {
        vendor = "Velnor tests";
        version = "1";
        spec_version = "1.2";
        return "recording_notification_server";
    }

  private:
    void record(const QJsonObject& call) {
        QFile file(log_);
        if (file.open(QIODevice::Append))
            file.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + "\n");
    }

    QString log_;
    QStringList capabilities_;
    uint last_id_ = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: recording_notification_server <log file> [capability ...]\n");
        return 2;
    }
    const QString log = args.takeFirst();
    RecordingServer server(log, args);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject("/org/freedesktop/Notifications", &server,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService("org.freedesktop.Notifications")) {
        std::fprintf(stderr, "cannot own org.freedesktop.Notifications: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "recording_notification_server.moc"
