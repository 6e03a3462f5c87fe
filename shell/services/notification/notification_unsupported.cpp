#include "notification_backend.h"

namespace velnor::shell {
namespace {

class UnsupportedNotificationBackend : public NotificationBackend {
  public:
    void show(const Notification&, Shown shown) override {
        shown(Error{"Notifications are not supported on this platform"});
    }
    // No notification was ever shown, so none can be withdrawn.
    void close(NotificationId) override {}
};

}  // namespace

std::unique_ptr<NotificationBackend> make_system_notification_backend() {
    return std::make_unique<UnsupportedNotificationBackend>();
}

}  // namespace velnor::shell
