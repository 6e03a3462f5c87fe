#include "notification_backend.h"

namespace velnor::shell {
namespace {

class UnsupportedNotificationBackend : public NotificationBackend {
  public:
    void show(const Notification&, Done done) override {
        done(Error{"Notifications are not supported on this platform"});
    }
};

}  // namespace

std::unique_ptr<NotificationBackend> make_system_notification_backend() {
    return std::make_unique<UnsupportedNotificationBackend>();
}

}  // namespace velnor::shell
