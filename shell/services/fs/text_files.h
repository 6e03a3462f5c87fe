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

// The whole file. `shown_path` is the path as the page named it, for the error text.
[[nodiscard]] Result<QByteArray> read_whole_file(const QString& path, const QString& shown_path);

// Replaces the file through a temporary file renamed over it, so a failed write leaves the
// old contents whole; appending writes in place.
[[nodiscard]] Result<void> write_whole_file(const QString& path, const QByteArray& bytes,
                                            const WriteOptions& options, const QString& shown_path);

}  // namespace velnor::shell
