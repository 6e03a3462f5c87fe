#include "desktop_shortcut_service.h"

#include "app.h"

namespace velnor::shell {

void DesktopShortcutService::attach(App& app) { app_ = &app; }

DesktopShortcutPortal& DesktopShortcutService::portal() {
    if (!portal_) portal_ = new DesktopShortcutPortal(QDBusConnection::sessionBus(), app_);
    return *portal_;
}

std::unique_ptr<DesktopShortcutService> init_desktop_shortcut_plugin() {
    return std::make_unique<DesktopShortcutService>();
}

}  // namespace velnor::shell
