#include "capabilities.h"

namespace velnor::config {

Result<CommandAuthority> build_capabilities() {
    return build_command_authority(ManifestMap{}, ResolvedTables{});
}

}  // namespace velnor::config
