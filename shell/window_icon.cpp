/*
 * Builds one icon of several sizes, starting with the default image, so that a file of the same
 * size does not replace it.
 */
#include "window_icon.h"

#include <QDir>
#include <QPixmap>

#include "raw_image.h"

namespace velnor::shell {

QIcon program_window_icon(const config::RawImage& default_icon) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image_of(default_icon)));
    const QDir files(QStringLiteral(":/velnor/icons"));
    for (const QString& name : files.entryList(QDir::Files, QDir::Name)) {
        const QPixmap file(files.filePath(name));
        // Of two files with equal size, the first by name is kept.
        if (!file.isNull() && !icon.availableSizes().contains(file.size())) icon.addPixmap(file);
    }
    return icon;
}

}  // namespace velnor::shell
