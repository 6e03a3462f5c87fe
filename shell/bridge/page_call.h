#pragma once

#include <QJsonValue>
#include <QPointer>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "command_authority.h"
#include "page_channels.h"

namespace velnor::shell {

// One call as the transport hands it over. The label comes from the host's own record of
// the calling page, never from the message; each window holds one web view, which goes by
// the window's label.
struct PageCall {
    std::string run_key;
    std::string key;  // as the page sent it
    QJsonValue args;
    std::string window_label;
    QUrl page_url;
    QPointer<PageChannels> page_channels = nullptr;
    uint64_t document = 0;  // the calling document's id (BridgeEndpoint)
};

enum class CallRoute {
    Drop,        // no run key: no answer at all
    Reject,      // `error` goes back as the promise's rejection
    Service,     // to `service` with `command` and `grants`
    OwnCommand,  // to the program's command handler under `command`
};

struct CallDecision {
    CallRoute route = CallRoute::Drop;
    std::string error;
    std::string service;
    std::string command;
    std::vector<config::CommandGrant> grants;
};

// What the check needs besides the call. The authority never changes after start-up, so
// checks read it without a lock.
struct PageCallContext {
    std::string_view ipc_invoke_key;
    const config::CommandAuthority& authority;
    // Whether a registered service of that name has that command.
    std::function<bool(std::string_view service, std::string_view command)> service_has_command;
};

[[nodiscard]] config::CallOrigin classify_origin(const QUrl& page_url);

// The command check and routing of one call. An own command the handler does not know is
// answered with not_found_text by the caller, since only the handler knows its names.
[[nodiscard]] CallDecision decide_page_call(const PageCallContext& context, const PageCall& call);

// "Command {key} not allowed by ACL"
[[nodiscard]] std::string not_allowed_text(std::string_view key);
// "Command {name} not found": the one answer for a command no service or handler takes.
[[nodiscard]] std::string not_found_text(std::string_view name);

}  // namespace velnor::shell
