#pragma once

#include <memory>

#include "host_service.h"

namespace velnor::shell {

// "shell": hands http, https, mailto and tel addresses to the application's URL opener; its
// page script sends links with target "_blank" there instead of into a window.
class ShellService : public CommandTableService {
  public:
    ShellService();

    [[nodiscard]] std::string name() const override { return "shell"; }
    [[nodiscard]] std::vector<QString> page_scripts() const override;
};

std::unique_ptr<HostService> init_shell_plugin();

}  // namespace velnor::shell
