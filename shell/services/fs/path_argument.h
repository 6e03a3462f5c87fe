#pragma once

#include <QJsonValue>
#include <QString>
#include <string_view>

#include "paths/base_directory_resolver.h"
#include "result.h"

namespace velnor::shell {

// The absolute path a file-system command names: its `path` argument, taken relative to
// the folder of `options.baseDir` (a directory code) when it has one. A ".." component is
// refused before anything else looks at the path.
[[nodiscard]] Result<QString> read_path_argument(std::string_view command, const QJsonValue& args,
                                                 const BaseDirectoryResolver& resolve);

}  // namespace velnor::shell
