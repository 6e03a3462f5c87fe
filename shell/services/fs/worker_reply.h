#pragma once

#include <QJsonValue>
#include <functional>

#include "host_service.h"

namespace velnor::shell {

// Runs `work` on a worker thread and hands its result to `reply` on the UI thread, so file
// I/O never stalls the event loop. `work` must own everything it touches.
void reply_from_worker(std::function<Result<QJsonValue>()> work, CommandReply reply);

}  // namespace velnor::shell
