#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "result.h"

namespace velnor::shell {

// A package on its way to replacing the program file: written into a temporary file beside
// it, then renamed over it in one step. Until `commit` the program file is untouched; an
// install that does not commit removes its temporary file.
class PackageInstall {
  public:
    // Fails when `target` is not a file or its folder takes no new file; removes the
    // temporary files that an install cut short by a crash left behind.
    static Result<std::unique_ptr<PackageInstall>> begin(const QString& target);
    ~PackageInstall();
    PackageInstall(const PackageInstall&) = delete;
    PackageInstall& operator=(const PackageInstall&) = delete;

    Result<void> write(std::span<const uint8_t> bytes);
    [[nodiscard]] uint64_t size() const { return size_; }
    // The written bytes at once (a legacy signature is checked over the whole file).
    Result<void> read_all(const std::function<Result<void>(std::span<const uint8_t>)>& use) const;
    // Gives the file the target's mode, makes it durable and renames it over the target.
    Result<void> commit();

    [[nodiscard]] const QString& temp_path() const { return temp_path_; }

  private:
    PackageInstall(QString target, QString temp_path, int fd)
        : target_(std::move(target)), temp_path_(std::move(temp_path)), fd_(fd) {}

    QString target_;
    QString temp_path_;
    int fd_ = -1;
    uint64_t size_ = 0;
    bool committed_ = false;
};

// The names of temporary files an install of `target` makes.
[[nodiscard]] QString package_temp_prefix(const QString& target);

}  // namespace velnor::shell
