#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "global_shortcut_backend.h"
#include "key_repeat_filter.h"
#include "x11_focus_arrival.h"
#include "x11_grab_connection.h"

namespace velnor::shell {

// Global shortcuts as key grabs on the X11 root window, through a connection of their own.
class GlobalShortcutX11 : public GlobalShortcutBackend {
  public:
    // Fails unless the application runs on an X11 display.
    static Result<std::unique_ptr<GlobalShortcutX11>> create();
    ~GlobalShortcutX11() override;

    void set_listener(Listener listener) override { listener_ = std::move(listener); }
    Result<void> grab(const Shortcut& shortcut) override;
    void ungrab(const Shortcut& shortcut) override;

  private:
    struct Grab {
        Shortcut shortcut;
        uint8_t keycode;  // 0 while the keyboard has no free key for it
        uint16_t modifiers;
        KeyRepeatFilter repeats;
    };

    GlobalShortcutX11(xcb_connection_t* qt_connection, std::unique_ptr<X11GrabConnection> grabs);
    // The key that carries `key` in the keyboard's current layout; 0 where none does.
    [[nodiscard]] uint8_t keycode_of(Key key) const;
    [[nodiscard]] Result<void> grab_variants(const Shortcut& shortcut, uint8_t keycode,
                                             uint16_t modifiers);
    void on_key(const xcb_key_press_event_t& key, bool press);
    void on_hold_ended(uint8_t keycode, bool down);
    void on_keymap_changed();
    void ungrab_variants(uint8_t keycode, uint16_t modifiers);
    void update_grabbed_keys();
    void report_later(const Shortcut& shortcut, std::vector<ShortcutState> states);
    void settle_later(const Shortcut& shortcut);

    // Qt's: the keyboard's layout is read there, and a hold ended from there, while the grab
    // connection waits.
    xcb_connection_t* qt_connection_;
    Listener listener_;
    std::unique_ptr<QObject> context_;  // receives the key events and the queued reports
    std::vector<Grab> grabs_;
    std::unique_ptr<X11GrabConnection> connection_;  // its reader ends before the rest goes
    X11FocusArrival focus_arrival_;
};

}  // namespace velnor::shell
