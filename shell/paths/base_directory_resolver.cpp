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

// An XDG base folder: the variable when it holds an absolute path, else its default below
// the home folder. Qt would take a relative value as it is, which then depends on the
// working folder, and would put the folder under "/" when HOME is unset.
Result<QString> xdg_home(const char* variable, const char* below_home) {
    const QString set = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(set)) return QDir::cleanPath(set);
    const QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(home)) return Error{kUnknownPath};
    return QDir::cleanPath(home + "/" + below_home);
}

Result<QString> config_home() { return xdg_home("XDG_CONFIG_HOME", ".config"); }
Result<QString> data_home() { return xdg_home("XDG_DATA_HOME", ".local/share"); }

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
            return xdg_home("XDG_CACHE_HOME", ".cache");
        case BaseDirectory::Config:
            return config_home();
        case BaseDirectory::Data:
        case BaseDirectory::LocalData:
            return data_home();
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
            return joined(config_home(), id);
        case BaseDirectory::AppLocalData:
        case BaseDirectory::AppCache:
            return joined(data_home(), id);
        case BaseDirectory::AppLog:
            return joined(joined(data_home(), id), "logs");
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

Result<QString> app_data_folder(const std::string& identifier) {
    return resolve_base_directory(BaseDirectory::AppConfig, identifier);
}

Result<QString> app_local_data_folder(const std::string& identifier) {
    return resolve_base_directory(BaseDirectory::AppLocalData, identifier);
}

Result<QString> autostart_folder() { return joined(config_home(), "autostart"); }

BaseDirectoryResolver system_base_directories(std::string identifier) {
    return [identifier = std::move(identifier)](BaseDirectory directory) {
        return resolve_base_directory(directory, identifier);
    };
}

}  // namespace velnor::shell
