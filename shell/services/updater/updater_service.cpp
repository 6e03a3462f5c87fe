#include "updater_service.h"

namespace velnor::shell {

std::unique_ptr<HostService> init_updater_plugin() { return std::make_unique<UpdaterService>(); }

}  // namespace velnor::shell
