#pragma once

#include <QJsonValue>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "label_pattern.h"
#include "permission_manifest.h"

namespace velnor::config {

enum class OriginKind { Local, Remote };

// Where a call came from: the application's own pages, or another page with its address.
struct CallOrigin {
    OriginKind kind = OriginKind::Local;
    std::string url;
};

struct CommandGrant {
    std::vector<LabelPattern> windows;
    std::vector<LabelPattern> webviews;
    std::optional<uint64_t> scope_id;
    OriginKind context = OriginKind::Local;
    std::string remote_url_pattern;  // only for a remote context
};

using AllowedCommandTable = std::map<std::string, std::vector<CommandGrant>>;

struct ScopeRecord {
    std::vector<QJsonValue> allow;
    std::vector<QJsonValue> deny;
};

struct ResolvedTables {
    AllowedCommandTable allowed;
    AllowedCommandTable denied;
    std::map<uint64_t, ScopeRecord> command_scopes;
    std::map<std::string, ScopeRecord> global_scopes;
    bool has_app_manifest = false;
};

struct CommandAuthority {
    ManifestMap manifests;
    AllowedCommandTable allowed;
    AllowedCommandTable denied;
    std::map<uint64_t, ScopeRecord> command_scopes;
    std::map<std::string, ScopeRecord> global_scopes;
    bool has_app_manifest = false;
};

CommandAuthority build_command_authority(ManifestMap manifests, ResolvedTables resolved);

// Copies of the grants of `key` that fit the caller, in table order; nothing when the key
// is denied for the caller, unknown, or none of its grants fits.
std::optional<std::vector<CommandGrant>> find_grants(const CommandAuthority& authority,
                                                     std::string_view key,
                                                     std::string_view window_label,
                                                     std::string_view webview_label,
                                                     const CallOrigin& origin);

}  // namespace velnor::config
