#pragma once

#include <functional>
#include <memory>
#include <string>

#include "result.h"
#include "shortcut.h"

namespace velnor::shell {

enum class ShortcutState { Pressed, Released };

// The system side of global shortcuts: takes a combination for the whole desktop and
// tells when its keys go down and up.
class GlobalShortcutBackend {
  public:
    using Listener = std::function<void(const Shortcut&, ShortcutState)>;

    virtual ~GlobalShortcutBackend() = default;

    // Set once by the service before any grab.
    virtual void set_listener(Listener listener) = 0;
    // Fails when another program holds the combination, with already_registered_error.
    [[nodiscard]] virtual Result<void> grab(const Shortcut& shortcut) = 0;
    virtual void ungrab(const Shortcut& shortcut) = 0;
};

// The failure of a combination that is already taken; callers recognise it by its start.
Error already_registered_error(const Shortcut& shortcut);

// The platform's own backend, or why there is none. Each platform's file list brings its
// definition (X11 on Linux; on a platform without one, a text that says so).
[[nodiscard]] Result<std::unique_ptr<GlobalShortcutBackend>> make_system_shortcut_backend();

}  // namespace velnor::shell
