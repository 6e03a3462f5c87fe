#pragma once

#include <optional>
#include <string>
#include <vector>

#include "services/notification/notification_backend.h"

namespace velnor::shell {

// A backend without a desktop: records what it shows and withdraws, numbering the notifications
// from 1 as a server does, or fails as a missing notification server would. It can also hold
// its answers back, as a server that is slow to answer does.
class FakeNotificationBackend : public NotificationBackend {
  public:
    void show(const Notification& notification, Shown shown) override;
    void close(NotificationId id) override { closed_.push_back(id); }

    void fail_with(std::string error) { error_ = std::move(error); }
    // Until answer_held, each notification is shown but its id not yet answered.
    void hold_answers() { holding_ = true; }
    void answer_held();

    [[nodiscard]] const std::vector<Notification>& shown() const { return shown_; }
    [[nodiscard]] const std::vector<NotificationId>& closed() const { return closed_; }

  private:
    std::optional<std::string> error_;
    bool holding_ = false;
    std::vector<Shown> held_;
    std::vector<Notification> shown_;
    std::vector<NotificationId> closed_;
};

}  // namespace velnor::shell
