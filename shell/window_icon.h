#pragma once

#include <QIcon>

#include "default_icon.h"

namespace velnor::shell {

// The program's icon for its windows: the default window icon, and the other sizes from the
// icon files that the install puts under hicolor, compiled into the program.
[[nodiscard]] QIcon program_window_icon(const config::RawImage& default_icon);

}  // namespace velnor::shell
