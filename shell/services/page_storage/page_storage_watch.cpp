#include "page_storage_watch.h"

namespace velnor::shell {

PageStorageWatch::PageStorageWatch(std::string folder, ReadFacts read, OnChange on_change,
                                   Clock clock, QObject* parent)
    : QObject(parent),
      folder_(std::move(folder)),
      read_(std::move(read)),
      on_change_(std::move(on_change)),
      clock_(std::move(clock)) {
    const StorageFolderFacts first = read_(folder_);
    at_start_ = judge_folder(first);
    health_ = judge_page_storage(at_start_, first);
    checked_at_ = clock_();
    timer_.setInterval(kPoll);
    connect(&timer_, &QTimer::timeout, this, &PageStorageWatch::poll);
    timer_.start();
}

const PageStorageHealth& PageStorageWatch::health() {
    if (clock_() - checked_at_ >= kFresh) refresh();
    return health_;
}

void PageStorageWatch::poll() { refresh(); }

void PageStorageWatch::write_failed(std::string reason) {
    const StorageFolderFacts now = read_(folder_);
    failed_ = FailedWrite{std::move(reason), now.free_bytes};
    update(judge_page_storage(at_start_, now, failed_));
}

void PageStorageWatch::write_succeeded() {
    if (!failed_) return;
    failed_.reset();
    refresh();
}

void PageStorageWatch::refresh() {
    PageStorageHealth now = judge_page_storage(at_start_, read_(folder_), failed_);
    // Room enough again: the refused write no longer speaks for the folder.
    if (failed_ && now.state == PageStorageState::Writable) failed_.reset();
    update(std::move(now));
}

void PageStorageWatch::update(PageStorageHealth now) {
    checked_at_ = clock_();
    if (now == health_) return;
    health_ = std::move(now);
    on_change_(health_);
}

}  // namespace velnor::shell
