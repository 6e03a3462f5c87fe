#include "command_authority.h"

#include <algorithm>

namespace velnor::config {
namespace {

bool fits(const CommandGrant& grant, std::string_view window_label, std::string_view webview_label,
          const CallOrigin& origin) {
    if (grant.context != origin.kind) return false;
    if (origin.kind == OriginKind::Remote) return false;  // no remote pattern is ever granted
    auto matches = [](const std::vector<LabelPattern>& patterns, std::string_view label) {
        return std::any_of(patterns.begin(), patterns.end(),
                           [&](const LabelPattern& p) { return match_label_pattern(p, label); });
    };
    return matches(grant.webviews, webview_label) || matches(grant.windows, window_label);
}

}  // namespace

CommandAuthority build_command_authority(ManifestMap manifests, ResolvedTables resolved) {
    return CommandAuthority{std::move(manifests),         std::move(resolved.allowed),
                            std::move(resolved.denied),   std::move(resolved.command_scopes),
                            std::move(resolved.global_scopes), resolved.has_app_manifest};
}

std::optional<std::vector<CommandGrant>> find_grants(const CommandAuthority& authority,
                                                     std::string_view key,
                                                     std::string_view window_label,
                                                     std::string_view webview_label,
                                                     const CallOrigin& origin) {
    if (auto denied = authority.denied.find(std::string(key)); denied != authority.denied.end()) {
        for (const auto& grant : denied->second)
            if (fits(grant, window_label, webview_label, origin)) return std::nullopt;
    }
    auto allowed = authority.allowed.find(std::string(key));
    if (allowed == authority.allowed.end()) return std::nullopt;
    std::vector<CommandGrant> kept;
    for (const auto& grant : allowed->second)
        if (fits(grant, window_label, webview_label, origin)) kept.push_back(grant);
    if (kept.empty()) return std::nullopt;
    return kept;
}

}  // namespace velnor::config
