// Types key chords through KWin's fake-input interface: `fake_keys 29+57 16` presses Left Ctrl
// (evdev 29) and Space (57), releases them in the reverse order, then types Q (16). It prints the
// wall-clock time in milliseconds at which the first chord was sent to the compositor.
// KWin offers the interface only to a program that a desktop file names with
// X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

enum { kMaxChord = 8 };

static struct org_kde_kwin_fake_input* fake_input;

static void on_global(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static long long now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// The key codes of one chord ("29+57"); gives how many.
static int parse_chord(const char* text, uint32_t keys[kMaxChord]) {
    int count = 0;
    for (const char* at = text; *at && count < kMaxChord;
         at = strchr(at, '+') ? strchr(at, '+') + 1 : "")
        keys[count++] = (uint32_t)strtoul(at, NULL, 10);
    return count;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: fake_keys CHORD...  (a chord: evdev key codes joined by +)\n");
        return 2;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "fake_keys: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!fake_input) {
        fprintf(stderr, "fake_keys: the compositor offers no org_kde_kwin_fake_input version 4\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "velnor tests", "type test keys");
    wl_display_roundtrip(display);
    const long long first_down = now_ms();
    for (int i = 1; i < argc; i++) {
        uint32_t keys[kMaxChord];
        const int count = parse_chord(argv[i], keys);
        for (int k = 0; k < count; k++)
            org_kde_kwin_fake_input_keyboard_key(fake_input, keys[k],
                                                 WL_KEYBOARD_KEY_STATE_PRESSED);
        wl_display_roundtrip(display);
        for (int k = count - 1; k >= 0; k--)
            org_kde_kwin_fake_input_keyboard_key(fake_input, keys[k],
                                                 WL_KEYBOARD_KEY_STATE_RELEASED);
        wl_display_roundtrip(display);
    }
    printf("%lld\n", first_down);
    wl_display_disconnect(display);
    return 0;
}
