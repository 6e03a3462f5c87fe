/*
 * Decides whether a page's call may use a command key. The tables are moved into the authority
 * once and only read after that. A lookup tests denials first, then collects the allowed grants
 * that fit both the call's origin and its window or web view.
 */
#include "command_authority.h"

#include <algorithm>

namespace velnor::config {
namespace {

bool holds_for_origin(const CommandGrant& grant, const CallOrigin& origin) {
    // The kinds must agree first, so a local grant never holds for a remote page, whatever address
    // pattern it has.
    if (grant.context != origin.kind) return false;
    if (origin.kind == OriginKind::Local) return true;
    // A remote grant without an address pattern holds for no address.
    return grant.remote_url_pattern && match_label_pattern(*grant.remote_url_pattern, origin.url);
}

// An empty list fits no label, so a grant without web views depends on its windows alone.
bool any_fits(const std::vector<LabelPattern>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const LabelPattern& p) { return match_label_pattern(p, label); });
}

bool fits(const CommandGrant& grant, std::string_view window_label, std::string_view webview_label,
          const CallOrigin& origin) {
    // The origin must hold in any case; after that one matching label, of the web view or of the
    // window, is enough.
    return holds_for_origin(grant, origin) &&
           (any_fits(grant.webviews, webview_label) || any_fits(grant.windows, window_label));
}

}  // namespace

CommandAuthority build_command_authority(ManifestMap manifests, ResolvedTables resolved) {
    CommandAuthority authority;
    authority.manifests = std::move(manifests);
    authority.allowed = std::move(resolved.allowed);
    authority.denied = std::move(resolved.denied);
    authority.command_scopes = std::move(resolved.command_scopes);
    authority.global_scopes = std::move(resolved.global_scopes);
    authority.has_app_manifest = resolved.has_app_manifest;
    return authority;
}

std::optional<std::vector<CommandGrant>> find_grants(const CommandAuthority& authority,
                                                     std::string_view key,
                                                     std::string_view window_label,
                                                     std::string_view webview_label,
                                                     const CallOrigin& origin) {
    // A denial holds for its origin whatever the calling window: it only ever refuses.
    if (auto denied = authority.denied.find(key); denied != authority.denied.end()) {
        for (const CommandGrant& grant : denied->second)
            if (holds_for_origin(grant, origin)) return std::nullopt;
    }
    auto allowed = authority.allowed.find(key);
    if (allowed == authority.allowed.end()) return std::nullopt;
    std::vector<CommandGrant> kept;
    for (const CommandGrant& grant : allowed->second)
        if (fits(grant, window_label, webview_label, origin)) kept.push_back(grant);
    // Turning an empty list into nothing means that a returned list holds at least one grant.
    if (kept.empty()) return std::nullopt;
    return kept;
}

}  // namespace velnor::config
