#include "global_shortcut_x11.h"

#include <QtGui/qguiapplication_platform.h>

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

// X11 headers come last: their macros (None, KeyPress, Bool) clash with Qt's names.
#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <span>

#include "keyboard_mapping.h"

namespace velnor::shell {
namespace {

// The grab must also match with CapsLock (Lock) or NumLock (Mod2) on.
constexpr std::array<uint16_t, 4> kLockVariants = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// The longest the keys typed after a shortcut wait for the focus to move, counted from the
// press. They wait this long only where the focus stays (the window the shortcut brings up has
// it already) or the program cannot bring the window up.
constexpr std::chrono::milliseconds kLongestKeyHold{500};

uint16_t x11_modifiers(Modifier modifiers) {
    uint16_t out = 0;
    if (has_modifier(modifiers, Modifier::Shift)) out |= XCB_MOD_MASK_SHIFT;
    if (has_modifier(modifiers, Modifier::Control)) out |= XCB_MOD_MASK_CONTROL;
    if (has_modifier(modifiers, Modifier::Alt)) out |= XCB_MOD_MASK_1;
    if (has_modifier(modifiers, Modifier::Super)) out |= XCB_MOD_MASK_4;
    return out;
}

KeySym ranged(Key key, Key first, KeySym first_sym) {
    return first_sym + static_cast<KeySym>(static_cast<int>(key) - static_cast<int>(first));
}

struct KeySymEntry {
    Key key;
    KeySym sym;
};

constexpr std::array kKeySyms = {
    KeySymEntry{Key::Backquote, XK_grave},
    KeySymEntry{Key::Backslash, XK_backslash},
    KeySymEntry{Key::BracketLeft, XK_bracketleft},
    KeySymEntry{Key::BracketRight, XK_bracketright},
    KeySymEntry{Key::Comma, XK_comma},
    KeySymEntry{Key::Equal, XK_equal},
    KeySymEntry{Key::Minus, XK_minus},
    KeySymEntry{Key::Period, XK_period},
    KeySymEntry{Key::Quote, XK_apostrophe},
    KeySymEntry{Key::Semicolon, XK_semicolon},
    KeySymEntry{Key::Slash, XK_slash},
    KeySymEntry{Key::Backspace, XK_BackSpace},
    KeySymEntry{Key::CapsLock, XK_Caps_Lock},
    KeySymEntry{Key::Enter, XK_Return},
    KeySymEntry{Key::Space, XK_space},
    KeySymEntry{Key::Tab, XK_Tab},
    KeySymEntry{Key::Delete, XK_Delete},
    KeySymEntry{Key::End, XK_End},
    KeySymEntry{Key::Home, XK_Home},
    KeySymEntry{Key::Insert, XK_Insert},
    KeySymEntry{Key::PageDown, XK_Next},
    KeySymEntry{Key::PageUp, XK_Prior},
    KeySymEntry{Key::PrintScreen, XK_Print},
    KeySymEntry{Key::ScrollLock, XK_Scroll_Lock},
    KeySymEntry{Key::NumLock, XK_Num_Lock},
    KeySymEntry{Key::ArrowUp, XK_Up},
    KeySymEntry{Key::ArrowDown, XK_Down},
    KeySymEntry{Key::ArrowLeft, XK_Left},
    KeySymEntry{Key::ArrowRight, XK_Right},
    KeySymEntry{Key::Escape, XK_Escape},
    KeySymEntry{Key::Pause, XK_Pause},
    KeySymEntry{Key::NumpadAdd, XK_KP_Add},
    KeySymEntry{Key::NumpadDecimal, XK_KP_Decimal},
    KeySymEntry{Key::NumpadDivide, XK_KP_Divide},
    KeySymEntry{Key::NumpadEnter, XK_KP_Enter},
    KeySymEntry{Key::NumpadEqual, XK_KP_Equal},
    KeySymEntry{Key::NumpadMultiply, XK_KP_Multiply},
    KeySymEntry{Key::NumpadSubtract, XK_KP_Subtract},
    KeySymEntry{Key::AudioVolumeDown, XF86XK_AudioLowerVolume},
    KeySymEntry{Key::AudioVolumeUp, XF86XK_AudioRaiseVolume},
    KeySymEntry{Key::AudioVolumeMute, XF86XK_AudioMute},
    // X11 has one play key, which players treat as play/pause.
    KeySymEntry{Key::MediaPlay, XF86XK_AudioPlay},
    KeySymEntry{Key::MediaPlayPause, XF86XK_AudioPlay},
    KeySymEntry{Key::MediaPause, XF86XK_AudioPause},
    KeySymEntry{Key::MediaStop, XF86XK_AudioStop},
    KeySymEntry{Key::MediaTrackNext, XF86XK_AudioNext},
    KeySymEntry{Key::MediaTrackPrevious, XF86XK_AudioPrev},
};

KeySym keysym_for(Key key) {
    if (key >= Key::A && key <= Key::Z) return ranged(key, Key::A, XK_a);
    if (key >= Key::Digit0 && key <= Key::Digit9) return ranged(key, Key::Digit0, XK_0);
    if (key >= Key::F1 && key <= Key::F24) return ranged(key, Key::F1, XK_F1);
    if (key >= Key::Numpad0 && key <= Key::Numpad9) return ranged(key, Key::Numpad0, XK_KP_0);
    for (const KeySymEntry& entry : kKeySyms)
        if (entry.key == key) return entry.sym;
    return NoSymbol;
}

}  // namespace

Result<std::unique_ptr<GlobalShortcutX11>> GlobalShortcutX11::create() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return Error{"Global shortcuts need an X11 display; this one is \"" +
                     QGuiApplication::platformName().toStdString() + "\""};
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform answers the native interface with null handles.
    Display* display = native ? native->display() : nullptr;
    xcb_connection_t* qt_connection = native ? native->connection() : nullptr;
    if (!display || !qt_connection) return Error{"Global shortcuts need an X11 display"};
    auto grabs = X11GrabConnection::open(DisplayString(display), kLongestKeyHold);
    if (!grabs) return Error{grabs.error()};
    return std::unique_ptr<GlobalShortcutX11>(
        new GlobalShortcutX11(qt_connection, std::move(grabs).value()));
}

Result<std::unique_ptr<GlobalShortcutBackend>> make_system_shortcut_backend() {
    auto x11 = GlobalShortcutX11::create();
    if (!x11) return Error{x11.error()};
    return std::unique_ptr<GlobalShortcutBackend>(std::move(x11).value());
}

GlobalShortcutX11::GlobalShortcutX11(xcb_connection_t* qt_connection,
                                     std::unique_ptr<X11GrabConnection> grabs)
    : qt_connection_(qt_connection),
      context_(new QObject),
      connection_(std::move(grabs)),
      // A shortcut's press holds the keys typed after it until the focus moves to one of the
      // program's windows: the window the shortcut brings up, which they are meant for.
      focus_arrival_([this] { connection_->held_keys().release(qt_connection_); }) {
    qGuiApp->installNativeEventFilter(&focus_arrival_);
    connection_->start(context_.get(),
                       {[this](const xcb_key_press_event_t& key) {
                            on_key(key, (key.response_type & 0x7f) == XCB_KEY_PRESS);
                        },
                        [this](uint8_t keycode, bool down) { on_hold_ended(keycode, down); },
                        [this] { on_keymap_changed(); }});
}

GlobalShortcutX11::~GlobalShortcutX11() {
    const auto lock = connection_->lock_requests();
    for (const Grab& g : grabs_) ungrab_variants(g.keycode, g.modifiers);
    xcb_flush(connection_->connection());
}

// Read afresh each time, from the server: the layout may have changed since the last one.
uint8_t GlobalShortcutX11::keycode_of(Key key) const {
    const KeySym sym = keysym_for(key);
    if (sym == NoSymbol) return 0;
    const xcb_setup_t* setup = xcb_get_setup(qt_connection_);
    const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(
            qt_connection_, xcb_get_keyboard_mapping(qt_connection_, setup->min_keycode, count),
            nullptr),
        &std::free);
    if (!mapping) return 0;
    const std::span<const uint32_t> keysyms(
        xcb_get_keyboard_mapping_keysyms(mapping.get()),
        static_cast<size_t>(xcb_get_keyboard_mapping_keysyms_length(mapping.get())));
    return keycode_carrying(keysyms, mapping->keysyms_per_keycode, setup->min_keycode,
                            static_cast<uint32_t>(sym));
}

Result<void> GlobalShortcutX11::grab(const Shortcut& shortcut) {
    const uint8_t keycode = keycode_of(shortcut.key);
    if (keycode == 0)
        return Error{"The key " + key_name(shortcut.key) + " is not on this keyboard"};
    const uint16_t modifiers = x11_modifiers(shortcut.modifiers);
    if (auto grabbed = grab_variants(shortcut, keycode, modifiers); !grabbed) return grabbed;
    grabs_.push_back({shortcut, keycode, modifiers, {}});
    update_grabbed_keys();
    return {};
}

Result<void> GlobalShortcutX11::grab_variants(const Shortcut& shortcut, uint8_t keycode,
                                              uint16_t modifiers) {
    const auto lock = connection_->lock_requests();
    std::array<xcb_void_cookie_t, kLockVariants.size()> cookies{};
    for (size_t i = 0; i < kLockVariants.size(); ++i)
        // Nothing freezes at a press: a program that cannot run then takes nothing but the
        // press, and the grab ends at the key's release. The hold that follows is the
        // reader thread's.
        cookies[i] = xcb_grab_key_checked(connection_->connection(), 1, connection_->root(),
                                          modifiers | kLockVariants[i], keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    bool taken = false;
    int other_error = 0;
    for (const auto& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_->connection(), cookie)) {
            if (error->error_code == XCB_ACCESS)
                taken = true;
            else
                other_error = error->error_code;
            std::free(error);
        }
    }
    if (taken || other_error) {
        // Ungrabbing a variant that another client holds leaves that grab alone.
        ungrab_variants(keycode, modifiers);
        xcb_flush(connection_->connection());
        if (taken) return already_registered_error(shortcut);
        return Error{"X11 refused the key grab of " + shortcut_display_text(shortcut) + " (error " +
                     std::to_string(other_error) + ")"};
    }
    return {};
}

// The grabs hold keycodes, and the new layout may have put a shortcut's key on another one: each
// such grab moves there, and lets go of the key it had. One whose new key another program holds,
// or that the new layout lacks, stays off until the next change.
void GlobalShortcutX11::on_keymap_changed() {
    for (Grab& g : grabs_) {
        const uint8_t keycode = keycode_of(g.shortcut.key);
        if (keycode == g.keycode) continue;
        {
            const auto lock = connection_->lock_requests();
            ungrab_variants(g.keycode, g.modifiers);
            xcb_flush(connection_->connection());
        }
        g.keycode = keycode != 0 && grab_variants(g.shortcut, keycode, g.modifiers) ? keycode : 0;
        g.repeats = {};
    }
    update_grabbed_keys();
}

void GlobalShortcutX11::ungrab(const Shortcut& shortcut) {
    {
        const auto lock = connection_->lock_requests();
        std::erase_if(grabs_, [&](const Grab& g) {
            if (g.shortcut != shortcut) return false;
            ungrab_variants(g.keycode, g.modifiers);
            return true;
        });
        xcb_flush(connection_->connection());
    }
    update_grabbed_keys();
}

void GlobalShortcutX11::update_grabbed_keys() {
    std::vector<X11GrabConnection::GrabbedKey> keys;
    for (const Grab& g : grabs_) keys.push_back({g.keycode, g.modifiers});
    connection_->set_grabbed_keys(std::move(keys));
}

void GlobalShortcutX11::report_later(const Shortcut& shortcut, std::vector<ShortcutState> states) {
    if (states.empty()) return;
    QTimer::singleShot(0, context_.get(), [this, shortcut, states = std::move(states)] {
        for (ShortcutState state : states)
            if (listener_) listener_(shortcut, state);
    });
}

void GlobalShortcutX11::settle_later(const Shortcut& shortcut) {
    QTimer::singleShot(0, context_.get(), [this, shortcut] {
        auto it = std::find_if(grabs_.begin(), grabs_.end(),
                               [&](const Grab& h) { return h.shortcut == shortcut; });
        if (it == grabs_.end()) return;
        if (auto state = it->repeats.settle(); state && listener_) listener_(shortcut, *state);
    });
}

void GlobalShortcutX11::ungrab_variants(uint8_t keycode, uint16_t modifiers) {
    // Keycode 0 would be AnyKey: a grab that is off holds nothing to let go.
    if (keycode == 0) return;
    for (uint16_t variant : kLockVariants)
        xcb_ungrab_key(connection_->connection(), keycode, connection_->root(),
                       modifiers | variant);
}

void GlobalShortcutX11::on_key(const xcb_key_press_event_t& key, bool press) {
    for (Grab& g : grabs_) {
        if (g.keycode != key.detail) continue;
        if (press && (key.state & kShortcutModifierMask) != g.modifiers) continue;
        // The modifiers may be let go first, so a release matches the held key alone.
        if (!press && !g.repeats.held()) continue;
        // Reports go out from the event loop, so the listener may build windows and change the
        // grabs. A release waits there for the press of an auto-repeat that the server sent
        // with it.
        if (press)
            report_later(g.shortcut, g.repeats.on_press(key.time));
        else if (g.repeats.on_release(key.time))
            settle_later(g.shortcut);
        return;
    }
}

void GlobalShortcutX11::on_hold_ended(uint8_t keycode, bool down) {
    for (Grab& g : grabs_) {
        if (g.keycode != keycode || !g.repeats.held()) continue;
        if (g.repeats.on_release_unseen(down)) settle_later(g.shortcut);
        return;
    }
}

}  // namespace velnor::shell
