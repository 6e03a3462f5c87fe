/*
 * Puts a new program file in place of the old one through a temporary file in the same folder.
 * `begin` clears leftovers and opens the file, `write` appends to it, `read_all` lends its
 * contents to a checker, and `commit` renames it over the target. The descriptor and the temporary
 * name belong to the object, and its destructor gives up whichever are left. Nothing here checks a
 * signature, so the caller must do that before `commit`.
 */
#include "package_install.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <string>

namespace velnor::shell {
namespace {

// Reads `errno`, so it must be called before anything else can overwrite the failed call's value.
std::string system_error(const std::string& doing) { return doing + ": " + std::strerror(errno); }

void remove_stale_temps(const QString& folder, const QString& prefix) {
    // The names begin with a dot, so `QDir::Hidden` is needed to list them. This must run before
    // the new file is created, or it would delete that one too.
    const QStringList stale =
        QDir(folder).entryList({prefix + "*"}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : stale) ::unlink(QFile::encodeName(folder + "/" + name).constData());
}

// These errors mean the folder itself refuses the file and get a plain message; others, such as a
// full disk, are reported with the system's text.
bool folder_refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

QString package_temp_prefix(const QString& target) {
    // For a target named "app" this gives ".app.update-", and `begin` adds six random characters
    // to it.
    return "." + QFileInfo(target).fileName() + ".update-";
}

Result<std::unique_ptr<PackageInstall>> PackageInstall::begin(const QString& target) {
    struct stat info {};
    if (::stat(QFile::encodeName(target).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return Error{"The update cannot be installed: the program file " + target.toStdString() +
                     " was not found."};
    // The temporary file must share the target's folder, because `rename` cannot cross file
    // systems.
    const QString folder = QFileInfo(target).absolutePath();
    const QString prefix = package_temp_prefix(target);
    remove_stale_temps(folder, prefix);

    QByteArray pattern = QFile::encodeName(folder + "/" + prefix + "XXXXXX");
    // `mkostemp` writes the chosen name back into `pattern`, which is why the constructor below
    // receives `pattern` as the path.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        if (folder_refused(errno))
            return Error{"The update cannot be installed: the folder " + folder.toStdString() +
                         " is not writable."};
        return Error{system_error("The update cannot be installed: creating a file in " +
                                  folder.toStdString() + " failed")};
    }
    return std::unique_ptr<PackageInstall>(
        new PackageInstall(target, QFile::decodeName(pattern), fd));
}

PackageInstall::~PackageInstall() {
    if (fd_ >= 0) ::close(fd_);
    // After a commit the temporary name no longer exists, so only the descriptor is left to close.
    if (!committed_) ::unlink(QFile::encodeName(temp_path_).constData());
}

Result<void> PackageInstall::write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        // One call may take only part of the data: if 100 of 256 bytes are written, the loop goes
        // on with the remaining 156. `size_` grows by what was really written.
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return Error{system_error("Writing the update failed")};
        }
        bytes = bytes.subspan(size_t(written));
        size_ += uint64_t(written);
    }
    return {};
}

Result<void> PackageInstall::read_all(
    const std::function<Result<void>(std::span<const uint8_t>)>& use) const {
    // `mmap` rejects a length of zero, so an empty file is passed on as an empty span.
    if (size_ == 0) return use({});
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (mapped == MAP_FAILED) return Error{system_error("Reading the update back failed")};
    // The span points into the mapping and is valid only during this call; `use` must not keep it.
    Result<void> result = use({static_cast<const uint8_t*>(mapped), size_t(size_)});
    ::munmap(mapped, size_);
    return result;
}

Result<void> PackageInstall::commit() {
    const QByteArray target = QFile::encodeName(target_);
    struct stat info {};
    if (::stat(target.constData(), &info) != 0)
        return Error{
            system_error("The update cannot be installed: reading " + target_.toStdString())};
    // `mkostemp` creates the file for its owner alone, so without this the program would lose its
    // execute bits. The mask drops the file type: 0100755 becomes 0755.
    if (::fchmod(fd_, info.st_mode & 07777) != 0)
        return Error{system_error("The update cannot be installed: setting its mode failed")};
    // The contents must reach the disk before the rename, or a crash could leave the program's
    // name on an incomplete file.
    if (::fsync(fd_) != 0)
        return Error{system_error("The update cannot be installed: fsync failed")};
    if (::rename(QFile::encodeName(temp_path_).constData(), target.constData()) != 0)
        return Error{system_error("The update cannot be installed: replacing the program failed")};
    // Set right after the rename, so the destructor no longer tries to remove the temporary name.
    committed_ = true;
    // The rename itself is durable only once the folder is synced.
    const int folder = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failures here are not reported, since the program file has already been replaced.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

}  // namespace velnor::shell
