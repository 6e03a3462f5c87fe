#include "base_directory_resolver.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velnor::shell {
namespace {

Result<QString> standard_location(QStandardPaths::StandardLocation location) {
    const QString folder = QStandardPaths::writableLocation(location);
    if (folder.isEmpty()) return Error{kUnknownPath};
    return QDir::cleanPath(folder);
}

Result<QString> joined(Result<QString> folder, const QString& name) {
    if (!folder) return folder;
    return QDir::cleanPath(folder.value() + "/" + name);
}

// QCoreApplication::applicationDirPath needs an application object; the kernel's link
// to the running executable does not.
Result<QString> executable_folder() {
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (exe.isEmpty()) return Error{kUnknownPath};
    return QFileInfo(exe).absolutePath();
}

// Qt answers an empty text when TMPDIR names a folder that does not exist.
Result<QString> temp_folder() {
    const QString folder = QDir::tempPath();
    if (folder.isEmpty()) return Error{kUnknownPath};
    return folder;
}

}  // namespace

Result<QString> resolve_base_directory(BaseDirectory directory, const std::string& identifier) {
    using SP = QStandardPaths;
    const QString id = QString::fromStdString(identifier);
    switch (directory) {
        case BaseDirectory::Audio:
            return standard_location(SP::MusicLocation);
        case BaseDirectory::Cache:
            return standard_location(SP::GenericCacheLocation);
        case BaseDirectory::Config:
            return standard_location(SP::GenericConfigLocation);
        case BaseDirectory::Data:
        case BaseDirectory::LocalData:
            return standard_location(SP::GenericDataLocation);
        case BaseDirectory::Document:
            return standard_location(SP::DocumentsLocation);
        case BaseDirectory::Download:
            return standard_location(SP::DownloadLocation);
        case BaseDirectory::Picture:
            return standard_location(SP::PicturesLocation);
        case BaseDirectory::Public:
            return standard_location(SP::PublicShareLocation);
        case BaseDirectory::Video:
            return standard_location(SP::MoviesLocation);
        case BaseDirectory::Resource:
            return executable_folder();
        case BaseDirectory::Temp:
            return temp_folder();
        case BaseDirectory::AppConfig:
        case BaseDirectory::AppData:
            return joined(standard_location(SP::GenericConfigLocation), id);
        case BaseDirectory::AppLocalData:
        case BaseDirectory::AppCache:
            return joined(standard_location(SP::GenericDataLocation), id);
        case BaseDirectory::AppLog:
            return joined(joined(standard_location(SP::GenericDataLocation), id), "logs");
        case BaseDirectory::Desktop:
            return standard_location(SP::DesktopLocation);
        case BaseDirectory::Home:
            return standard_location(SP::HomeLocation);
        case BaseDirectory::Template:
            return standard_location(SP::TemplatesLocation);
        case BaseDirectory::Executable:
        case BaseDirectory::Font:
        case BaseDirectory::Runtime:
            break;
    }
    return Error{kUnknownPath};
}

BaseDirectoryResolver system_base_directories(std::string identifier) {
    return [identifier = std::move(identifier)](BaseDirectory directory) {
        return resolve_base_directory(directory, identifier);
    };
}

}  // namespace velnor::shell
