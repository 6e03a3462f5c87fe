#include "bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>

namespace velnor::shell {
namespace {

BoundedRead failed(ReadFault fault, QString reason) {
    return BoundedRead{std::nullopt, fault, std::move(reason)};
}

QString system_reason() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

BoundedRead read_regular_file(const QString& path, qint64 max_bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failed(ReadFault::cannot_open, system_reason());
    const auto close_fd = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0) return failed(ReadFault::cannot_open, system_reason());
    if (S_ISDIR(info.st_mode)) return failed(ReadFault::cannot_open, "Is a directory");
    if (!S_ISREG(info.st_mode)) return failed(ReadFault::cannot_open, "Not a regular file");
    if (info.st_size > max_bytes) return failed(ReadFault::too_large, {});

    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return failed(ReadFault::cannot_read, system_reason());
        }
        // The file may grow while it is read.
        if (bytes.size() + got > max_bytes) return failed(ReadFault::too_large, {});
        bytes.append(chunk, static_cast<qsizetype>(got));
    }
    return BoundedRead{std::move(bytes), ReadFault::cannot_open, {}};
}

}  // namespace velnor::shell
