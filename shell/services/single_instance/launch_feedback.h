#pragma once

#include <QByteArray>

namespace velnor::shell {

// Ends the launch feedback (the busy cursor, the task list's "starting" entry) that a launcher
// began for `startup_id`, the DESKTOP_STARTUP_ID it handed this process. A start that only hands
// its arguments to the running instance shows no window of its own, so it ends the feedback
// itself. Does nothing for an empty id or without a display.
void end_launch_feedback(const QByteArray& startup_id);

}  // namespace velnor::shell
