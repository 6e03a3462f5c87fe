#pragma once

#include <QByteArray>
#include <QString>

#include "result.h"

namespace velnor::shell {

struct WriteOptions {
    bool append = false;
    bool create = true;       // a missing file is created
    bool create_new = false;  // an existing file is an error
};

// The most a read takes: far above a large account's backup (about 25 MB), far below what
// would exhaust memory.
inline constexpr qint64 kMaxReadBytes = qint64{256} * 1024 * 1024;

// The whole file. `shown_path` is the path as the page named it, for the error text. Only
// a regular file is read (a FIFO or a device would block or never end), and none larger
// than `kMaxReadBytes`.
[[nodiscard]] Result<QByteArray> read_whole_file(const QString& path, const QString& shown_path);

// Replaces the file through a temporary file synced and renamed over it, so a failed write or a
// kill leaves the old contents whole; appending writes in place and cuts a failed append back.
// Anything but a regular file is refused.
[[nodiscard]] Result<void> write_whole_file(const QString& path, const QByteArray& bytes,
                                            const WriteOptions& options, const QString& shown_path);

}  // namespace velnor::shell
