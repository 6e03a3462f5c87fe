#include "replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "services/fs/resolved_path.h"

namespace velnor::shell {
namespace {

Error system_reason(int error) { return Error{std::strerror(error)}; }

// A hidden name beside the target that no other writer picks. A long name is cut so that the
// temporary one still fits the file system's limit on a name (255 bytes).
std::string temporary_name(const QString& file_name) {
    const std::string suffix =
        "." + QString::number(QRandomGenerator::system()->generate64(), 36).toStdString() + ".tmp";
    std::string base = QFile::encodeName(file_name).toStdString();
    base.resize(std::min(base.size(), std::size_t{255} - 1 - suffix.size()));
    return "." + base + suffix;
}

Result<void> write_all(int fd, QByteArrayView bytes) {
    const char* at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t wrote = ::write(fd, at, static_cast<size_t>(left));
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return system_reason(errno);
        }
        // A write that takes nothing would loop for good; the disk has no room for more.
        if (wrote == 0) return system_reason(ENOSPC);
        at += wrote;
        left -= wrote;
    }
    return {};
}

}  // namespace

Result<void> replace_file(const QString& path, QByteArrayView bytes, Replace mode,
                          const ReplaceStepHook& after_step) {
    const auto step_done = [&after_step](ReplaceStep step) {
        if (after_step) after_step(step);
    };
    // Through a link the file it leads to is replaced, and the link stays.
    auto target = resolve_links(QFileInfo(path).absoluteFilePath());
    if (!target) return Error{target.error()};
    const QFileInfo target_info(target.value());
    const QByteArray folder = QFile::encodeName(target_info.absolutePath());
    const std::string name = QFile::encodeName(target_info.fileName()).toStdString();

    struct stat old {};
    const bool exists = ::stat(QFile::encodeName(target.value()).constData(), &old) == 0;
    if (!exists && errno != ENOENT) return system_reason(errno);
    if (exists && S_ISDIR(old.st_mode)) return Error{"Is a directory"};
    if (exists && !S_ISREG(old.st_mode)) return Error{"Not a regular file"};
    if (exists && mode == Replace::only_new) return system_reason(EEXIST);

    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return system_reason(errno);
    const auto close_dir = qScopeGuard([dir] { ::close(dir); });

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        temporary = temporary_name(target_info.fileName());
        // 0666 less the umask, as any new file of the user's.
        fd = ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return system_reason(errno);
    }
    if (fd < 0) return system_reason(EEXIST);
    bool renamed = false;
    const auto cleanup = qScopeGuard([&] {
        if (fd >= 0) ::close(fd);
        if (!renamed) ::unlinkat(dir, temporary.c_str(), 0);
    });
    step_done(ReplaceStep::created);

    // The replacement keeps the old file's permissions.
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) return system_reason(errno);
    if (auto wrote = write_all(fd, bytes); !wrote) return wrote;
    step_done(ReplaceStep::written);
    if (::fsync(fd) != 0) return system_reason(errno);
    step_done(ReplaceStep::synced);
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0) return system_reason(errno);
    step_done(ReplaceStep::closed);

    if (mode == Replace::only_new) {
        // Refuses a file that appeared meanwhile instead of replacing it.
        if (::renameat2(dir, temporary.c_str(), dir, name.c_str(), RENAME_NOREPLACE) != 0)
            return system_reason(errno);
    } else if (::renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) {
        return system_reason(errno);
    }
    renamed = true;
    step_done(ReplaceStep::renamed);
    // The name already holds the whole new file, which no answer could take back now; a folder
    // that cannot be synced (some file systems refuse) leaves only the rename less durable
    // against a power loss.
    (void)::fsync(dir);
    step_done(ReplaceStep::folder_synced);
    return {};
}

}  // namespace velnor::shell
