#include "text_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velnor::shell {
namespace {

Error open_failure(const QString& shown_path, const QString& reason) {
    return Error{"failed to open file at path: " + shown_path.toStdString() +
                 " with error: " + reason.toStdString()};
}

Error write_failure(const QString& shown_path, const QString& reason) {
    return Error{"failed to write file at path: " + shown_path.toStdString() +
                 " with error: " + reason.toStdString()};
}

}  // namespace

Result<QByteArray> read_whole_file(const QString& path, const QString& shown_path) {
    if (QFileInfo(path).isDir()) return open_failure(shown_path, "Is a directory");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return open_failure(shown_path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Error{"failed to read file at path: " + shown_path.toStdString() +
                     " with error: " + file.errorString().toStdString()};
    return bytes;
}

Result<void> write_whole_file(const QString& path, const QByteArray& bytes,
                              const WriteOptions& options, const QString& shown_path) {
    const QFileInfo info(path);
    if (info.isDir()) return open_failure(shown_path, "Is a directory");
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
