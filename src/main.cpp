#include <unistd.h>

#include <cstdlib>

#include "run.h"
#ifdef VELNOR_TEST_SEAMS
#include "seams_from_environment.h"
#endif

int main(int argc, char** argv) {
    // Chromium refuses to start as root unless its sandbox is off.
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
#ifdef VELNOR_TEST_SEAMS
    // A test build: the desktop tests script the dialogs and record opened addresses.
    return velnor::run(argc, argv, velnor::testing::seams_from_environment());
#else
    return velnor::run(argc, argv);
#endif
}
