#include "permission_manifest.h"

#include <algorithm>

namespace velnor::config {
namespace {

std::vector<std::string> to_strings(NameList names) { return {names.begin(), names.end()}; }

PermissionGroup make_group(std::string_view identifier, NameList members) {
    return PermissionGroup{std::string(identifier), std::string(), to_strings(members)};
}

}  // namespace

std::string command_permission_identifier(PermissionKind kind, std::string_view command) {
    std::string identifier = kind == PermissionKind::Allow ? "allow-" : "deny-";
    identifier += command;
    std::replace(identifier.begin(), identifier.end(), '_', '-');
    return identifier;
}

PermissionManifest build_manifest(const ManifestData& data) {
    PermissionManifest manifest;
    manifest.default_set = make_group("default", data.default_set);

    for (const PermissionData& p : data.permissions) {
        PermissionEntry entry;
        entry.identifier = std::string(p.identifier);
        entry.commands_allowed = to_strings(p.commands_allowed);
        entry.commands_denied = to_strings(p.commands_denied);
        manifest.permissions.emplace(std::string(p.identifier), std::move(entry));
    }
    for (const std::string_view command : data.commands) {
        for (const PermissionKind kind : {PermissionKind::Allow, PermissionKind::Deny}) {
            PermissionEntry entry;
            std::string identifier = command_permission_identifier(kind, command);
            entry.identifier = identifier;
            auto& list =
                kind == PermissionKind::Allow ? entry.commands_allowed : entry.commands_denied;
            list.emplace_back(command);
            // try_emplace keeps a written-out entry of that identifier.
            manifest.permissions.try_emplace(std::move(identifier), std::move(entry));
        }
    }
    for (const GroupData& g : data.sets)
        manifest.sets.emplace(std::string(g.identifier), make_group(g.identifier, g.members));

    if (data.complete) data.complete(manifest);
    return manifest;
}

}  // namespace velnor::config
