#include "page_storage_health.h"

#include <cerrno>
#include <cstring>

namespace velnor::shell {

namespace {

std::string system_text(int error) { return std::strerror(error); }

const char* state_name(PageStorageState state) {
    switch (state) {
        case PageStorageState::Writable:
            return "writable";
        case PageStorageState::Full:
            return "full";
        case PageStorageState::NotWritable:
            return "not_writable";
    }
    return "not_writable";
}

}  // namespace

PageStorageHealth judge_folder(const StorageFolderFacts& facts) {
    if (facts.stat_error != 0)
        return {PageStorageState::NotWritable, system_text(facts.stat_error), false};
    if (facts.read_only) return {PageStorageState::NotWritable, system_text(EROFS), false};
    if (facts.write_error != 0)
        return {PageStorageState::NotWritable, system_text(facts.write_error), false};
    if (facts.free_bytes < kPageStorageMinFreeBytes)
        return {PageStorageState::Full,
                system_text(ENOSPC) + " (" + std::to_string(facts.free_bytes / 1024) + " KiB free)",
                false};
    return {};
}

PageStorageHealth judge_page_storage(const PageStorageHealth& at_start,
                                     const StorageFolderFacts& now,
                                     const std::optional<FailedWrite>& failed) {
    if (at_start.state == PageStorageState::NotWritable) {
        PageStorageHealth held = at_start;
        held.since_start = true;
        return held;
    }
    PageStorageHealth health = judge_folder(now);
    if (health.state == PageStorageState::Writable && failed &&
        now.free_bytes < failed->free_bytes + kPageStorageMinFreeBytes)
        return {PageStorageState::Full,
                failed->reason + " (" + std::to_string(now.free_bytes / 1024) + " KiB free)",
                false};
    return health;
}

QJsonObject health_message(const std::string& folder, const PageStorageHealth& health) {
    return {
        {"state", state_name(health.state)},
        {"folder", QString::fromStdString(folder)},
        {"reason", health.reason.empty() ? QJsonValue() : QString::fromStdString(health.reason)},
        {"sinceStart", health.since_start}};
}

}  // namespace velnor::shell
