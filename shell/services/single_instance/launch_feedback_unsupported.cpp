#include "launch_feedback.h"

namespace velnor::shell {

// Without the X startup-notification protocol there is no feedback to end.
void end_launch_feedback(const QByteArray&) {}

}  // namespace velnor::shell
