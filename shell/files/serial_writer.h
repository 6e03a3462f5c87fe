#pragma once

#include <QThreadPool>
#include <functional>

#include "result.h"

namespace velnor::shell {

// Runs writes one at a time on a thread of its own, in the order they were posted, and hands
// each outcome to its `done` on the UI thread: the event loop never waits on the disk, and a
// later write never lands before an earlier one.
class SerialWriter {
  public:
    using Write = std::function<Result<void>()>;
    using Done = std::function<void(Result<void>)>;

    // `thread_name` (at most 15 bytes) names the thread, for a look at the process from outside.
    explicit SerialWriter(const char* thread_name);
    // Waits for the writes still queued: what was posted reaches the disk before the end.
    ~SerialWriter();
    SerialWriter(const SerialWriter&) = delete;
    SerialWriter& operator=(const SerialWriter&) = delete;

    void post(Write write, Done done);
    // Blocks until every write posted so far has run (their `done`s still come through the loop).
    void wait_until_idle();

  private:
    QThreadPool pool_;
};

}  // namespace velnor::shell
