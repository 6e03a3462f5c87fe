#include "worker_reply.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace velnor::shell {

void reply_from_worker(std::function<Result<QJsonValue>()> work, CommandReply reply) {
    QThreadPool::globalInstance()->start([work = std::move(work), reply = std::move(reply)] {
        Result<QJsonValue> result = work();
        // The application object outlives every window and service; a reply that arrives
        // after the loop ended is dropped with the event.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [reply, result] { reply(result); }, Qt::QueuedConnection);
    });
}

}  // namespace velnor::shell
