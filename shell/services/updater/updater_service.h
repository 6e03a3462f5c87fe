#pragma once

#include <memory>

#include "host_service.h"

namespace velnor::shell {

// Update check, download, signature check and install. Registered in its place among
// the services; its commands arrive with the update flow.
class UpdaterService : public CommandTableService {
  public:
    std::string name() const override { return "updater"; }
};

std::unique_ptr<HostService> init_updater_plugin();

}  // namespace velnor::shell
