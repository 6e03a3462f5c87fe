#pragma once

#include <QJsonValue>
#include <QString>
#include <mutex>
#include <optional>
#include <vector>

#include "command_authority.h"
#include "path_glob.h"
#include "paths/base_directory_resolver.h"
#include "result.h"

namespace velnor::shell {

// The configured patterns, with their base directories resolved for this user.
struct CompiledScope {
    std::vector<PathGlob> allow;
    std::vector<PathGlob> deny;
};

// One entry of a scope record ({"path": "$HOME/**"} or the bare text) as a glob: a first
// component that is a base-directory variable becomes that folder, and the plain folders at
// the front have their links resolved, so they compare with resolved request paths. Nothing
// when the variable's folder is unknown or the pattern is not absolute: the entry admits
// (or denies) nothing.
[[nodiscard]] std::optional<PathGlob> compile_scope_entry(const QJsonValue& entry,
                                                          const BaseDirectoryResolver& resolve);

[[nodiscard]] CompiledScope compile_scope(const std::vector<config::ScopeRecord>& records,
                                          const BaseDirectoryResolver& resolve);

// What a dialog pick admits: the file itself, or a folder with its direct entries or with
// all below it.
enum class PickDepth { Path, DirectEntries, Recursive };

[[nodiscard]] std::string forbidden_path_text(const QString& path);

// What a path the user picked in a dialog widens: the file-system service's run-time list.
class ScopeWidening {
  public:
    virtual ~ScopeWidening() = default;
    virtual void allow_picked(const QString& path, PickDepth depth) = 0;
};

// The file-system service's run-time list, to which dialog picks are added for the rest of
// the run, and the decision on a requested path. Safe to use from any thread.
class FileSystemScope : public ScopeWidening {
  public:
    void allow_picked(const QString& path, PickDepth depth) override;

    // The resolved path to read or write when `requested` (absolute, no "..") is admitted;
    // otherwise "forbidden path: " and `requested`. Deny patterns come first, then the
    // picks, then the configured allow patterns.
    [[nodiscard]] Result<QString> authorize(const QString& requested,
                                            const CompiledScope& configured) const;

  private:
    mutable std::mutex mutex_;
    std::vector<PathGlob> picked_;
};

}  // namespace velnor::shell
