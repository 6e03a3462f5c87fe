#include "allocator_settings.h"

#include <malloc.h>

#include <array>
#include <cstdlib>
#include <string>

namespace velnor::shell {

std::span<const AllocatorSetting> allocator_settings() {
    static constexpr std::array kSettings{
        AllocatorSetting{"MALLOC_ARENA_MAX", M_ARENA_MAX, 2},
        // Fixed, it is no longer raised after each large free. Below 1 MiB the engine's start
        // slows: it frees and takes back that much often.
        AllocatorSetting{"MALLOC_TRIM_THRESHOLD_", M_TRIM_THRESHOLD, 1024 * 1024},
    };
    return kSettings;
}

void apply_allocator_settings() {
    for (const AllocatorSetting& setting : allocator_settings()) {
        // A value the user set was read by this process when it started and reaches the others.
        if (std::getenv(setting.variable) != nullptr) continue;
        setenv(setting.variable, std::to_string(setting.value).c_str(), /*overwrite=*/0);
        mallopt(setting.option, setting.value);
    }
}

}  // namespace velnor::shell
