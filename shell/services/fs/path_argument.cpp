#include "path_argument.h"

#include <QJsonValue>

#include "call_args.h"
#include "resolved_path.h"

namespace velnor::shell {

Error invalid_argument(const char* command, const char* name, const char* problem) {
    return invalid_args(command, name, problem);
}

Result<QString> read_path_argument(const char* command, const QJsonObject& args,
                                   const BaseDirectoryResolver& resolve) {
    const QJsonValue value = args.value(QLatin1String("path"));
    if (value.isUndefined() || value.isNull())
        return invalid_argument(
            command, "path",
            (std::string("command ") + command + " missing required key path").c_str());
    if (!value.isString() || value.toString().isEmpty())
        return invalid_argument(command, "path", "expected a non-empty path text");
    const QString path = value.toString();
    if (has_parent_traversal(path)) return Error{kTraversalRefused};

    const QJsonValue base = args.value(QLatin1String("options")).toObject().value("baseDir");
    if (base.isUndefined() || base.isNull()) {
        if (!path.startsWith('/'))
            return invalid_argument(command, "path",
                                    "a relative path needs options.baseDir to name its folder");
        return path;
    }
    const auto directory =
        base.isDouble() ? config::base_directory_from_code(base.toInt(-1)) : std::nullopt;
    if (!directory) return invalid_argument(command, "options.baseDir", "unknown directory code");
    if (path.startsWith('/')) return path;
    auto folder = resolve(*directory);
    if (!folder) return Error{folder.error()};
    return folder.value() + "/" + path;
}

}  // namespace velnor::shell
