/*
 * Turns a fixed list of path patterns into a scope record, with one JSON object holding a "path"
 * member for each pattern and an empty deny list.
 */
#include "file_system_scope.h"

#include <QJsonObject>

namespace velnor::config {
namespace {

constexpr std::string_view kAllowedPaths[] = {"$DOWNLOAD/**", "$DOCUMENT/**", "$DESKTOP/**",
                                              "$HOME/**"};

}  // namespace

ScopeRecord file_system_scope() {
    ScopeRecord scope;
    for (const std::string_view path : kAllowedPaths) {
        QJsonObject entry;
        entry.insert("path", QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
        scope.allow.emplace_back(entry);
    }
    return scope;
}

}  // namespace velnor::config
