#pragma once

#include <QJsonValue>
#include <cstdint>
#include <functional>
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

// One grant of a command key to a set of callers.
struct CommandGrant {
    std::vector<LabelPattern> windows;   // labels of the windows whose pages may call
    std::vector<LabelPattern> webviews;  // labels of web views that may call, whatever window
    std::optional<uint64_t> scope_id;    // key into `command_scopes`
    OriginKind context = OriginKind::Local;
    // For a remote context: the page addresses it holds for, a glob over the whole address.
    std::optional<LabelPattern> remote_url_pattern;
};

// By key, compared byte for byte; std::less<> lets a check look a key up without copying.
using AllowedCommandTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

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

// What every call from a page is checked against. Nothing in it changes after start-up,
// so it is read without a lock; the manifests are held for the life of the application and
// no check reads them. A service that turns a scope into its own form keeps that form itself.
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
// is denied for the call's origin, unknown, or none of its grants fits. The key is looked
// up whole and byte for byte: "plugin:fs|read|x" is not "plugin:fs|read".
std::optional<std::vector<CommandGrant>> find_grants(const CommandAuthority& authority,
                                                     std::string_view key,
                                                     std::string_view window_label,
                                                     std::string_view webview_label,
                                                     const CallOrigin& origin);

}  // namespace velnor::config
