#include "runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace velnor::shell {

Result<void> check_private_folder(const QString& folder, uid_t uid) {
    struct stat info {};
    const std::string shown = folder.toStdString();
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return Error{"runtime folder " + shown + ": " + std::strerror(errno)};
    if (S_ISLNK(info.st_mode)) return Error{"runtime folder " + shown + " is a link"};
    if (!S_ISDIR(info.st_mode)) return Error{"runtime folder " + shown + " is not a folder"};
    if (info.st_uid != uid)
        return Error{"runtime folder " + shown + " belongs to another user (uid " +
                     std::to_string(info.st_uid) + ")"};
    if ((info.st_mode & 077) != 0)
        return Error{"runtime folder " + shown + " is open to other users"};
    return {};
}

Result<QString> runtime_folder_for(const QString& xdg_runtime_dir, const QString& temp_folder,
                                   uid_t uid) {
    if (!xdg_runtime_dir.isEmpty()) {
        if (::access(QFile::encodeName(xdg_runtime_dir).constData(), W_OK | X_OK) != 0)
            return Error{"runtime folder " + xdg_runtime_dir.toStdString() +
                         " (XDG_RUNTIME_DIR) is not writable: " + std::strerror(errno)};
        return xdg_runtime_dir;
    }
    const QString folder = QDir(temp_folder).filePath(QString("velnor-%1").arg(uid));
    // mkdir never follows a link in the last component and fails on an existing entry,
    // which is then checked as it is.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return Error{"cannot create runtime folder " + folder.toStdString() + ": " +
                     std::strerror(errno)};
    if (auto ours = check_private_folder(folder, uid); !ours) return Error{ours.error()};
    return folder;
}

Result<QString> runtime_folder() {
    return runtime_folder_for(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(),
                              ::getuid());
}

}  // namespace velnor::shell
