#include "serial_writer.h"

#include <pthread.h>

#include <QCoreApplication>

namespace velnor::shell {

SerialWriter::SerialWriter(const char* thread_name) {
    // One thread that never expires, and the pool's first-in-first-out queue, keep the writes
    // in call order on the one named thread.
    pool_.setMaxThreadCount(1);
    pool_.setExpiryTimeout(-1);
    pool_.start([thread_name] { ::pthread_setname_np(::pthread_self(), thread_name); });
}

SerialWriter::~SerialWriter() { pool_.waitForDone(); }

void SerialWriter::post(Write write, Done done) {
    pool_.start([write = std::move(write), done = std::move(done)] {
        Result<void> outcome = write();
        // The application object outlives the services; an outcome that arrives after the
        // loop ended goes with the event.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done, outcome] { done(outcome); }, Qt::QueuedConnection);
    });
}

void SerialWriter::wait_until_idle() { pool_.waitForDone(); }

}  // namespace velnor::shell
