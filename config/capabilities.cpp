#include "capabilities.h"

#include "allowed_commands.h"
#include "file_system_scope.h"
#include "manifests_table.h"

namespace velnor::config {

Result<CommandAuthority> build_capabilities() {
    ManifestMap manifests = build_permission_manifests();

    auto allowed = build_allowed_command_table();
    if (!allowed) return Error{allowed.error()};

    ResolvedTables tables;
    tables.allowed = std::move(allowed).value();
    // Nothing is denied and no grant has a command scope of its own.
    // The map starts empty, so nothing is handed back.
    (void)insert_replacing(tables.global_scopes, std::string(kFileSystemScopeKey),
                           file_system_scope());
    // The program's own commands have no manifest: from its own pages they go unchecked.
    tables.has_app_manifest = false;

    return build_command_authority(std::move(manifests), std::move(tables));
}

}  // namespace velnor::config
