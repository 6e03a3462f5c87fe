#include "process_service.h"

#include <QTimer>

#include "app.h"
#include "call_args.h"

namespace velnor::shell {
namespace {

// Long enough for the answer to reach the page before the loop stops.
constexpr int kReplyGraceMs = 50;

}  // namespace

ProcessService::ProcessService() {
    add_command("exit", [](App& app, const ServiceCall& call, CommandReply reply) {
        auto code = call.arguments().optional_integer("code");
        if (!code) return reply(Error{code.error()});
        reply(QJsonValue());
        QTimer::singleShot(kReplyGraceMs, &app,
                           [&app, code = code->value_or(0)] { app.exit_app(code); });
    });
    add_command("restart", [](App& app, const ServiceCall&, CommandReply reply) {
        reply(QJsonValue());
        QTimer::singleShot(kReplyGraceMs, &app, [&app] { app.request_restart(); });
    });
}

std::unique_ptr<HostService> init_process_plugin() { return std::make_unique<ProcessService>(); }

}  // namespace velnor::shell
