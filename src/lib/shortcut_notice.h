#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/notification/notification_backend.h"

namespace velnor::shell {
class NotificationService;
}

namespace velnor {

// The desktop notification that says the quick-note shortcut is not active. It is kept until a
// shortcut registers, and then withdrawn, so that it never outlasts what it says. Used on the
// UI thread only, where the commands, setup and the notification answers all run.
class ShortcutNotice {
  public:
    explicit ShortcutNotice(shell::NotificationService& notifications)
        : notifications_(notifications) {}

    // Tells that `text` could not be registered for `cause`, in place of any notice told before.
    void tell(const std::string& text, const std::string& cause);
    // Tells that the desktop lets no program set a global shortcut, and that a key bound there to
    // `command` opens the quick note. Told once per run, at start.
    void tell_no_portal(const std::string& command);
    // Takes the notice off the screen; one still on its way is withdrawn once the server has
    // numbered it.
    void withdraw();

  private:
    void show(const shell::Notification& notice);

    shell::NotificationService& notifications_;
    std::optional<shell::NotificationId> shown_;
    // Grows at every tell and withdraw, so that an answer to an earlier tell is known as stale.
    std::uint64_t generation_ = 0;
};

// The notice's text: the shortcut text and the registration's error text.
[[nodiscard]] shell::Notification shortcut_not_active_notification(const std::string& text,
                                                                   const std::string& cause);
// The notice where the desktop has no shortcut portal: the command to bind there instead.
[[nodiscard]] shell::Notification no_shortcut_portal_notification(const std::string& command);

}  // namespace velnor
