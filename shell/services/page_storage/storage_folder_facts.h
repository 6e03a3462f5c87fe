#pragma once

#include <string>

#include "page_storage_health.h"

namespace velnor::shell {

// Asks the file system about `folder`: two system calls, no file written.
StorageFolderFacts read_storage_folder_facts(const std::string& folder);

}  // namespace velnor::shell
