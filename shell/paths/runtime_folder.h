#pragma once

#include <sys/types.h>

#include <QString>
#include <string>

#include "result.h"

namespace velnor::shell {

// The folder for the single-instance lock and socket. It must be this user's alone: another
// user who can make it or write in it can keep the program from starting, or plant a socket
// that takes every later start's arguments.
struct RuntimeFolder {
    QString path;
    // One line for the error stream when XDG_RUNTIME_DIR is set but not used; else empty.
    std::string refusal;
};

// XDG_RUNTIME_DIR when it is an absolute path to a folder (not a link) of this user's, with no
// access for others, that this user can write; otherwise, and when it is unset, the folder
// "velnor-runtime" in the user's cache folder, made with mode 0700 and used only when it passes
// the same test, inside a cache folder that is this user's and not writable by others.
[[nodiscard]] Result<RuntimeFolder> runtime_folder();

// The same choice for a given environment value, cache folder and user, so it can be tested
// with folders the test makes.
[[nodiscard]] Result<RuntimeFolder> runtime_folder_for(const QString& xdg_runtime_dir,
                                                       const Result<QString>& cache_folder,
                                                       uid_t uid);

}  // namespace velnor::shell
