#pragma once

#include <QString>
#include <functional>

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

}  // namespace velnor::shell
