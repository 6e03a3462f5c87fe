#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "result.h"

namespace velnor::shell {

struct Notification {
    QString title;
    QString body;
};

// Shows desktop notifications; `done` runs once on the UI thread, with the error text
// when the notification could not be shown.
class NotificationBackend {
  public:
    using Done = std::function<void(Result<void>)>;

    virtual ~NotificationBackend() = default;
    virtual void show(const Notification& notification, Done done) = 0;
};

// The platform's own backend. Each platform's file list brings its definition (the desktop's
// notification server over D-Bus on Linux; on a platform without one, a backend whose every
// notification fails with a text that says so).
[[nodiscard]] std::unique_ptr<NotificationBackend> make_system_notification_backend();

}  // namespace velnor::shell
