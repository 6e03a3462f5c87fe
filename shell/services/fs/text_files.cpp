#include "text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>

#include "files/bounded_read.h"
#include "files/replace_file.h"

namespace velnor::shell {
namespace {

Error open_failure(const QString& shown_path, const QString& reason) {
    return Error{"failed to open file at path: " + shown_path.toStdString() +
                 " with error: " + reason.toStdString()};
}

Error read_failure(const QString& shown_path, const QString& reason) {
    return Error{"failed to read file at path: " + shown_path.toStdString() +
                 " with error: " + reason.toStdString()};
}

Error too_large(const QString& shown_path) {
    return read_failure(shown_path, "File is larger than 256 MiB");
}

Error write_failure(const QString& shown_path, const QString& reason) {
    return Error{"failed to write file at path: " + shown_path.toStdString() +
                 " with error: " + reason.toStdString()};
}

// Appends in place; a failure cuts the file back to its old length, so it keeps its old
// bytes exactly.
Result<void> append_to_file(const QString& path, const QByteArray& bytes,
                            const QString& shown_path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return open_failure(shown_path, QString::fromLocal8Bit(std::strerror(errno)));
    const auto close_fd = qScopeGuard([fd] { ::close(fd); });
    struct stat before {};
    if (::fstat(fd, &before) != 0)
        return open_failure(shown_path, QString::fromLocal8Bit(std::strerror(errno)));
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    int error = 0;
    while (left > 0 && error == 0) {
        const ssize_t wrote = ::write(fd, at, static_cast<size_t>(left));
        if (wrote > 0) {
            at += wrote;
            left -= wrote;
        } else if (wrote == 0) {
            error = ENOSPC;
        } else if (errno != EINTR) {
            error = errno;
        }
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (error == 0) return {};
    // What reached the file of this append goes again; the result of the cut cannot change
    // the answer.
    (void)::ftruncate(fd, before.st_size);
    return write_failure(shown_path, QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace

Result<QByteArray> read_whole_file(const QString& path, const QString& shown_path) {
    BoundedRead read = read_regular_file(path, kMaxReadBytes);
    if (read.bytes) return std::move(*read.bytes);
    switch (read.fault) {
        case ReadFault::cannot_open:
            return open_failure(shown_path, read.reason);
        case ReadFault::too_large:
            return too_large(shown_path);
        case ReadFault::cannot_read:
            return read_failure(shown_path, read.reason);
    }
    return read_failure(shown_path, read.reason);
}

Result<void> write_whole_file(const QString& path, const QByteArray& bytes,
                              const WriteOptions& options, const QString& shown_path) {
    const QFileInfo info(path);
    if (info.isDir()) return open_failure(shown_path, "Is a directory");
    // Appending to a FIFO would wait for a reader for good; replacing a device or socket
    // with a file is no write the caller meant.
    if (info.exists() && !info.isFile()) return open_failure(shown_path, "Not a regular file");
    if (options.create_new && info.exists()) return open_failure(shown_path, "File exists");
    if (!options.create && !options.create_new && !info.exists())
        return open_failure(shown_path, "No such file or directory");

    if (options.append) return append_to_file(path, bytes, shown_path);
    const Replace mode = options.create_new ? Replace::only_new : Replace::existing_or_new;
    if (auto replaced = replace_file(path, bytes, mode); !replaced)
        return write_failure(shown_path, QString::fromStdString(replaced.error()));
    return {};
}

}  // namespace velnor::shell
