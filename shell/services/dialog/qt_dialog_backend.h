#pragma once

#include <memory>

#include "dialog_backend.h"

namespace velnor::shell {

// Qt's file dialogs, message boxes and text questions, opened window-modal with open().
std::unique_ptr<DialogBackend> make_qt_dialog_backend();

}  // namespace velnor::shell
