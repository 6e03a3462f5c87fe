#pragma once

#include <QJsonValue>
#include <string>

#include "host_service.h"

namespace velnor::shell {
class App;
}

namespace velnor {

// The program's own seven commands. Answers a call it knows through `reply` and gives
// true; gives false, without answering, for any other name.
bool dispatch_command(shell::App& app, const std::string& name, const QJsonValue& args,
                      const std::string& window_label, shell::CommandReply& reply);

}  // namespace velnor
