#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velnor::shell {

enum class ReadFault {
    cannot_open,  // missing, not permitted, a folder, a FIFO, a device
    too_large,
    cannot_read,
};

struct BoundedRead {
    std::optional<QByteArray> bytes;  // the whole file; nothing on failure
    ReadFault fault = ReadFault::cannot_open;
    QString reason;  // the system's reason, or what the file is instead of a regular one
};

// The whole of the regular file at `path` (links followed), when it holds at most `max_bytes`.
// It is opened without blocking, so a FIFO with no writer cannot hold the caller, and what it
// is is asked of the open descriptor, not of the name: anything but a regular file (a FIFO, a
// device such as /dev/zero, a folder) is refused before a byte is read.
[[nodiscard]] BoundedRead read_regular_file(const QString& path, qint64 max_bytes);

}  // namespace velnor::shell
