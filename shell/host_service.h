#pragma once

#include <QJsonValue>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/page_channels.h"
#include "call_args.h"
#include "command_authority.h"
#include "result.h"

namespace velnor::shell {

class App;

// Answers a page's call exactly once, on the UI thread: a JSON value, or an error text
// that rejects the page's promise.
using CommandReply = std::function<void(Result<QJsonValue>)>;

// One call that passed the command check, as a service receives it.
struct ServiceCall {
    std::string command;  // the part of the key after "|"
    QJsonValue args;
    std::string window_label;
    std::vector<config::CommandGrant> grants;
    // The calling page's channels; null for a call that came from no page.
    QPointer<PageChannels> page_channels = nullptr;
    uint64_t document = 0;  // the calling document's id (BridgeEndpoint)

    // The arguments, read under the command's own name.
    [[nodiscard]] CallArgs arguments() const { return CallArgs(command, args); }
    // The channel a command argument names, bound to the calling document.
    [[nodiscard]] Result<PageChannel> channel(const QJsonValue& argument) const;
};

// A host service of the shell: what it adds to the program's start and to its pages.
// Services whose commands pages call are PageCommandServices.
class HostService {
  public:
    virtual ~HostService() = default;

    // The name in its command keys, "plugin:<name>|<command>".
    [[nodiscard]] virtual std::string name() const = 0;

    // Runs before the GUI exists: a service may end the process here (a second start).
    virtual void before_gui(const QStringList& /*arguments*/) {}
    // Runs once the application exists, before any window.
    virtual void attach(App& /*app*/) {}
    // Scripts the service puts into every page of every window, after the bridge.
    [[nodiscard]] virtual std::vector<QString> page_scripts() const { return {}; }
};

// A service with commands that pages call, as a table from command name to handler.
class PageCommandService : public HostService {
  public:
    using Handler = std::function<void(App&, const ServiceCall&, CommandReply)>;

    [[nodiscard]] bool has_command(std::string_view command) const {
        return commands_.find(command) != commands_.end();
    }
    // Only for a command it has (the check asks has_command first).
    void invoke(App& app, const ServiceCall& call, CommandReply reply) const {
        commands_.at(call.command)(app, call, std::move(reply));
    }

  protected:
    void add_command(std::string name, Handler handler) {
        commands_.emplace(std::move(name), std::move(handler));
    }

  private:
    std::map<std::string, Handler, std::less<>> commands_;
};

}  // namespace velnor::shell
