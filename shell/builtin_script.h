#pragma once

#include <QString>

namespace velnor::shell {

// The text of a page script compiled into the program (":/velnor/..."); a missing one is
// a broken build and ends the process.
QString read_builtin_script(const QString& path);

}  // namespace velnor::shell
