#pragma once

#include <QUrl>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace velnor::shell {

// What the release endpoint's placeholders stand for on this machine.
struct UpdateTarget {
    std::string current_version;
    std::string target = "linux";
    std::string arch = "x86_64";
    std::string bundle_type = "unknown";

    // The key of this machine's entry in a manifest's "platforms".
    [[nodiscard]] std::string platform_key() const { return target + "-" + arch; }
};

inline constexpr std::string_view kNoEndpoints = "Updater does not have any endpoints set.";
inline constexpr std::string_view kInsecureEndpoint =
    "The configured updater endpoint must use a secure protocol like `https`.";

// Fills in "{{current_version}}", "{{target}}", "{{arch}}" and "{{bundle_type}}", plain or
// percent-encoded.
std::string fill_update_url(std::string_view url_template, const UpdateTarget& target);

// Every endpoint filled in, in order; fails before any request when there is none or one of
// them is not https.
Result<std::vector<QUrl>> update_check_urls(const std::vector<std::string>& endpoints,
                                            const UpdateTarget& target);

}  // namespace velnor::shell
