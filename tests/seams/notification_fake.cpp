#include "notification_fake.h"

namespace velnor::shell {

void FakeNotificationBackend::show(const Notification& notification, Shown shown) {
    if (error_) return shown(Error{*error_});
    shown_.push_back(notification);
    if (holding_) {
        held_.push_back(std::move(shown));
        return;
    }
    shown(NotificationId(shown_.size()));
}

void FakeNotificationBackend::answer_held() {
    holding_ = false;
    // The held notifications are the last ones shown, in order.
    const auto first = NotificationId(shown_.size() - held_.size() + 1);
    std::vector<Shown> held = std::move(held_);
    held_.clear();
    for (std::size_t i = 0; i < held.size(); ++i) held[i](NotificationId(first + i));
}

}  // namespace velnor::shell
