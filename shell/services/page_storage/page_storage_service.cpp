#include "page_storage_service.h"

#include <QWebEngineProfile>

#include "app.h"
#include "storage_folder_facts.h"

namespace velnor::shell {

PageStorageService::PageStorageService() {
    add_command("status", [this](App&, const ServiceCall&, CommandReply reply) {
        watch_->when_fresh([this, reply = std::move(reply)](const PageStorageHealth& health) {
            reply(QJsonValue(health_message(watch_->folder(), health)));
        });
    });
}

void PageStorageService::attach(App& app) {
    const std::string folder = app.profile()->persistentStoragePath().toStdString();
    watch_ = std::make_unique<PageStorageWatch>(
        folder, &read_storage_folder_facts, [&app, folder](const PageStorageHealth& health) {
            app.events().emit_event(kPageStorageEvent, health_message(folder, health));
        });
}

std::unique_ptr<HostService> init_page_storage_plugin() {
    return std::make_unique<PageStorageService>();
}

}  // namespace velnor::shell
