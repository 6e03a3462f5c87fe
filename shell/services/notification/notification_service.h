#pragma once

#include <memory>

#include "host_service.h"
#include "notification_backend.h"

namespace velnor::shell {

// "notification": desktop notifications for the program; pages call none of its commands.
class NotificationService : public HostService {
  public:
    // Without a backend, the platform's own.
    explicit NotificationService(std::unique_ptr<NotificationBackend> backend = nullptr);

    [[nodiscard]] std::string name() const override { return "notification"; }

    // `shown` runs once, on the UI thread, with the notification's id, or with the error text
    // when nothing was shown.
    void show_notification(const QString& title, const QString& body,
                           NotificationBackend::Shown shown);
    // Withdraws a notification that show_notification answered with `id`.
    void close_notification(NotificationId id);

  private:
    std::unique_ptr<NotificationBackend> backend_;
};

std::unique_ptr<NotificationService> init_notification_plugin(
    std::unique_ptr<NotificationBackend> backend = nullptr);

}  // namespace velnor::shell
