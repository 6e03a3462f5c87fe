#include "settings_writes.h"

#include "settings_files.h"

namespace velnor {

void SettingsWrites::enqueue(Step step) {
    steps_.push_back(std::move(step));
    if (!running_) run_next();
}

void SettingsWrites::run_next() {
    if (steps_.empty()) {
        running_ = false;
        return;
    }
    running_ = true;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step([this] { run_next(); });
}

void SettingsWrites::write(std::filesystem::path path, std::string content,
                           std::function<void(Result<void>)> done) {
    writer_.post([path = std::move(path),
                  content = std::move(content)] { return write_settings_file(path, content); },
                 std::move(done));
}

}  // namespace velnor
