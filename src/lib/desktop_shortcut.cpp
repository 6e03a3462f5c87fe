#include "desktop_shortcut.h"

#include "app.h"
#include "quick_note_window.h"
#include "services/global_shortcut/desktop_shortcut_service.h"
#include "services/global_shortcut/xdg_trigger.h"
#include "settings_files.h"
#include "settings_state.h"
#include "shortcut_notice.h"
#include "shortcut_status.h"

namespace velnor {
namespace {

using shell::PortalAnswer;

// The desktop's presses open the quick note, as the program's own shortcut does; releases do
// nothing.
void listen_for_presses(shell::App& app, shell::DesktopShortcutPortal& portal) {
    portal.set_listener([&app](shell::ShortcutState state, const QString&) {
        if (state == shell::ShortcutState::Pressed) open_quick_note_window(app);
    });
}

}  // namespace

std::string no_portal_reason() {
    return std::string(
               "this desktop does not let programs set a global shortcut. Add one in "
               "the desktop's keyboard settings that runs ") +
           kQuickNoteCommand;
}

void bind_shortcut_through_desktop_at_start(shell::App& app, const ProgramServices& services,
                                            const std::string& text) {
    auto& status = app.get_app_state<ShortcutStatus>();
    const auto shortcut = shell::parse_shortcut_text(text);
    if (!shortcut) return status.set_failed(shortcut.error());
    // Not in force until the desktop says so.
    status.set_failed("the desktop has not answered yet");
    shell::DesktopShortcutPortal& portal = services.desktop_shortcuts.portal();
    listen_for_presses(app, portal);
    portal.bind(QString::fromStdString(shell::xdg_trigger(*shortcut)),
                [&app, text](const PortalAnswer& answer) {
                    auto& status = app.get_app_state<ShortcutStatus>();
                    auto& notice = app.get_app_state<ShortcutNotice>();
                    switch (answer.outcome) {
                        case PortalAnswer::Outcome::Bound:
                            return status.set_held_by_desktop(answer.text);
                        case PortalAnswer::Outcome::NoPortal:
                            status.set_no_portal(no_portal_reason());
                            return notice.tell_no_portal(kQuickNoteCommand);
                        case PortalAnswer::Outcome::Refused:
                            status.set_failed(answer.text);
                            return notice.tell(text, answer.text);
                    }
                });
}

void set_shortcut_through_desktop(shell::App& app, const ProgramServices& services,
                                  const std::string& new_text, shell::CommandReply reply) {
    const auto wanted = shell::parse_shortcut_text(new_text);
    if (!wanted) return reply(Error{"Invalid shortcut format: " + wanted.error()});
    services.desktop_shortcuts.portal().bind(
        QString::fromStdString(shell::xdg_trigger(*wanted)),
        [&app, new_text, reply](const PortalAnswer& answer) {
            auto& status = app.get_app_state<ShortcutStatus>();
            if (answer.outcome == PortalAnswer::Outcome::NoPortal) {
                status.set_no_portal(no_portal_reason());
                return reply(Error{"Failed to register shortcut: " + no_portal_reason()});
            }
            if (answer.outcome == PortalAnswer::Outcome::Refused)
                return reply(Error{"Failed to register shortcut: " + answer.text});
            // The desktop holds what it answered, whatever the file says next.
            status.set_held_by_desktop(answer.text);
            app.get_app_state<ShortcutNotice>().withdraw();
            if (auto written =
                    write_settings_file(settings_file_path(app, kShortcutSetting), new_text);
                !written)
                return reply(Error{written.error()});
            app.get_app_state<ShortcutConfig>().set_shortcut(new_text);
            reply(QJsonValue());
        });
}

}  // namespace velnor
