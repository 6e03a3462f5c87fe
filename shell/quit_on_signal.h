#pragma once

class QObject;

namespace velnor::shell {

// SIGTERM, SIGINT and SIGHUP end the event loop normally (exit code 0), so the web
// profile flushes its storage as it does on "Exit".
void quit_on_termination_signals(QObject* parent);

}  // namespace velnor::shell
