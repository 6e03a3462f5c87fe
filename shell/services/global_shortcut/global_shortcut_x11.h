#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <memory>
#include <vector>

#include "global_shortcut_backend.h"
#include "key_repeat_filter.h"
#include "keyboard_hold.h"

struct _XDisplay;
struct xcb_connection_t;

namespace velnor::shell {

// Global shortcuts as key grabs on the X11 root window, seen through Qt's native event
// filter.
class GlobalShortcutX11 : public GlobalShortcutBackend, public QAbstractNativeEventFilter {
  public:
    // Fails unless the application runs on an X11 display.
    static Result<std::unique_ptr<GlobalShortcutX11>> create();
    ~GlobalShortcutX11() override;

    void set_listener(Listener listener) override { listener_ = std::move(listener); }
    Result<void> grab(const Shortcut& shortcut) override;
    void ungrab(const Shortcut& shortcut) override;

    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

  private:
    struct Grab {
        Shortcut shortcut;
        uint8_t keycode;
        uint16_t modifiers;
        KeyRepeatFilter repeats;
    };

    GlobalShortcutX11(_XDisplay* display, xcb_connection_t* connection, uint32_t root);
    void ungrab_variants(uint8_t keycode, uint16_t modifiers);
    void report_later(const Shortcut& shortcut, std::vector<ShortcutState> states);

    _XDisplay* display_;
    xcb_connection_t* connection_;
    uint32_t root_;
    Listener listener_;
    std::unique_ptr<QObject> context_;  // receives the queued reports; goes with us
    std::vector<Grab> grabs_;
    KeyboardHold held_keys_;  // last: it lets go of the keyboard before the rest goes
};

}  // namespace velnor::shell
