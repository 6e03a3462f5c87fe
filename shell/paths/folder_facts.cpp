#include "folder_facts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velnor::shell {
namespace {

std::string octal_mode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace

FolderFacts folder_facts(const QString& path, Links links) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    const int looked = links == Links::Followed ? ::stat(name.constData(), &info)
                                                : ::lstat(name.constData(), &info);
    FolderFacts facts;
    if (looked != 0) {
        facts.kind = errno == ENOENT ? FolderFacts::Kind::Missing : FolderFacts::Kind::Unreadable;
        facts.error = errno;
        return facts;
    }
    facts.kind = S_ISLNK(info.st_mode)   ? FolderFacts::Kind::Link
                 : S_ISDIR(info.st_mode) ? FolderFacts::Kind::Folder
                                         : FolderFacts::Kind::Other;
    facts.owner = info.st_uid;
    facts.mode = info.st_mode & 07777;
    facts.writable = ::access(name.constData(), W_OK | X_OK) == 0;
    return facts;
}

std::optional<std::string> why_not_private(const FolderFacts& facts, uid_t uid, OthersMay others) {
    using Kind = FolderFacts::Kind;
    switch (facts.kind) {
        case Kind::Missing:
            return "does not exist";
        case Kind::Unreadable:
            return std::string("cannot be examined (") + std::strerror(facts.error) + ")";
        case Kind::Link:
            return "is a link";
        case Kind::Other:
            return "is not a folder";
        case Kind::Folder:
            break;
    }
    if (facts.owner != uid)
        return "belongs to another user (uid " + std::to_string(facts.owner) + ")";
    if (others == OthersMay::Nothing && (facts.mode & 077) != 0)
        return "is open to other users (mode " + octal_mode(facts.mode) + ")";
    if (others == OthersMay::Read && (facts.mode & 022) != 0)
        return "can be written by other users (mode " + octal_mode(facts.mode) + ")";
    if (!facts.writable) return "cannot be written";
    return std::nullopt;
}

}  // namespace velnor::shell
