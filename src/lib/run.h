#pragma once

#include <memory>

#include "services/dialog/dialog_backend.h"
#include "services/opener/url_opener.h"

namespace velnor {

// Stand-ins a test build puts in place of the system's own parts; an empty member keeps
// the system's.
struct RunSeams {
    std::unique_ptr<shell::DialogBackend> dialogs;
    std::unique_ptr<shell::UrlOpener> url_opener;
};

// Assembles the application and runs it until it exits; gives the exit code.
int run(int& argc, char** argv, RunSeams seams = {});

}  // namespace velnor
