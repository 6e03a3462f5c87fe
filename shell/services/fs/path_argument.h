#pragma once

#include <QJsonObject>
#include <QString>

#include "paths/base_directory_resolver.h"
#include "result.h"

namespace velnor::shell {

// The text of an argument error, in the form the shell's other services use.
[[nodiscard]] Error invalid_argument(const char* command, const char* name, const char* problem);

// The absolute path a file-system command names: its `path` argument, taken relative to
// the folder of `options.baseDir` (a directory code) when it has one. A ".." component is
// refused before anything else looks at the path.
[[nodiscard]] Result<QString> read_path_argument(const char* command, const QJsonObject& args,
                                                 const BaseDirectoryResolver& resolve);

}  // namespace velnor::shell
