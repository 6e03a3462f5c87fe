#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>

#include "page_storage_health.h"

namespace velnor::shell {

// Watches the folder of the page storage. The engine writes what a page stored only seconds
// later, and never tells the page when that fails, so the host asks the file system: when a
// page asks (at most once per kFresh, so that a save costs no file-system work), then
// every kPoll for a while after that, and all the time while the folder cannot take writes,
// so that the pages hear when it can again.
class PageStorageWatch : public QObject {
  public:
    using ReadFacts = std::function<FolderFacts(const std::string&)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using OnChange = std::function<void(const PageStorageHealth&)>;

    static constexpr std::chrono::milliseconds kFresh{250};
    static constexpr std::chrono::milliseconds kPoll{1000};
    // Longer than the engine takes to write a change (about 2 s with aggressive flushing).
    static constexpr std::chrono::milliseconds kWatchAfterUse{15000};

    // Judges the folder at once: that is the health at the start, before the engine opens it.
    PageStorageWatch(std::string folder, ReadFacts read, OnChange on_change,
                     Clock clock = std::chrono::steady_clock::now, QObject* parent = nullptr);

    // The health as of at most kFresh ago; the folder is watched closely for a while after.
    const PageStorageHealth& health();
    [[nodiscard]] const std::string& folder() const { return folder_; }
    [[nodiscard]] bool watching() const { return timer_.isActive(); }

    // One round of the watch (the timer's); public so that a test can run it.
    void poll();

  private:
    void refresh();
    void keep_watching();

    std::string folder_;
    ReadFacts read_;
    OnChange on_change_;
    Clock clock_;
    PageStorageHealth at_start_;
    PageStorageHealth health_;
    std::chrono::steady_clock::time_point checked_at_;
    std::chrono::steady_clock::time_point used_at_;
    QTimer timer_;
};

}  // namespace velnor::shell
