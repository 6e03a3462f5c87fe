#pragma once

namespace velnor {

// Assembles the application and runs it until it exits; gives the exit code.
int run(int& argc, char** argv);

}  // namespace velnor
