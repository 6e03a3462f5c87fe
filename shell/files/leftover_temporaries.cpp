#include "leftover_temporaries.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace velnor::shell {

bool is_temporary_of(std::string_view name, std::string_view file_name) {
    constexpr std::string_view kEnd = ".tmp";
    if (name.size() > 255 || name.size() < 1 + kEnd.size() || name.front() != '.' ||
        !name.ends_with(kEnd))
        return false;
    // The random part runs from the last dot before ".tmp".
    const std::string_view inner = name.substr(1, name.size() - 1 - kEnd.size());
    const std::size_t dot = inner.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == inner.size()) return false;
    const std::string_view random = inner.substr(dot + 1);
    if (!std::ranges::all_of(
            random, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }))
        return false;
    const std::string_view base = inner.substr(0, dot);
    // A long name was cut so that the whole temporary name fits 255 bytes.
    if (base == file_name) return true;
    return name.size() == 255 && !base.empty() && file_name.starts_with(base);
}

int remove_leftover_temporaries(const QString& folder, const std::vector<std::string>& file_names,
                                std::chrono::system_clock::time_point older_than) {
    const QDir dir(folder);
    const QDateTime limit = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(older_than.time_since_epoch())
            .count());
    int removed = 0;
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink() || entry.lastModified() >= limit) continue;
        const std::string name = QFile::encodeName(entry.fileName()).toStdString();
        const bool ours = std::ranges::any_of(
            file_names, [&name](const std::string& file) { return is_temporary_of(name, file); });
        if (ours && QFile::remove(entry.absoluteFilePath())) ++removed;
    }
    return removed;
}

}  // namespace velnor::shell
