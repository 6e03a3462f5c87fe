#include <wayland-client.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "seatless_wayland.h"

namespace velnor::shell {
namespace {

void on_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

void on_global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {on_global, on_global_remove};

// Qt picks its Wayland platform when asked for it, or by itself where a Wayland display is set.
bool draws_on_wayland() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return std::string_view(platform).starts_with("wayland");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display && *display;
}

// Whether the compositor Qt will connect to offers a seat; true where none answers (Qt then
// fails on its own terms).
bool compositor_has_seat() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return true;
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &seat);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return seat || !answered;
}

}  // namespace

void avoid_input_method_without_seat() {
    const char* chosen = std::getenv("QT_IM_MODULE");
    if ((chosen && *chosen) || !draws_on_wayland() || compositor_has_seat()) return;
    setenv("QT_IM_MODULE", "none", 1);
}

}  // namespace velnor::shell
