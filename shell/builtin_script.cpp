#include "builtin_script.h"

#include <QFile>

#include "fatal.h"

namespace velnor::shell {

QString read_builtin_script(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fatal("missing built-in script " + path.toStdString());
    return QString::fromUtf8(file.readAll());
}

}  // namespace velnor::shell
