#include "notification_service.h"

namespace velnor::shell {

NotificationService::NotificationService(std::unique_ptr<NotificationBackend> backend)
    : backend_(backend ? std::move(backend) : make_system_notification_backend()) {}

void NotificationService::show_notification(const QString& title, const QString& body,
                                            NotificationBackend::Shown shown) {
    backend_->show(Notification{title, body}, std::move(shown));
}

void NotificationService::close_notification(NotificationId id) { backend_->close(id); }

std::unique_ptr<NotificationService> init_notification_plugin(
    std::unique_ptr<NotificationBackend> backend) {
    return std::make_unique<NotificationService>(std::move(backend));
}

}  // namespace velnor::shell
