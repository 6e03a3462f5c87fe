#pragma once

#include <map>
#include <string>

namespace velnor::config {

// The permissions one host service declares.
struct PermissionManifest {};

using ManifestMap = std::map<std::string, PermissionManifest>;

}  // namespace velnor::config
