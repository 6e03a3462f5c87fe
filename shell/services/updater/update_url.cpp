/*
 * Builds the list of release-check URLs from the configured endpoint templates. Placeholders are
 * filled in first and the result is then parsed and checked, so the rules apply to the URL that
 * will really be requested.
 */
#include "update_url.h"

#include <utility>

namespace velnor::shell {
namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a value that contains `from` is not replaced
    // again. In "a/{{arch}}" the match is at 2, and after inserting "x86_64" the search goes on at
    // 8. `from` must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string fill_update_url(std::string_view url_template, const UpdateTarget& target) {
    const std::pair<std::string_view, const std::string&> values[] = {
        {"current_version", target.current_version},
        {"target", target.target},
        {"arch", target.arch},
        {"bundle_type", target.bundle_type},
    };
    std::string url(url_template);
    for (const auto& [name, value] : values) {
        replace_all(url, "{{" + std::string(name) + "}}", value);
        // Both cases of the hex digits are covered, but a mix such as "%7B%7b" is left as it
        // stands. Values go in unchanged, without percent-encoding.
        replace_all(url, "%7B%7B" + std::string(name) + "%7D%7D", value);
        replace_all(url, "%7b%7b" + std::string(name) + "%7d%7d", value);
    }
    return url;
}

Result<std::vector<QUrl>> update_check_urls(const std::vector<std::string>& endpoints,
                                            const UpdateTarget& target) {
    if (endpoints.empty()) return Error{std::string(kNoEndpoints)};
    std::vector<QUrl> urls;
    for (const std::string& endpoint : endpoints) {
        const QUrl url(QString::fromStdString(fill_update_url(endpoint, target)), QUrl::StrictMode);
        // One bad endpoint fails the whole list, even when the others are usable.
        if (!url.isValid()) return Error{"The configured updater endpoint is not a valid URL."};
        if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
            return Error{std::string(kInsecureEndpoint)};
        urls.push_back(url);
    }
    return urls;
}

}  // namespace velnor::shell
