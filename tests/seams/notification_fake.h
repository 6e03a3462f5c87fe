#pragma once

#include <optional>
#include <string>
#include <vector>

#include "services/notification/notification_backend.h"

namespace velnor::shell {

// A backend without a desktop: records what it shows, or fails as a missing notification
// server would.
class FakeNotificationBackend : public NotificationBackend {
  public:
    void show(const Notification& notification, Done done) override;

    void fail_with(std::string error) { error_ = std::move(error); }
    [[nodiscard]] const std::vector<Notification>& shown() const { return shown_; }

  private:
    std::optional<std::string> error_;
    std::vector<Notification> shown_;
};

}  // namespace velnor::shell
