#pragma once

#include <string>

#include "page_storage_health.h"

namespace velnor::shell {

// Asks the file system about `folder`: two system calls, no file written.
FolderFacts read_folder_facts(const std::string& folder);

}  // namespace velnor::shell
