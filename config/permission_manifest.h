#pragma once

#include <QJsonValue>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velnor::config {

// One permission of a service: the commands it allows or denies and, for the file-system
// service, the paths it reaches. Absent and empty differ: no entry has a description,
// and an absent scope list is not an empty one.
struct PermissionEntry {
    std::string identifier;
    std::optional<std::string> description;
    std::vector<std::string> commands_allowed;
    std::vector<std::string> commands_denied;
    std::optional<std::vector<QJsonValue>> scope_allow;
    std::optional<std::vector<QJsonValue>> scope_deny;
    std::optional<std::vector<uint8_t>> platforms;
};

// A named set of permissions. A member is a bare identifier of the same manifest, or a
// full name "manifest-key:identifier" of another one. The member order is data.
struct PermissionGroup {
    std::string identifier;
    std::string description;  // present, and empty in all of the program's data
    std::vector<std::string> members;
};

// One service's permission data. The default set is held apart from the set table.
struct PermissionManifest {
    std::optional<PermissionGroup> default_set;
    std::map<std::string, PermissionEntry> permissions;
    std::map<std::string, PermissionGroup> sets;
};

// By manifest key, in byte order, so "core" sorts before "core:app".
using ManifestMap = std::map<std::string, PermissionManifest>;

// Puts `value` under `key`, handing back what the key held before.
template <typename Value>
std::optional<Value> insert_replacing(std::map<std::string, Value>& map, std::string key,
                                      Value value) {
    auto [it, inserted] = map.try_emplace(std::move(key), std::move(value));
    if (inserted) return std::nullopt;
    std::optional<Value> previous(std::move(it->second));
    it->second = std::move(value);  // try_emplace leaves `value` alone when the key exists
    return previous;
}

struct PermissionName {
    std::string_view manifest_key;  // empty for a bare identifier
    std::string_view identifier;
};

// Identifiers never hold a colon, manifest keys may: "core:path:default" is the set
// "default" of "core:path".
constexpr PermissionName split_permission_name(std::string_view name) {
    const size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) return {{}, name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

enum class PermissionKind { Allow, Deny };

// "allow-" or "deny-" and the command with every "_" as "-": `is_enabled` gives
// "allow-is-enabled". The mapping is not reversible, so commands are always read from
// an entry's lists.
std::string command_permission_identifier(PermissionKind kind, std::string_view command);

using NameList = std::span<const std::string_view>;

// A permission written out as data, for the entries the allow/deny naming does not give.
struct PermissionData {
    std::string_view identifier;
    NameList commands_allowed;
    NameList commands_denied;
};

struct GroupData {
    std::string_view identifier;
    NameList members;
};

// One manifest as compiled-in constant data, turned into a PermissionManifest when the
// context is built. Every command gets its allow and its deny permission; a written-out
// permission of the same identifier takes the place of the one so made. `complete` adds
// what a manifest derives from its own tables (the file-system scopes).
struct ManifestData {
    std::string_view key;
    NameList commands;
    NameList default_set;
    std::span<const PermissionData> permissions = {};
    std::span<const GroupData> sets = {};
    void (*complete)(PermissionManifest&) = nullptr;
};

PermissionManifest build_manifest(const ManifestData& data);

}  // namespace velnor::config
