#pragma once

#include <QString>

#include "call_args.h"
#include "dialog_backend.h"
#include "result.h"

namespace velnor::shell {

// {options: {title, defaultPath, filters: [{name, extensions}], multiple, directory,
// recursive}}; every member may be left out.
[[nodiscard]] Result<FileDialogRequest> read_file_dialog_request(FileDialogKind kind,
                                                                 const CallArgs& args);

// {message, title, kind: "info" | "warning" | "error", okLabel, cancelLabel}; only
// `message` is required. `default_title` stands in for a missing title.
[[nodiscard]] Result<MessageRequest> read_message_request(const CallArgs& args,
                                                          const QString& default_title);

}  // namespace velnor::shell
