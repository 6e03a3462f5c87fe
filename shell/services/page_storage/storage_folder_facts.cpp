#include "storage_folder_facts.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace velnor::shell {

StorageFolderFacts read_storage_folder_facts(const std::string& folder) {
    StorageFolderFacts facts;
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0) {
        facts.stat_error = errno;
        return facts;
    }
    facts.read_only = (vfs.f_flag & ST_RDONLY) != 0;
    facts.free_bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    if (::access(folder.c_str(), W_OK | X_OK) != 0) facts.write_error = errno;
    return facts;
}

}  // namespace velnor::shell
