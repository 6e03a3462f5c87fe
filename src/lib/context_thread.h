#pragma once

#include <functional>

#include "app_context.h"

namespace velnor {

inline constexpr size_t kContextThreadStack = 0x800000;  // 8 MiB

// Runs `body` on `context_creation_thread` with an 8 MiB stack and waits for it. When
// the thread cannot start, the process ends with the cause; when the body fails, with one
// line on the error stream and exit code 101.
config::AppContext build_context_on_thread(std::function<config::AppContext()> body);

}  // namespace velnor
