#include "shortcut_notice.h"

#include <utility>

#include "services/notification/notification_service.h"

namespace velnor {

shell::Notification shortcut_not_active_notification(const std::string& text,
                                                     const std::string& cause) {
    return {QStringLiteral("Quick-note shortcut not active"),
            QString::fromStdString(text + " could not be registered: " + cause +
                                   ". Choose another shortcut in Settings.")};
}

shell::Notification no_shortcut_portal_notification(const std::string& command) {
    return {QStringLiteral("Quick-note shortcut not active"),
            QString::fromStdString("This desktop does not let programs set a global shortcut. "
                                   "Add one in the desktop's keyboard settings that runs: " +
                                   command)};
}

void ShortcutNotice::tell(const std::string& text, const std::string& cause) {
    show(shortcut_not_active_notification(text, cause));
}

void ShortcutNotice::tell_no_portal(const std::string& command) {
    show(no_shortcut_portal_notification(command));
}

void ShortcutNotice::show(const shell::Notification& notice) {
    withdraw();
    const std::uint64_t told = ++generation_;
    // The notice lives as long as the program, so the answer may always come back to it.
    notifications_.show_notification(notice.title, notice.body,
                                     [this, told](Result<shell::NotificationId> shown) {
                                         // Where there is no notification server the settings page
                                         // still says it.
                                         if (!shown) return;
                                         if (told != generation_)
                                             return notifications_.close_notification(*shown);
                                         shown_ = *shown;
                                     });
}

void ShortcutNotice::withdraw() {
    ++generation_;
    if (shown_) notifications_.close_notification(*std::exchange(shown_, std::nullopt));
}

}  // namespace velnor
