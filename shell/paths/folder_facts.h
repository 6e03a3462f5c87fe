#pragma once

#include <sys/types.h>

#include <QString>
#include <optional>
#include <string>

namespace velnor::shell {

// What the file system says about a path, as far as trusting it as a private folder needs.
struct FolderFacts {
    enum class Kind { Missing, Unreadable, Folder, Link, Other };
    Kind kind = Kind::Missing;
    uid_t owner = 0;
    mode_t mode = 0;        // the permission bits, set-id and sticky bits included
    bool writable = false;  // this process may create entries in it
    int error = 0;          // errno, for Unreadable
};

// How much other users may do in a folder that is still ours.
enum class OthersMay {
    Nothing,  // no access for the group or others: a runtime folder
    Read,     // nothing but read and search: a folder that holds our private folder
};

// Reads the facts of `path` itself, a link as a link, or of what a link leads to.
enum class Links { AsThemselves, Followed };
[[nodiscard]] FolderFacts folder_facts(const QString& path, Links links);

// Why a folder with these facts cannot be trusted by user `uid`, worded to follow the folder's
// name ("is a link"); nothing when it can.
[[nodiscard]] std::optional<std::string> why_not_private(const FolderFacts& facts, uid_t uid,
                                                         OthersMay others);

}  // namespace velnor::shell
