/*
 * Turns configured scope entries into globs and decides whether a requested path is admitted by
 * them or by the paths picked at run time. The leading folders of the globs, the picks and the
 * requested paths all go through resolve_links, so link-free paths are compared with each other.
 * Picks may arrive on one thread while another decides, so the list of picks is guarded by a
 * mutex.
 */
#include "fs_scope.h"

#include <QDir>
#include <QJsonObject>
#include <algorithm>

#include "resolved_path.h"

namespace velnor::shell {
namespace {

bool any_matches(const std::vector<PathGlob>& globs, const QString& path) {
    return std::any_of(globs.begin(), globs.end(),
                       [&](const PathGlob& glob) { return glob.matches(path); });
}

QString entry_text(const QJsonValue& entry) {
    if (entry.isString()) return entry.toString();
    return entry.toObject().value(QLatin1String("path")).toString();
}

}  // namespace

std::string forbidden_path_text(const QString& path) {
    return "forbidden path: " + path.toStdString();
}

std::optional<PathGlob> compile_scope_entry(const QJsonValue& entry,
                                            const BaseDirectoryResolver& resolve) {
    const QString pattern = entry_text(entry);
    if (pattern.isEmpty()) return std::nullopt;

    QStringList parts = pattern.split('/');
    QString prefix;
    if (const auto directory = config::find_base_directory_variable(parts.front().toStdString())) {
        auto folder = resolve(*directory);
        if (!folder) return std::nullopt;
        prefix = folder.value();
        parts.removeFirst();
    } else if (!pattern.startsWith('/')) {
        return std::nullopt;  // a relative pattern can never match an absolute path
    }
    // The plain components up to the first glob belong to the folder part.
    while (!parts.isEmpty() && !has_glob_characters(parts.front()) && parts.front() != "**")
        prefix += "/" + parts.takeFirst();
    // A pattern without a variable begins with '/', so only a folder from the resolver can fail
    // here.
    if (!prefix.startsWith('/')) return std::nullopt;
    // Splitting "/a/b" yields an empty first part and so the prefix "//a/b", which cleanPath folds
    // back to "/a/b".
    auto resolved = resolve_links(QDir::cleanPath(prefix));
    if (!resolved) return std::nullopt;
    return PathGlob(resolved.value(), parts.join('/'));
}

// Records are merged into one allow and one deny list, so a deny in one record also refuses what
// another allows.
CompiledScope compile_scope(const std::vector<config::ScopeRecord>& records,
                            const BaseDirectoryResolver& resolve) {
    CompiledScope scope;
    for (const auto& record : records) {
        for (const QJsonValue& entry : record.allow)
            if (auto glob = compile_scope_entry(entry, resolve)) scope.allow.push_back(*glob);
        for (const QJsonValue& entry : record.deny)
            if (auto glob = compile_scope_entry(entry, resolve)) scope.deny.push_back(*glob);
    }
    return scope;
}

void FileSystemScope::allow_picked(const QString& path, PickDepth depth) {
    auto resolved = resolve_links(QDir::cleanPath(path));
    if (!resolved) return;  // a path that cannot be resolved can never be admitted anyway
    const QString rest = depth == PickDepth::Path            ? QString()
                         : depth == PickDepth::DirectEntries ? QStringLiteral("*")
                                                             : QStringLiteral("**");
    // Links are resolved before the lock is taken, so deciding threads do not wait on the disk.
    std::lock_guard lock(mutex_);
    picked_.emplace_back(resolved.value(), rest);
    // A picked folder is admitted itself as well as its entries.
    if (depth != PickDepth::Path) picked_.emplace_back(resolved.value(), QString());
}

Result<QString> FileSystemScope::authorize(const QString& requested,
                                           const CompiledScope& configured) const {
    auto resolved = resolve_links(requested);
    if (!resolved) return Error{resolved.error()};
    const QString& target = resolved.value();
    // A deny pattern refuses a path by the name it was asked under as well as by where it
    // leads.
    if (any_matches(configured.deny, target) ||
        any_matches(configured.deny, QDir::cleanPath(requested)))
        return Error{forbidden_path_text(requested)};
    {
        // Only picked_ is shared between threads here; `configured` belongs to the caller and is
        // read without the lock.
        std::lock_guard lock(mutex_);
        if (any_matches(picked_, target)) return target;
    }
    if (any_matches(configured.allow, target)) return target;
    return Error{forbidden_path_text(requested)};
}

}  // namespace velnor::shell
