#include "services/page_storage/page_storage_health.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "case_name.h"
#include "services/page_storage/storage_folder_facts.h"

using velnor::shell::judge_folder;
using velnor::shell::judge_page_storage;
using velnor::shell::kPageStorageMinFreeBytes;
using velnor::shell::PageStorageHealth;
using velnor::shell::PageStorageState;
using velnor::shell::StorageFolderFacts;

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

struct FolderCase {
    const char* name;
    StorageFolderFacts facts;
    PageStorageState state;
    const char* reason;
};

class JudgeFolder : public ::testing::TestWithParam<FolderCase> {};

}  // namespace

TEST_P(JudgeFolder, SaysWhetherWritesReachTheDiskAndWhyNot) {
    const FolderCase& c = GetParam();
    const PageStorageHealth health = judge_folder(c.facts);
    EXPECT_EQ(health.state, c.state);
    EXPECT_EQ(health.reason, c.reason);
    EXPECT_FALSE(health.since_start);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JudgeFolder,
    ::testing::Values(
        FolderCase{"room to spare", {0, false, 0, 4096 * kMiB}, PageStorageState::Writable, ""},
        FolderCase{"just enough room",
                   {0, false, 0, kPageStorageMinFreeBytes},
                   PageStorageState::Writable,
                   ""},
        FolderCase{"a byte short of the room the engine needs",
                   {0, false, 0, kPageStorageMinFreeBytes - 1},
                   PageStorageState::Full,
                   "No space left on device (255 KiB free)"},
        FolderCase{"nothing free",
                   {0, false, 0, 0},
                   PageStorageState::Full,
                   "No space left on device (0 KiB free)"},
        FolderCase{"mounted read-only, with room",
                   {0, true, EROFS, 4096 * kMiB},
                   PageStorageState::NotWritable,
                   "Read-only file system"},
        FolderCase{"read-only and full: read-only is what to mend",
                   {0, true, EROFS, 0},
                   PageStorageState::NotWritable,
                   "Read-only file system"},
        FolderCase{"not the user's to write",
                   {0, false, EACCES, 4096 * kMiB},
                   PageStorageState::NotWritable,
                   "Permission denied"},
        FolderCase{"gone",
                   {ENOENT, false, 0, 0},
                   PageStorageState::NotWritable,
                   "No such file or directory"}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.name); });

TEST(JudgePageStorage, AFolderThatCouldNotBeWrittenAtTheStartStaysSoForTheRun) {
    const StorageFolderFacts roomy{0, false, 0, 4096 * kMiB};
    const PageStorageHealth at_start = judge_folder({0, true, EROFS, 4096 * kMiB});
    const PageStorageHealth later = judge_page_storage(at_start, roomy);
    EXPECT_EQ(later.state, PageStorageState::NotWritable);
    EXPECT_EQ(later.reason, "Read-only file system");
    EXPECT_TRUE(later.since_start);
}

TEST(JudgePageStorage, AFolderWritableAtTheStartFollowsTheFolder) {
    const PageStorageHealth at_start = judge_folder({0, false, 0, 4096 * kMiB});
    EXPECT_EQ(judge_page_storage(at_start, {0, false, 0, 0}).state, PageStorageState::Full);
    EXPECT_FALSE(judge_page_storage(at_start, {0, false, 0, 0}).since_start);
    EXPECT_EQ(judge_page_storage(at_start, {0, false, 0, 4096 * kMiB}), PageStorageHealth{});
}

TEST(JudgePageStorage, FifteenMebibytesFreeIsRoomEnough) {
    const PageStorageHealth at_start = judge_folder({0, false, 0, 15 * kMiB});
    EXPECT_EQ(at_start, PageStorageHealth{});
}

TEST(JudgePageStorage, AFolderFullAtTheStartIsNotHeldForTheRun) {
    const PageStorageHealth at_start = judge_folder({0, false, 0, 0});
    EXPECT_EQ(at_start.state, PageStorageState::Full);
    EXPECT_EQ(judge_page_storage(at_start, {0, false, 0, 0}).since_start, false);
    EXPECT_EQ(judge_page_storage(at_start, {0, false, 0, 4096 * kMiB}), PageStorageHealth{});
}

struct FailedWriteCase {
    const char* name;
    uint64_t free_at_failure;
    uint64_t free_now;
    PageStorageState state;
};

class JudgeAfterAFailedWrite : public ::testing::TestWithParam<FailedWriteCase> {};

TEST_P(JudgeAfterAFailedWrite, CountsTheFolderFullUntilItHasMoreRoom) {
    const FailedWriteCase& c = GetParam();
    const velnor::shell::FailedWrite failed{"No space left on device", c.free_at_failure};
    const PageStorageHealth health =
        judge_page_storage(PageStorageHealth{}, {0, false, 0, c.free_now}, failed);
    EXPECT_EQ(health.state, c.state);
    EXPECT_FALSE(health.since_start);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JudgeAfterAFailedWrite,
    ::testing::Values(
        FailedWriteCase{"the same room as then", 2 * kMiB, 2 * kMiB, PageStorageState::Full},
        FailedWriteCase{"a little more room", 2 * kMiB, 2 * kMiB + kPageStorageMinFreeBytes - 1,
                        PageStorageState::Full},
        FailedWriteCase{"room enough beyond then", 2 * kMiB, 2 * kMiB + kPageStorageMinFreeBytes,
                        PageStorageState::Writable},
        FailedWriteCase{"less room than then", 2 * kMiB, kMiB, PageStorageState::Full}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.name); });

TEST(StorageFolderFacts, OfAMissingFolderNameTheSystemsReason) {
    const StorageFolderFacts facts =
        velnor::shell::read_storage_folder_facts("/nonexistent/velnor/webview");
    EXPECT_EQ(facts.stat_error, ENOENT);
}

TEST(StorageFolderFacts, OfAWritableFolderGiveItsFreeSpace) {
    const StorageFolderFacts facts = velnor::shell::read_storage_folder_facts(::testing::TempDir());
    EXPECT_EQ(facts.stat_error, 0);
    EXPECT_EQ(facts.write_error, 0);
    EXPECT_FALSE(facts.read_only);
    EXPECT_GT(facts.free_bytes, 0u);
}

TEST(HealthMessage, CarriesStateFolderReasonAndWhetherItHoldsSinceTheStart) {
    const QJsonObject message = velnor::shell::health_message(
        "/home/u/.local/share/com.velnor.desktop/webview",
        {PageStorageState::Full, "No space left on device (0 KiB free)", false});
    EXPECT_EQ(message.value("state").toString(), "full");
    EXPECT_EQ(message.value("folder").toString(),
              "/home/u/.local/share/com.velnor.desktop/webview");
    EXPECT_EQ(message.value("reason").toString(), "No space left on device (0 KiB free)");
    EXPECT_FALSE(message.value("sinceStart").toBool());
    const QJsonObject writable = velnor::shell::health_message("/f", {});
    EXPECT_EQ(writable.value("state").toString(), "writable");
    EXPECT_TRUE(writable.value("reason").isNull());
}
