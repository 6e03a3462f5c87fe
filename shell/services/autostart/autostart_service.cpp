#include "autostart_service.h"

#include <QCoreApplication>

#include "app.h"

namespace velnor::shell {

AutostartService::AutostartService(QStringList launch_arguments)
    : launch_arguments_(std::move(launch_arguments)) {
    add_command("is_enabled", [this](App&, const ServiceCall&, CommandReply reply) {
        auto enabled = backend_->is_enabled();
        if (!enabled) return reply(Error{enabled.error()});
        reply(QJsonValue(enabled.value()));
    });
    add_command("enable", [this](App&, const ServiceCall&, CommandReply reply) {
        auto done = backend_->enable(QCoreApplication::applicationFilePath(), launch_arguments_);
        if (!done) return reply(Error{done.error()});
        reply(QJsonValue());
    });
    add_command("disable", [this](App&, const ServiceCall&, CommandReply reply) {
        auto done = backend_->disable();
        if (!done) return reply(Error{done.error()});
        reply(QJsonValue());
    });
}

void AutostartService::attach(App& app) {
    backend_ = make_system_autostart_backend(app.context().configuration.identifier);
}

std::unique_ptr<HostService> init_autostart_plugin(QStringList launch_arguments) {
    return std::make_unique<AutostartService>(std::move(launch_arguments));
}

}  // namespace velnor::shell
