#pragma once

#include <QString>

#include "result.h"

namespace velnor::shell {

inline constexpr const char* kTraversalRefused =
    "cannot traverse directory, rewrite the path without the use of `../`";

// Whether any "/"-separated component of `path` is "..".
[[nodiscard]] bool has_parent_traversal(const QString& path);

// The place a read or write of the absolute `path` reaches: every symbolic link replaced
// by its target, dangling ones included (a write through one lands at the target), and the
// components that do not exist yet kept as written. The result contains no link, so I/O on
// it cannot be redirected by one of the links that were there when it was resolved.
[[nodiscard]] Result<QString> resolve_links(const QString& path);

}  // namespace velnor::shell
