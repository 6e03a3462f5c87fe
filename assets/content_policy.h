#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velnor::assets {

// The content-security policy of every page the program serves. Scripts come only from the
// app's own files and the given hashes (no eval, no inline handlers); styles may be inline
// because the component library and the diagrams inject them; the notes service is the
// user's choice, so any http(s) address may be reached and its images shown.
[[nodiscard]] std::string content_security_policy(std::span<const std::string> script_hashes);

// The text of every inline <script> element (one without a src attribute), exactly as the
// page holds it, which is what a policy hash covers.
[[nodiscard]] std::vector<std::string> inline_scripts(std::string_view html);

// The page with the policy as a <meta http-equiv> at the front of its head, after a
// leading charset declaration only, since that must stay within the first bytes. Nothing
// when the page has no <head>.
[[nodiscard]] std::optional<std::string> with_policy_meta(std::string_view html,
                                                          std::string_view policy);

}  // namespace velnor::assets
