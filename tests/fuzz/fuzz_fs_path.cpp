// A file-system call's arguments as a page sends them: the path reader refuses "..", and the
// configured scope admits only what lies below the (private) home folder of this run.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "capabilities.h"
#include "services/fs/fs_scope.h"
#include "services/fs/path_argument.h"

using namespace velnor::shell;

namespace {

struct Scope {
    QString home;
    BaseDirectoryResolver resolve;
    CompiledScope configured;
    FileSystemScope picks;
};

Scope* scope = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QTemporaryDir dir;
    const QString home = QDir(dir.path()).canonicalPath();
    QDir(home).mkpath("Documents/sub");
    QDir(home).mkpath("Downloads");
    qputenv("HOME", home.toUtf8());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, (home + "/." + name).toUtf8());
    auto capabilities = velnor::config::build_capabilities();
    if (!capabilities.ok()) std::abort();
    scope = new Scope{home, system_base_directories("com.velnor.desktop"), {}, {}};
    scope->configured =
        compile_scope({capabilities.value().global_scopes.at("fs")}, scope->resolve);
    scope->picks.allow_picked(home + "/Downloads", PickDepth::DirectEntries);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonObject args = QJsonDocument::fromJson(bytes).object();
    auto path = read_path_argument("read_text_file", args, scope->resolve);
    if (!path.ok()) return 0;
    if (path.value().split('/').contains("..")) std::abort();
    auto admitted = scope->picks.authorize(path.value(), scope->configured);
    if (admitted.ok() && !admitted.value().startsWith(scope->home + "/") &&
        admitted.value() != scope->home)
        std::abort();
    return 0;
}
