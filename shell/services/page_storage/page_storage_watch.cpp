#include "page_storage_watch.h"

#include <utility>

namespace velnor::shell {

PageStorageWatch::PageStorageWatch(std::string folder, ReadFacts read, OnChange on_change,
                                   Clock clock, RunLook run_look, QObject* parent)
    : QObject(parent),
      folder_(std::move(folder)),
      read_(std::move(read)),
      on_change_(std::move(on_change)),
      clock_(std::move(clock)),
      run_look_(std::move(run_look)) {
    looks_.setMaxThreadCount(1);
    // The start waits for this one look: it is the health before the engine opens the folder.
    last_facts_ = read_(folder_);
    at_start_ = judge_folder(last_facts_);
    health_ = judge_page_storage(at_start_, last_facts_);
    checked_at_ = clock_();
    timer_.setInterval(kPoll);
    connect(&timer_, &QTimer::timeout, this, &PageStorageWatch::poll);
    timer_.start();
}

PageStorageWatch::~PageStorageWatch() { looks_.waitForDone(); }

const PageStorageHealth& PageStorageWatch::health() {
    if (clock_() - checked_at_ >= kFresh) refresh();
    return health_;
}

void PageStorageWatch::when_fresh(std::function<void(const PageStorageHealth&)> answer) {
    if (clock_() - checked_at_ < kFresh) {
        answer(health_);
        return;
    }
    waiting_.push_back(std::move(answer));
    refresh();
}

void PageStorageWatch::poll() { refresh(); }

void PageStorageWatch::write_failed(std::string reason) {
    failed_ = FailedWrite{std::move(reason), last_facts_.free_bytes};
    update(judge_page_storage(at_start_, last_facts_, failed_));
}

void PageStorageWatch::write_succeeded() {
    if (!failed_) return;
    failed_.reset();
    refresh();
}

void PageStorageWatch::refresh() {
    if (looking_) return;
    looking_ = true;
    auto look = [read = read_, folder = folder_] { return read(folder); };
    auto done = [this](StorageFolderFacts facts) { looked(facts); };
    if (run_look_) {
        run_look_(std::move(look), std::move(done));
        return;
    }
    looks_.start([this, look = std::move(look)] {
        const StorageFolderFacts facts = look();
        QMetaObject::invokeMethod(
            this, [this, facts] { looked(facts); }, Qt::QueuedConnection);
    });
}

void PageStorageWatch::looked(const StorageFolderFacts& facts) {
    looking_ = false;
    last_facts_ = facts;
    checked_at_ = clock_();
    PageStorageHealth now = judge_page_storage(at_start_, facts, failed_);
    // Room enough again: the refused write no longer speaks for the folder.
    if (failed_ && now.state == PageStorageState::Writable) failed_.reset();
    update(std::move(now));
    for (auto& answer : std::exchange(waiting_, {})) answer(health_);
}

void PageStorageWatch::update(PageStorageHealth now) {
    if (now == health_) return;
    health_ = std::move(now);
    on_change_(health_);
}

}  // namespace velnor::shell
