#pragma once

#include <span>

namespace velnor::shell {

// A setting of the C library's allocator, by the environment variable that sets it in a process
// that starts with it, and by its mallopt option for a process already running.
struct AllocatorSetting {
    const char* variable;
    int option;
    int value;
};

// The program runs all day mostly idle: its processes keep two heaps instead of one for every
// thread that ever allocated, and give back what is free at a heap's top beyond 1 MiB instead of
// keeping up to 64 MiB in each for the next allocation.
std::span<const AllocatorSetting> allocator_settings();

// Applies each setting the user's environment leaves unset, to this process at once and, through
// the environment, to the engine's processes it starts later; must run before the engine starts.
void apply_allocator_settings();

}  // namespace velnor::shell
