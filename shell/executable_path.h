#pragma once

#include <QString>

namespace velnor::shell {

// The program file this process was started from, read once (the first call is made at
// start-up). Once an update has renamed a new file over it, the kernel's link reads
// "... (deleted)", and so may a cached application path; this one stays the file's name.
const QString& executable_path();

}  // namespace velnor::shell
