#include "autostart_xdg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "paths/base_directory_resolver.h"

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

Result<QString> XdgAutostart::entry_path() const {
    auto folder = autostart_folder();
    if (!folder) return Error{"cannot name the autostart folder: " + folder.error()};
    return folder.value() + "/" + QString::fromStdString(identifier_) + ".desktop";
}

Result<QString> XdgAutostart::entry_text(const QString& program, const QStringList& arguments) {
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

Result<bool> XdgAutostart::is_enabled() {
    auto path = entry_path();
    if (!path) return Error{path.error()};
    return QFileInfo::exists(path.value());
}

Result<void> XdgAutostart::enable(const QString& program, const QStringList& arguments) {
    auto path = entry_path();
    if (!path) return Error{path.error()};
    const QString folder = QFileInfo(path.value()).absolutePath();
    if (!QDir().mkpath(folder)) return Error{"cannot create " + folder.toStdString()};
    auto text = entry_text(program, arguments);
    if (!text) return Error{text.error()};
    QSaveFile file(path.value());
    if (!file.open(QIODevice::WriteOnly))
        return Error{"cannot write " + path->toStdString() + ": " +
                     file.errorString().toStdString()};
    file.write(text.value().toUtf8());
    if (!file.commit())
        return Error{"cannot write " + path->toStdString() + ": " +
                     file.errorString().toStdString()};
    return {};
}

Result<void> XdgAutostart::disable() {
    auto path = entry_path();
    if (!path) return Error{path.error()};
    if (QFileInfo::exists(path.value()) && !QFile::remove(path.value()))
        return Error{"cannot remove " + path->toStdString()};
    return {};
}

std::unique_ptr<AutostartBackend> make_system_autostart_backend(const std::string& identifier) {
    return std::make_unique<XdgAutostart>(identifier);
}

}  // namespace velnor::shell
