#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "result.h"

namespace velnor::shell {

struct Notification {
    QString title;
    QString body;
};

// The notification server's own number for a notification it shows, by which it can be
// withdrawn.
using NotificationId = std::uint32_t;

// Shows desktop notifications and withdraws them. `shown` runs once on the UI thread, with the
// notification's id, or with the error text when it could not be shown.
class NotificationBackend {
  public:
    using Shown = std::function<void(Result<NotificationId>)>;

    virtual ~NotificationBackend() = default;
    virtual void show(const Notification& notification, Shown shown) = 0;
    // Takes a notification that `show` answered with `id` off the screen. Nothing is answered:
    // one that the user or the server's time-out already removed is gone either way.
    virtual void close(NotificationId id) = 0;
};

// The platform's own backend. Each platform's file list brings its definition (the desktop's
// notification server over D-Bus on Linux; on a platform without one, a backend whose every
// notification fails with a text that says so).
[[nodiscard]] std::unique_ptr<NotificationBackend> make_system_notification_backend();

}  // namespace velnor::shell
