/*
 * Checks a command's path argument and turns it into one absolute path, leaving links unresolved.
 */
#include "path_argument.h"

#include "call_args.h"
#include "resolved_path.h"

namespace velnor::shell {

Result<QString> read_path_argument(std::string_view command, const QJsonValue& call_args,
                                   const BaseDirectoryResolver& resolve) {
    const CallArgs args(command, call_args);
    auto text = args.text("path");
    if (!text) return Error{text.error()};
    const QString path = text.value();
    if (path.isEmpty()) return args.invalid("path", "expected a non-empty path text");
    if (has_parent_traversal(path)) return Error{kTraversalRefused};

    // An absent baseDir and an explicit null are treated alike.
    const QJsonValue base = args.members_of("options").value("baseDir");
    if (base.isUndefined() || base.isNull()) {
        if (!path.startsWith('/'))
            return args.invalid("path", "a relative path needs options.baseDir to name its folder");
        return path;
    }
    // A fractional code such as 1.5 is looked up as -1; a value that is not a number gives no
    // directory.
    const auto directory =
        base.isDouble() ? config::base_directory_from_code(base.toInt(-1)) : std::nullopt;
    if (!directory) return args.invalid("options.baseDir", "unknown directory code");
    // An absolute path ignores the base folder, though its code must still be known.
    if (path.startsWith('/')) return path;
    auto folder = resolve(*directory);
    if (!folder) return Error{folder.error()};
    // "notes/a.md" under /home/u becomes "/home/u/notes/a.md".
    return folder.value() + "/" + path;
}

}  // namespace velnor::shell
