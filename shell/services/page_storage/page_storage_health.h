#pragma once

#include <QJsonObject>
#include <cstdint>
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

// Below this the folder counts as full: the engine appends every change to its log and
// rewrites its tables when it compacts them, and the page storage alone may hold 10 MiB.
inline constexpr uint64_t kPageStorageMinFreeBytes = 16ull * 1024 * 1024;

PageStorageHealth judge_folder(const StorageFolderFacts& facts);

// The health for this run: a folder that could not be written at the start stays so, because
// the engine then keeps the page storage in memory only, whatever the folder does later.
PageStorageHealth judge_page_storage(const PageStorageHealth& at_start,
                                     const StorageFolderFacts& now);

// What the pages are told: {state, folder, reason, sinceStart}.
QJsonObject health_message(const std::string& folder, const PageStorageHealth& health);

}  // namespace velnor::shell
