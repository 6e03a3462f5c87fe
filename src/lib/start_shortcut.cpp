#include "start_shortcut.h"

#include "app.h"
#include "desktop_shortcut.h"
#include "services/global_shortcut/global_shortcut_service.h"
#include "shortcut_handler.h"
#include "shortcut_notice.h"
#include "shortcut_status.h"

namespace velnor {

void register_shortcut_at_start(shell::App& app, const ProgramServices& services,
                                const std::string& text) {
    // In a Wayland session no X grab is made, even on XWayland: it would see keys only while an
    // X11 window has the focus, and the settings page would call it active.
    if (services.road == shell::ShortcutRoad::DesktopPortal)
        return bind_shortcut_through_desktop_at_start(app, services, text);
    auto& status = app.get_app_state<ShortcutStatus>();
    // A text that does not parse was written by hand; only the settings page says so.
    const auto shortcut = shell::parse_shortcut_text(text);
    if (!shortcut) {
        status.set_failed(shortcut.error());
        return;
    }
    auto registered = services.shortcuts.register_shortcut(*shortcut, &on_quick_note_shortcut);
    if (registered) {
        status.set_registered();
        return;
    }
    status.set_failed(registered.error());
    app.get_app_state<ShortcutNotice>().tell(text, registered.error());
}

}  // namespace velnor
