#include "run.h"
#include "seams_from_environment.h"

// A test build's program: the desktop tests script the dialogs and record opened addresses.
int main(int argc, char** argv) {
    return velnor::run(argc, argv, velnor::testing::seams_from_environment());
}
