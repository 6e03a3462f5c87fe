#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "fs_scope.h"
#include "host_service.h"
#include "paths/base_directory_resolver.h"

namespace velnor::shell {

// "fs": whole text files read and written within the file-system scope and the paths the
// user picked in a dialog during this run.
class FsService : public PageCommandService {
  public:
    // Without a resolver, base directories are the system's folders for the application.
    explicit FsService(BaseDirectoryResolver resolve = {});

    [[nodiscard]] std::string name() const override { return "fs"; }
    void attach(App& app) override;

    // The run-time list the dialog service adds picks to.
    [[nodiscard]] std::shared_ptr<ScopeWidening> picks() const { return scope_; }

    // Decides on the worker, where links are resolved, the resolved path to use.
    using Admission = std::function<Result<QString>()>;
    // The call's "path" argument as sent, and its admission by the scope; for another service
    // that writes a file of its own making by the same rules.
    [[nodiscard]] Result<std::pair<QString, Admission>> admit(App& app,
                                                              const ServiceCall& call) const;

  private:
    struct ConfiguredScope;
    void read_text_file(App& app, const ServiceCall& call, CommandReply reply) const;
    void write_text_file(App& app, const ServiceCall& call, CommandReply reply) const;

    BaseDirectoryResolver resolve_;
    std::shared_ptr<FileSystemScope> scope_ = std::make_shared<FileSystemScope>();
    // The service's global scope, compiled on first use.
    std::shared_ptr<ConfiguredScope> configured_;
};

std::unique_ptr<FsService> init_fs_plugin();

}  // namespace velnor::shell
