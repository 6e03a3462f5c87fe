#include "manifests_table.h"

#include <algorithm>
#include <vector>

namespace velnor::config {

ManifestMap build_permission_manifests() {
    std::vector<const ManifestData*> sources;
    for (const auto group :
         {core_manifests(), window_manifests(), fs_manifests(), service_manifests()})
        for (const ManifestData& data : group) sources.push_back(&data);
    std::ranges::sort(sources, {}, [](const ManifestData* data) { return data->key; });

    ManifestMap manifests;
    for (const ManifestData* data : sources) {
        // No key repeats in the data, so nothing is handed back to release.
        (void)insert_replacing(manifests, std::string(data->key), build_manifest(*data));
    }
    return manifests;
}

}  // namespace velnor::config
