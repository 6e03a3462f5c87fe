#include <unistd.h>

#include <cstdlib>

#include "run.h"

int main(int argc, char** argv) {
    // Chromium refuses to start as root unless its sandbox is off.
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    return velnor::run(argc, argv);
}
