#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>

#include "result.h"

namespace velnor::shell {

enum class Replace {
    existing_or_new,
    only_new,  // a file already there is an error, and stays as it is
};

// The steps of a replacement in their order, for a test that ends the process after one.
enum class ReplaceStep { created, written, synced, closed, renamed, folder_synced };
using ReplaceStepHook = std::function<void(ReplaceStep)>;

// Gives the file at `path` (links followed) exactly `bytes`: written whole to a temporary file
// beside it, synced to disk and then renamed over it, so that the name holds either the old
// contents or the new ones at every moment, a kill or power loss included. On failure the
// temporary file is removed, the old contents stay byte for byte, and the error is the system's
// reason ("No space left on device", "Read-only file system"). A target that is there but is not
// a regular file is refused.
[[nodiscard]] Result<void> replace_file(const QString& path, QByteArrayView bytes,
                                        Replace mode = Replace::existing_or_new,
                                        const ReplaceStepHook& after_step = {});

}  // namespace velnor::shell
