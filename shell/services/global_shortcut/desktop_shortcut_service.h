#pragma once

#include <memory>

#include "desktop_shortcut_portal.h"
#include "host_service.h"

namespace velnor::shell {

// "desktop-shortcut": the desktop's shortcut portal, for a Wayland session, where the program
// cannot take keys for the whole desktop itself. Pages call none of its commands.
class DesktopShortcutService : public HostService {
  public:
    [[nodiscard]] std::string name() const override { return "desktop-shortcut"; }
    void attach(App& app) override;

    // Made on the first use, on the application's session-bus connection.
    [[nodiscard]] DesktopShortcutPortal& portal();

  private:
    App* app_ = nullptr;
    DesktopShortcutPortal* portal_ = nullptr;  // owned by the application
};

std::unique_ptr<DesktopShortcutService> init_desktop_shortcut_plugin();

}  // namespace velnor::shell
