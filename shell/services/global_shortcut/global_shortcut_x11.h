#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "global_shortcut_backend.h"
#include "key_repeat_filter.h"
#include "x11_focus_arrival.h"
#include "x11_grab_connection.h"

struct _XDisplay;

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
        uint8_t keycode;
        uint16_t modifiers;
        KeyRepeatFilter repeats;
    };

    GlobalShortcutX11(_XDisplay* display, xcb_connection_t* qt_connection,
                      std::unique_ptr<X11GrabConnection> grabs);
    void on_key(const xcb_key_press_event_t& key, bool press);
    void on_hold_ended(uint8_t keycode, bool down);
    void ungrab_variants(uint8_t keycode, uint16_t modifiers);
    void update_grabbed_keys();
    void report_later(const Shortcut& shortcut, std::vector<ShortcutState> states);
    void settle_later(const Shortcut& shortcut);

    _XDisplay* display_;               // Qt's, for the keyboard's layout
    xcb_connection_t* qt_connection_;  // Qt's, to end a hold while the grab connection waits
    Listener listener_;
    std::unique_ptr<QObject> context_;  // receives the key events and the queued reports
    std::vector<Grab> grabs_;
    std::unique_ptr<X11GrabConnection> connection_;  // its reader ends before the rest goes
    X11FocusArrival focus_arrival_;
};

}  // namespace velnor::shell
