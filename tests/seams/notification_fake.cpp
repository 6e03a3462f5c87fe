#include "notification_fake.h"

namespace velnor::shell {

void FakeNotificationBackend::show(const Notification& notification, Done done) {
    if (error_) return done(Error{*error_});
    shown_.push_back(notification);
    done({});
}

}  // namespace velnor::shell
