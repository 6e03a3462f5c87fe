#include "services/page_storage/page_storage_watch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <future>
#include <vector>

using velnor::shell::PageStorageHealth;
using velnor::shell::PageStorageState;
using velnor::shell::PageStorageWatch;
using velnor::shell::StorageFolderFacts;
using namespace std::chrono_literals;

namespace {

constexpr uint64_t kRoom = 4096ull * 1024 * 1024;
const StorageFolderFacts kRoomy{0, false, 0, kRoom};
const StorageFolderFacts kFull{0, false, 0, 0};
const StorageFolderFacts kReadOnly{0, true, EROFS, kRoom};

// A folder whose facts the test sets, on a clock the test moves.
class WatchedFolder : public ::testing::Test {
  protected:
    PageStorageWatch& start(StorageFolderFacts at_start) {
        facts_ = at_start;
        watch_ = std::make_unique<PageStorageWatch>(
            "/data/webview",
            [this](const std::string& folder) {
                EXPECT_EQ(folder, "/data/webview");
                ++reads_;
                return facts_;
            },
            [this](const PageStorageHealth& health) { heard_.push_back(health); },
            [this] { return now_; },
            // Each look answers at once here; the program's own run on a thread.
            [](auto look, auto done) { done(look()); });
        return *watch_;
    }

    StorageFolderFacts facts_;
    int reads_ = 0;
    std::vector<PageStorageHealth> heard_;
    std::chrono::steady_clock::time_point now_{};
    std::unique_ptr<PageStorageWatch> watch_;
};

}  // namespace

TEST_F(WatchedFolder, AsksTheFileSystemAtMostOncePerFreshSpan) {
    PageStorageWatch& watch = start(kRoomy);
    EXPECT_EQ(reads_, 1);
    now_ += PageStorageWatch::kFresh;
    for (int save = 0; save < 50; ++save)
        EXPECT_EQ(watch.health().state, PageStorageState::Writable);
    EXPECT_EQ(reads_, 2);
    now_ += PageStorageWatch::kFresh;
    facts_ = kFull;
    EXPECT_EQ(watch.health().state, PageStorageState::Full);
    EXPECT_EQ(reads_, 3);
}

TEST_F(WatchedFolder, TellsEveryChangeAndOnlyChanges) {
    PageStorageWatch& watch = start(kRoomy);
    EXPECT_TRUE(watch.watching());
    for (int round = 0; round < 5; ++round) {
        now_ += PageStorageWatch::kPoll;
        watch.poll();
    }
    EXPECT_TRUE(heard_.empty());
    // The disk fills while nobody saves (the engine may still have to write the last save).
    facts_ = kFull;
    now_ += PageStorageWatch::kPoll;
    watch.poll();
    ASSERT_EQ(heard_.size(), 1u);
    EXPECT_EQ(heard_[0].state, PageStorageState::Full);
    now_ += 10min;
    watch.poll();
    EXPECT_EQ(heard_.size(), 1u);
    facts_ = kRoomy;
    watch.poll();
    ASSERT_EQ(heard_.size(), 2u);
    EXPECT_EQ(heard_[1], PageStorageHealth{});
    facts_ = kReadOnly;
    watch.poll();
    ASSERT_EQ(heard_.size(), 3u);
    EXPECT_EQ(heard_[2].reason, "Read-only file system");
    EXPECT_FALSE(heard_[2].since_start);
    EXPECT_TRUE(watch.watching());
}

TEST_F(WatchedFolder, AFolderReadOnlyAtTheStartStaysSoAndIsStillWatched) {
    PageStorageWatch& watch = start(kReadOnly);
    const PageStorageHealth& health = watch.health();
    EXPECT_EQ(health.state, PageStorageState::NotWritable);
    EXPECT_EQ(health.reason, "Read-only file system");
    EXPECT_TRUE(health.since_start);
    EXPECT_TRUE(watch.watching());
    // Made writable later, the engine's storage is still the in-memory one of this run.
    facts_ = kRoomy;
    now_ += 1min;
    EXPECT_TRUE(watch.health().since_start);
    EXPECT_TRUE(heard_.empty());
}

TEST_F(WatchedFolder, AFullFolderAtTheStartRecoversOnceThereIsRoom) {
    PageStorageWatch& watch = start(kFull);
    EXPECT_EQ(watch.health().state, PageStorageState::Full);
    EXPECT_FALSE(watch.health().since_start);
    EXPECT_TRUE(watch.watching());
    facts_ = kRoomy;
    watch.poll();
    ASSERT_EQ(heard_.size(), 1u);
    EXPECT_EQ(heard_[0], PageStorageHealth{});
}

TEST_F(WatchedFolder, ARefusedWriteCountsTheFolderFullUntilThereIsMoreRoomOrAWriteGoesThrough) {
    // Room enough by the numbers, but a write of the host did not fit.
    const StorageFolderFacts some{0, false, 0, 1024 * 1024};
    PageStorageWatch& watch = start(some);
    watch.write_failed("No space left on device");
    ASSERT_EQ(heard_.size(), 1u);
    EXPECT_EQ(heard_[0].state, PageStorageState::Full);
    EXPECT_EQ(heard_[0].reason, "No space left on device (1024 KiB free)");
    // The same room a while later: still full.
    now_ += 10s;
    watch.poll();
    EXPECT_EQ(heard_.size(), 1u);
    // More room than then by the margin: writable again, and the refusal forgotten.
    facts_ = {0, false, 0, 1024 * 1024 + velnor::shell::kPageStorageMinFreeBytes};
    watch.poll();
    ASSERT_EQ(heard_.size(), 2u);
    EXPECT_EQ(heard_[1], PageStorageHealth{});
    // Refused again, then a write that goes through ends it at once.
    watch.write_failed("No space left on device");
    watch.write_succeeded();
    ASSERT_EQ(heard_.size(), 4u);
    EXPECT_EQ(heard_[3], PageStorageHealth{});
}

TEST(PageStorageWatchThread, ALookThatHangsDoesNotHoldTheWatchsThread) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> reads = 0;
    std::atomic<bool> held_too_long = false;
    std::vector<PageStorageHealth> heard;
    PageStorageWatch watch(
        "/data/webview",
        [&](const std::string&) {
            // The first look is the start's own; the later ones hang as on a stalled mount.
            if (reads++ == 0) return kFull;
            if (released.wait_for(10s) != std::future_status::ready) held_too_long = true;
            return kRoomy;
        },
        [&](const PageStorageHealth& health) { heard.push_back(health); });
    ASSERT_EQ(watch.health().state, PageStorageState::Full);
    watch.poll();
    // Back from the round while its look still hangs: the thread can go on with its events.
    EXPECT_TRUE(heard.empty());
    release.set_value();
    for (int round = 0; round < 1000 && heard.empty(); ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    EXPECT_FALSE(held_too_long);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], PageStorageHealth{});
}

TEST_F(WatchedFolder, AnAnswerWhenFreshWaitsForTheLookItStartsOnlyWhenTheLastIsOld) {
    PageStorageWatch& watch = start(kRoomy);
    std::vector<PageStorageState> answered;
    watch.when_fresh([&](const PageStorageHealth& health) { answered.push_back(health.state); });
    EXPECT_EQ(reads_, 1);
    now_ += PageStorageWatch::kFresh;
    facts_ = kFull;
    watch.when_fresh([&](const PageStorageHealth& health) { answered.push_back(health.state); });
    EXPECT_EQ(reads_, 2);
    EXPECT_EQ(answered, (std::vector{PageStorageState::Writable, PageStorageState::Full}));
}
