#include "text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>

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

}  // namespace

Result<QByteArray> read_whole_file(const QString& path, const QString& shown_path) {
    // Opened without blocking, so a FIFO with no writer cannot hold the worker; what it is
    // is then asked of the open descriptor, not of the name.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return open_failure(shown_path, QString::fromLocal8Bit(std::strerror(errno)));
    const auto close_fd = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return open_failure(shown_path, QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISDIR(info.st_mode)) return open_failure(shown_path, "Is a directory");
    if (!S_ISREG(info.st_mode)) return open_failure(shown_path, "Not a regular file");
    if (info.st_size > kMaxReadBytes) return too_large(shown_path);

    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return read_failure(shown_path, QString::fromLocal8Bit(std::strerror(errno)));
        }
        // The file may grow while it is read.
        if (bytes.size() + got > kMaxReadBytes) return too_large(shown_path);
        bytes.append(chunk, static_cast<qsizetype>(got));
    }
    return bytes;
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

    if (options.append) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return open_failure(shown_path, file.errorString());
        if (file.write(bytes) != bytes.size() || !file.flush())
            return write_failure(shown_path, file.errorString());
        return {};
    }

    QSaveFile file(path);
    // Without the temporary file there is no guarantee that a failure leaves the old
    // contents whole, so a folder that refuses one refuses the write.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return open_failure(shown_path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return write_failure(shown_path, reason);
    }
    if (!file.commit()) return write_failure(shown_path, file.errorString());
    return {};
}

}  // namespace velnor::shell
