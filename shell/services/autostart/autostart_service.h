#pragma once

#include <QStringList>
#include <memory>

#include "autostart_backend.h"
#include "host_service.h"

namespace velnor::shell {

// "autostart": logon start of this program with the configured launch arguments, through
// the platform's backend.
class AutostartService : public PageCommandService {
  public:
    explicit AutostartService(QStringList launch_arguments);
    std::string name() const override { return "autostart"; }
    void attach(App& app) override;

  private:
    QStringList launch_arguments_;
    std::unique_ptr<AutostartBackend> backend_;
};

std::unique_ptr<HostService> init_autostart_plugin(QStringList launch_arguments);

}  // namespace velnor::shell
