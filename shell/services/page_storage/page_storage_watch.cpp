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
    // Storage held in memory since the start never reaches this folder: nothing to watch for.
    if (!health_.since_start) timer_.start();
}

const PageStorageHealth& PageStorageWatch::health() {
    if (clock_() - checked_at_ >= kFresh) refresh();
    return health_;
}

void PageStorageWatch::poll() { refresh(); }

void PageStorageWatch::refresh() {
    PageStorageHealth now = judge_page_storage(at_start_, read_(folder_));
    checked_at_ = clock_();
    if (now == health_) return;
    health_ = std::move(now);
    on_change_(health_);
}

}  // namespace velnor::shell
