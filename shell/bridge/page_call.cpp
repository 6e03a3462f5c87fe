#include "page_call.h"

#include "app_origin.h"

namespace velnor::shell {

std::string not_allowed_text(std::string_view key) {
    return "Command " + std::string(key) + " not allowed by ACL";
}

std::string not_found_text(std::string_view name) {
    return "Command " + std::string(name) + " not found";
}

config::CallOrigin classify_origin(const QUrl& page_url) {
    if (is_app_origin(page_url)) return {config::OriginKind::Local, {}};
    return {config::OriginKind::Remote, page_url.toString().toStdString()};
}

CallDecision decide_page_call(const PageCallContext& context, const PageCall& call) {
    CallDecision decision;
    if (call.run_key != context.ipc_invoke_key) return decision;  // Drop: unanswered

    const config::CallOrigin origin = classify_origin(call.page_url);
    std::optional<std::vector<config::CommandGrant>> grants = config::find_grants(
        context.authority, call.key, call.window_label, call.window_label, origin);

    constexpr std::string_view kPrefix = "plugin:";
    const bool is_service_call = call.key.starts_with(kPrefix);
    const bool proceeds = is_service_call ? grants.has_value()
                                          : (origin.kind == config::OriginKind::Local &&
                                             !context.authority.has_app_manifest) ||
                                                grants.has_value();
    if (!proceeds) {
        decision.route = CallRoute::Reject;
        decision.error = not_allowed_text(call.key);
        return decision;
    }

    if (!is_service_call) {
        decision.route = CallRoute::OwnCommand;
        decision.command = call.key;
        return decision;
    }

    const std::string_view rest = std::string_view(call.key).substr(kPrefix.size());
    const size_t bar = rest.find('|');
    const std::string_view service = rest.substr(0, bar);
    std::string_view command;
    if (bar != std::string_view::npos) {
        command = rest.substr(bar + 1);
        command = command.substr(0, command.find('|'));  // a third piece is ignored
    }
    if (!context.service_has_command(service, command)) {
        decision.route = CallRoute::Reject;
        decision.error = not_found_text(command);
        return decision;
    }
    decision.route = CallRoute::Service;
    decision.service = std::string(service);
    decision.command = std::string(command);
    decision.grants = std::move(grants).value();
    return decision;
}

}  // namespace velnor::shell
