/*
 * Follows the symbolic links in an absolute path one component at a time and gives the path they
 * lead to. A queue holds the components still to visit and `current` the folder resolved so far; a
 * link's target goes back to the front of the queue, so links within links are followed too.
 */
#include "resolved_path.h"

#include <QFile>
#include <deque>
#include <filesystem>
#include <system_error>

namespace velnor::shell {
namespace {

// The kernel's own limit (MAXSYMLINKS) on links followed while resolving one path.
constexpr int kMaxLinks = 40;

std::filesystem::path to_native(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString from_native(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// Pushing in reverse keeps the order: "b/c" before a pending "d" gives b, c, d.
void push_components_front(std::deque<QString>& pending, const QString& path) {
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) pending.push_front(*it);
}

// The parent of the root is the root, so surplus ".." steps stay at "/".
QString parent_of(const QString& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString child_of(const QString& folder, const QString& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

// Whole components are compared, so "a..b" is accepted while "a/../b" is reported.
bool has_parent_traversal(const QString& path) {
    for (const QStringView part : QStringView(path).split(u'/'))
        if (part == u"..") return true;
    return false;
}

Result<QString> resolve_links(const QString& path) {
    if (!path.startsWith('/')) return Error{"not an absolute path: " + path.toStdString()};
    std::deque<QString> pending;
    push_components_front(pending, path);
    QString current = QStringLiteral("/");
    int links = 0;
    while (!pending.empty()) {
        const QString part = pending.front();
        pending.pop_front();
        if (part == ".") continue;
        // Only a link's target can bring ".." here; it steps out of a folder already
        // resolved, as the kernel does.
        if (part == "..") {
            current = parent_of(current);
            continue;
        }
        const QString candidate = child_of(current, part);
        std::error_code error;
        // symlink_status looks at the entry itself without following it. An entry that does not
        // exist is no link, so the path of a file yet to be created resolves too.
        const auto status = std::filesystem::symlink_status(to_native(candidate), error);
        if (!error && std::filesystem::is_symlink(status)) {
            // Links that point at each other would refill the queue forever; the 41st link ends
            // the walk with an error.
            if (++links > kMaxLinks)
                return Error{"too many levels of symbolic links: " + path.toStdString()};
            const auto target = std::filesystem::read_symlink(to_native(candidate), error);
            if (error)
                return Error{"cannot read link " + candidate.toStdString() + ": " +
                             error.message()};
            const QString text = from_native(target);
            // An absolute target restarts at the root, a relative one continues from the folder
            // holding the link. With /a/l pointing to "../b", `current` is /a, then "/", then /b.
            if (text.startsWith('/')) current = QStringLiteral("/");
            push_components_front(pending, text);
            continue;
        }
        // An existing entry, or one that does not exist yet: kept as written.
        current = candidate;
    }
    return current;
}

}  // namespace velnor::shell
