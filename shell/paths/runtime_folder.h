#pragma once

#include <sys/types.h>

#include <QString>

#include "result.h"

namespace velnor::shell {

// The folder for the single-instance lock and socket: XDG_RUNTIME_DIR when it is set,
// which must be writable; otherwise a private folder "velnor-{uid}" in the temporary
// folder, made with mode 0700 and used only when it passes `check_private_folder`.
[[nodiscard]] Result<QString> runtime_folder();

// The same choice for a given environment value, temporary folder and user, so it can be
// tested with folders the test makes.
[[nodiscard]] Result<QString> runtime_folder_for(const QString& xdg_runtime_dir,
                                                 const QString& temp_folder, uid_t uid);

// Whether `folder` is ours alone: a real folder, not a link, owned by `uid`, with no
// access for the group or others. The error says which of these fails.
[[nodiscard]] Result<void> check_private_folder(const QString& folder, uid_t uid);

}  // namespace velnor::shell
