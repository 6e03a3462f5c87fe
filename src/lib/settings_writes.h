#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "files/serial_writer.h"
#include "result.h"

namespace velnor {

// The settings commands' changes, one after the other: each starts once the one before it has
// been written and answered (so it sees the state that one left), its file is written on a
// thread of its own, so that a slow disk never holds the window's thread, and it answers once
// the file is on disk.
class SettingsWrites {
  public:
    using Finish = std::function<void()>;
    using Step = std::function<void(Finish)>;

    // `step` runs on the UI thread once every step before it called its Finish.
    void enqueue(Step step);
    // Writes the settings file at `path` off the UI thread; `done` hears how on the UI thread.
    void write(std::filesystem::path path, std::string content,
               std::function<void(Result<void>)> done);

    // The thread the settings files are written on.
    static constexpr const char* kThreadName = "velnor-settings";

  private:
    void run_next();

    std::deque<Step> steps_;
    bool running_ = false;
    shell::SerialWriter writer_{kThreadName};
};

}  // namespace velnor
