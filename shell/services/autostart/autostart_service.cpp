#include "autostart_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "app.h"

namespace velnor::shell {
namespace {

// Quoting of an Exec argument in a desktop entry: double quotes around anything with a
// reserved character, with ", `, $ and \ escaped; "%" doubled everywhere.
QString quote_exec_argument(const QString& arg) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needs = arg.isEmpty();
    for (QChar c : arg) needs = needs || reserved.contains(c);
    // A literal percent sign is written twice in Exec, quoted or not.
    if (!needs) return QString(arg).replace("%", "%%");
    QString out = "\"";
    for (QChar c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    return out.replace("%", "%%") + "\"";
}

}  // namespace

QString AutostartService::entry_path(const std::string& identifier) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart/" +
           QString::fromStdString(identifier) + ".desktop";
}

Result<QString> AutostartService::entry_text(const QString& program, const QStringList& arguments) {
    for (const QString& part : QStringList{program} + arguments)
        if (part.contains('\n') || part.contains('\r'))
            return Error{"cannot start " + part.toStdString() +
                         " at logon: its path holds a line break"};
    QStringList exec{quote_exec_argument(program)};
    for (const QString& a : arguments) exec << quote_exec_argument(a);
    // Exec is a string value too, whose own escaping doubles each backslash once more.
    const QString value = exec.join(' ').replace("\\", "\\\\");
    return QStringLiteral(
               "[Desktop Entry]\nType=Application\nName=Velnor\nComment=Velnor notes\n"
               "Exec=%1\nTerminal=false\nX-GNOME-Autostart-enabled=true\n")
        .arg(value);
}

AutostartService::AutostartService(QStringList launch_arguments)
    : launch_arguments_(std::move(launch_arguments)) {
    add_command("is_enabled", [](App& app, const ServiceCall&, CommandReply reply) {
        reply(QJsonValue(QFileInfo::exists(entry_path(app.context().configuration.identifier))));
    });
    add_command("enable", [this](App& app, const ServiceCall&, CommandReply reply) {
        const QString path = entry_path(app.context().configuration.identifier);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return reply(Error{"cannot create " + QFileInfo(path).absolutePath().toStdString()});
        auto text = entry_text(QCoreApplication::applicationFilePath(), launch_arguments_);
        if (!text) return reply(Error{text.error()});
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return reply(Error{"cannot write " + path.toStdString() + ": " +
                               file.errorString().toStdString()});
        file.write(text.value().toUtf8());
        if (!file.commit())
            return reply(Error{"cannot write " + path.toStdString() + ": " +
                               file.errorString().toStdString()});
        reply(QJsonValue());
    });
    add_command("disable", [](App& app, const ServiceCall&, CommandReply reply) {
        const QString path = entry_path(app.context().configuration.identifier);
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return reply(Error{"cannot remove " + path.toStdString()});
        reply(QJsonValue());
    });
}

std::unique_ptr<HostService> init_autostart_plugin(QStringList launch_arguments) {
    return std::make_unique<AutostartService>(std::move(launch_arguments));
}

}  // namespace velnor::shell
