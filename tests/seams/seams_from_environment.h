#pragma once

#include "run.h"

namespace velnor::testing {

// The stand-ins the desktop tests ask for: VELNOR_TEST_DIALOG_ANSWERS names a file of
// scripted dialog answers, VELNOR_TEST_OPENER_LOG a file that records opened addresses.
// Without them the program keeps the system's own dialogs and opener.
[[nodiscard]] RunSeams seams_from_environment();

}  // namespace velnor::testing
