#pragma once

#include <QJsonValue>
#include <QPointer>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "command_authority.h"
#include "page_channels.h"

namespace velnor::shell {

// One call as the transport hands it over. The labels come from the host's own record of
// the calling page, never from the message.
struct PageCall {
    std::string run_key;
    std::string key;  // as the page sent it
    QJsonValue args;
    std::string window_label;
    std::string webview_label;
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

// What the check needs besides the call.
struct PageCallContext {
    std::string_view ipc_invoke_key;
    const config::CommandAuthority& authority;
    std::mutex& authority_lock;
    // Whether a registered service of that name has that command.
    std::function<bool(std::string_view service, std::string_view command)> service_has_command;
};

[[nodiscard]] config::CallOrigin classify_origin(const QUrl& page_url);

// The command check and routing of one call; the own-command "not found" answer is the
// command handler's, since only it knows its names.
[[nodiscard]] CallDecision decide_page_call(const PageCallContext& context, const PageCall& call);

std::string not_allowed_text(std::string_view key);
std::string not_found_text(std::string_view name);

}  // namespace velnor::shell
