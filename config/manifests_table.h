#pragma once

#include <span>

#include "permission_manifest.h"

namespace velnor::config {

// The compiled-in permission data, one group per file.
std::span<const ManifestData> core_manifests();     // manifests_core.cpp
std::span<const ManifestData> window_manifests();   // manifests_window.cpp
std::span<const ManifestData> fs_manifests();       // manifests_fs.cpp
std::span<const ManifestData> service_manifests();  // manifests_services.cpp

// The 20 manifests by key, built in the order of their keys.
ManifestMap build_permission_manifests();

}  // namespace velnor::config
