#pragma once

#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "page_storage_health.h"

namespace velnor::shell {

// Watches the folder of the page storage. The engine writes what a page stored only seconds
// later, and never tells the page when that fails, so the host asks the file system: once a
// second in every state, and when a page asks (at most once per kFresh, so that a save costs no
// file-system work); the host's own writes there tell it too. The looks after the first run on
// a thread of their own: a slow or network file system must never hold the window's thread. Every
// change is told, so that the pages hear when the folder can take writes again and store anew what
// the engine failed to write out, also what they stored just before it filled.
class PageStorageWatch : public QObject {
  public:
    using ReadFacts = std::function<StorageFolderFacts(const std::string&)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using OnChange = std::function<void(const PageStorageHealth&)>;
    // Runs `look` and hands its facts to `done` on the watch's thread; without one, on the
    // watch's own thread.
    using RunLook = std::function<void(std::function<StorageFolderFacts()> look,
                                       std::function<void(StorageFolderFacts)> done)>;

    static constexpr std::chrono::milliseconds kFresh{250};
    static constexpr std::chrono::milliseconds kPoll{1000};

    // Judges the folder at once: that is the health at the start, before the engine opens it.
    PageStorageWatch(std::string folder, ReadFacts read, OnChange on_change,
                     Clock clock = std::chrono::steady_clock::now, RunLook run_look = {},
                     QObject* parent = nullptr);
    // Waits for a look still under way.
    ~PageStorageWatch() override;

    // The health as last seen; when that is kFresh old or more, a new look starts.
    const PageStorageHealth& health();
    // Hands `answer` the health as of at most kFresh ago: at once, or after the look it starts.
    void when_fresh(std::function<void(const PageStorageHealth&)> answer);
    [[nodiscard]] const std::string& folder() const { return folder_; }
    [[nodiscard]] bool watching() const { return timer_.isActive(); }

    // One round of the watch (the timer's); public so that a test can run it.
    void poll();

    // What a write into the folder met: a refusal counts the folder full until there is room
    // again; a write that went through ends that.
    void write_failed(std::string reason);
    void write_succeeded();

  private:
    void refresh();
    void looked(const StorageFolderFacts& facts);
    void update(PageStorageHealth now);

    std::string folder_;
    ReadFacts read_;
    OnChange on_change_;
    Clock clock_;
    RunLook run_look_;
    QThreadPool looks_;
    bool looking_ = false;
    std::vector<std::function<void(const PageStorageHealth&)>> waiting_;
    StorageFolderFacts last_facts_;
    PageStorageHealth at_start_;
    std::optional<FailedWrite> failed_;
    PageStorageHealth health_;
    std::chrono::steady_clock::time_point checked_at_;
    QTimer timer_;
};

}  // namespace velnor::shell
