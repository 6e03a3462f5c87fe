#pragma once

#include <QJsonObject>
#include <cstdint>
#include <optional>
#include <string>

namespace velnor::shell {

// What the file system says of the folder that holds the page storage, at one moment.
struct StorageFolderFacts {
    int stat_error = 0;       // errno of the file-system query, 0 when it answered
    bool read_only = false;   // the file system is mounted read-only
    int write_error = 0;      // errno of the write-access check, 0 when the folder may be written
    uint64_t free_bytes = 0;  // what this user may still write there
};

enum class PageStorageState { Writable, Full, NotWritable };

// Whether what the pages store can reach the disk.
struct PageStorageHealth {
    PageStorageState state = PageStorageState::Writable;
    std::string reason;        // the system's reason; empty while writable
    bool since_start = false;  // it could not when the program started, so not for this run

    bool operator==(const PageStorageHealth&) const = default;
};

// Below this the folder counts as full: the next append to the engine's log, or a journal
// write, may not fit. A write that fails says so too (FailedWrite), however much seems free.
inline constexpr uint64_t kPageStorageMinFreeBytes = 256ull * 1024;

// A write into the folder that the file system refused, and the room it had then: the folder
// counts as full until it has kPageStorageMinFreeBytes more than that, or a write succeeds.
struct FailedWrite {
    std::string reason;
    uint64_t free_bytes = 0;
};

PageStorageHealth judge_folder(const StorageFolderFacts& facts);

// The health for this run: a folder that could not be written at the start stays so, because
// the engine then keeps the page storage in memory only, whatever the folder does later. One
// that could be written at the start (full or not) follows the folder and the writes.
PageStorageHealth judge_page_storage(const PageStorageHealth& at_start,
                                     const StorageFolderFacts& now,
                                     const std::optional<FailedWrite>& failed = std::nullopt);

// What the pages are told: {state, folder, reason, sinceStart}.
QJsonObject health_message(const std::string& folder, const PageStorageHealth& health);

}  // namespace velnor::shell
