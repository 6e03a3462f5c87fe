#include "executable_path.h"

#include <filesystem>
#include <system_error>

namespace velnor::shell {
namespace {

QString read_executable_path() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? QString() : QString::fromStdString(path.string());
}

}  // namespace

const QString& executable_path() {
    static const QString path = read_executable_path();
    return path;
}

}  // namespace velnor::shell
