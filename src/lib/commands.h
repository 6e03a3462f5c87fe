#pragma once

#include <QJsonValue>
#include <string>

#include "host_service.h"
#include "program_services.h"

namespace velnor::shell {
class App;
}

namespace velnor {

// The program's own commands: its version, the quick-note window, the start-minimized flag, a
// notification, the quick-note shortcut with its status, and spelling. Answers a call it knows
// through `reply` and gives true; gives false, without answering, for any other name.
bool dispatch_command(shell::App& app, const ProgramServices& services, const std::string& name,
                      const QJsonValue& args, shell::CommandReply& reply);

}  // namespace velnor
