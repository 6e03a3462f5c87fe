#include "runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <optional>

#include "base_directory_resolver.h"
#include "folder_facts.h"

namespace velnor::shell {
namespace {

constexpr const char* kFallbackName = "velnor-runtime";

// Makes `folder` with mode 0700 unless something already stands there, which the caller then
// judges as it is: mkdir never follows a link in the last component.
Result<void> make_private(const QString& folder, const char* what) {
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return Error{std::string("cannot create ") + what + " " + folder.toStdString() + ": " +
                     std::strerror(errno)};
    return {};
}

// The cache folder may lead elsewhere (a cache on another disk), but another user who can
// write in it could put a folder of theirs in the place of ours.
Result<void> check_cache_folder(const QString& cache, uid_t uid) {
    if (folder_facts(cache, Links::Followed).kind == FolderFacts::Kind::Missing) {
        // Its parents as any folder is made; the cache folder itself private, as XDG asks.
        // A failure shows in the check below.
        (void)QDir().mkpath(QFileInfo(cache).absolutePath());
        if (auto made = make_private(cache, "cache folder"); !made) return made;
    }
    if (auto why = why_not_private(folder_facts(cache, Links::Followed), uid, OthersMay::Read))
        return Error{"cache folder " + cache.toStdString() + " " + *why};
    return {};
}

Result<QString> private_fallback(const Result<QString>& cache, uid_t uid) {
    if (!cache)
        return Error{
            "no runtime folder: XDG_RUNTIME_DIR is unusable and there is no cache "
            "folder (neither XDG_CACHE_HOME nor HOME is an absolute path)"};
    if (auto checked = check_cache_folder(cache.value(), uid); !checked)
        return Error{checked.error()};
    const QString folder = QDir(cache.value()).filePath(kFallbackName);
    if (auto made = make_private(folder, "runtime folder"); !made) return Error{made.error()};
    if (auto why =
            why_not_private(folder_facts(folder, Links::AsThemselves), uid, OthersMay::Nothing))
        return Error{"runtime folder " + folder.toStdString() + " " + *why};
    return folder;
}

}  // namespace

Result<RuntimeFolder> runtime_folder_for(const QString& xdg_runtime_dir,
                                         const Result<QString>& cache_folder, uid_t uid) {
    std::optional<std::string> refused;
    if (!xdg_runtime_dir.isEmpty()) {
        refused = QDir::isAbsolutePath(xdg_runtime_dir)
                      ? why_not_private(folder_facts(xdg_runtime_dir, Links::AsThemselves), uid,
                                        OthersMay::Nothing)
                      : "is not an absolute path";
        if (!refused) return RuntimeFolder{xdg_runtime_dir, {}};
    }
    const std::string xdg = "XDG_RUNTIME_DIR " + xdg_runtime_dir.toStdString();
    auto fallback = private_fallback(cache_folder, uid);
    if (!fallback) {
        if (!refused) return Error{fallback.error()};
        return Error{fallback.error() + " (and " + xdg + " " + *refused + ")"};
    }
    RuntimeFolder chosen{fallback.value(), {}};
    if (refused)
        chosen.refusal = "Velnor: not using " + xdg + ": it " + *refused + "; using " +
                         fallback.value().toStdString() + " instead";
    return chosen;
}

Result<RuntimeFolder> runtime_folder() {
    return runtime_folder_for(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                              resolve_base_directory(BaseDirectory::Cache, {}), ::getuid());
}

}  // namespace velnor::shell
