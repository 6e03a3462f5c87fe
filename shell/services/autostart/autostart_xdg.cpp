#include "autostart_xdg.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/bounded_read.h"
#include "files/replace_file.h"
#include "paths/base_directory_resolver.h"

namespace velnor::shell {
namespace {

// The entry the program writes is a few hundred bytes.
constexpr qint64 kMaxEntryBytes = 64 * 1024;

Error write_failure(const QString& path, const std::string& reason) {
    return Error{"cannot write " + path.toStdString() + ": " + reason};
}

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
    // An entry that cannot be read (a FIFO, a device, a huge file) or holds nothing starts
    // nothing at logon, so the switch shows it off; switching on writes a whole entry.
    const BoundedRead entry = read_regular_file(path.value(), kMaxEntryBytes);
    return entry.bytes && !entry.bytes->trimmed().isEmpty();
}

Result<void> XdgAutostart::enable(const QString& program, const QStringList& arguments) {
    auto path = entry_path();
    if (!path) return Error{path.error()};
    auto text = entry_text(program, arguments);
    if (!text) return Error{text.error()};
    std::error_code error;
    std::filesystem::create_directories(
        QFile::encodeName(QFileInfo(path.value()).absolutePath()).toStdString(), error);
    if (error) return write_failure(path.value(), error.message());
    if (auto written = replace_file(path.value(), text.value().toUtf8()); !written)
        return write_failure(path.value(), written.error());
    return {};
}

Result<void> XdgAutostart::disable() {
    auto path = entry_path();
    if (!path) return Error{path.error()};
    if (::unlink(QFile::encodeName(path.value()).constData()) != 0 && errno != ENOENT)
        return Error{"cannot remove " + path->toStdString() + ": " + std::strerror(errno)};
    return {};
}

std::unique_ptr<AutostartBackend> make_system_autostart_backend(const std::string& identifier) {
    return std::make_unique<XdgAutostart>(identifier);
}

}  // namespace velnor::shell
