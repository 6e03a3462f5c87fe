#pragma once

#include <memory>

#include "host_service.h"

namespace velnor::shell {

// Ends or restarts the program for the front end (a restart follows an update).
class ProcessService : public PageCommandService {
  public:
    ProcessService();
    std::string name() const override { return "process"; }
};

std::unique_ptr<HostService> init_process_plugin();

}  // namespace velnor::shell
