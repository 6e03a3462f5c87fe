#pragma once

#include "notification_backend.h"

namespace velnor::shell {

// Notifications through the desktop's org.freedesktop.Notifications server on the session
// bus. The call is asynchronous, so a slow server never stalls the windows.
class DbusNotificationBackend : public NotificationBackend {
  public:
    void show(const Notification& notification, Shown shown) override;
    void close(NotificationId id) override;
};

// The start of every error text when nothing on the bus can show notifications.
inline constexpr const char* kNoNotificationService = "No notification service: ";

}  // namespace velnor::shell
