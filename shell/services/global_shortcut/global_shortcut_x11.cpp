#include "global_shortcut_x11.h"

#include <QtGui/qguiapplication_platform.h>

#include <QGuiApplication>
#include <QTimer>

// X11 headers come last: their macros (None, KeyPress, Bool) clash with Qt's names.
#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>

namespace velnor::shell {
namespace {

// The grab must also match with CapsLock (Lock) or NumLock (Mod2) on.
constexpr std::array<uint16_t, 4> kLockVariants = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr uint16_t kModifierMask =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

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

KeySym keysym_for(Key key) {
    if (key >= Key::A && key <= Key::Z) return ranged(key, Key::A, XK_a);
    if (key >= Key::Digit0 && key <= Key::Digit9) return ranged(key, Key::Digit0, XK_0);
    if (key >= Key::F1 && key <= Key::F24) return ranged(key, Key::F1, XK_F1);
    if (key >= Key::Numpad0 && key <= Key::Numpad9) return ranged(key, Key::Numpad0, XK_KP_0);
    switch (key) {
        case Key::Backquote:
            return XK_grave;
        case Key::Backslash:
            return XK_backslash;
        case Key::BracketLeft:
            return XK_bracketleft;
        case Key::BracketRight:
            return XK_bracketright;
        case Key::Comma:
            return XK_comma;
        case Key::Equal:
            return XK_equal;
        case Key::Minus:
            return XK_minus;
        case Key::Period:
            return XK_period;
        case Key::Quote:
            return XK_apostrophe;
        case Key::Semicolon:
            return XK_semicolon;
        case Key::Slash:
            return XK_slash;
        case Key::Backspace:
            return XK_BackSpace;
        case Key::CapsLock:
            return XK_Caps_Lock;
        case Key::Enter:
            return XK_Return;
        case Key::Space:
            return XK_space;
        case Key::Tab:
            return XK_Tab;
        case Key::Delete:
            return XK_Delete;
        case Key::End:
            return XK_End;
        case Key::Home:
            return XK_Home;
        case Key::Insert:
            return XK_Insert;
        case Key::PageDown:
            return XK_Next;
        case Key::PageUp:
            return XK_Prior;
        case Key::PrintScreen:
            return XK_Print;
        case Key::ScrollLock:
            return XK_Scroll_Lock;
        case Key::NumLock:
            return XK_Num_Lock;
        case Key::ArrowUp:
            return XK_Up;
        case Key::ArrowDown:
            return XK_Down;
        case Key::ArrowLeft:
            return XK_Left;
        case Key::ArrowRight:
            return XK_Right;
        case Key::Escape:
            return XK_Escape;
        case Key::Pause:
            return XK_Pause;
        case Key::NumpadAdd:
            return XK_KP_Add;
        case Key::NumpadDecimal:
            return XK_KP_Decimal;
        case Key::NumpadDivide:
            return XK_KP_Divide;
        case Key::NumpadEnter:
            return XK_KP_Enter;
        case Key::NumpadEqual:
            return XK_KP_Equal;
        case Key::NumpadMultiply:
            return XK_KP_Multiply;
        case Key::NumpadSubtract:
            return XK_KP_Subtract;
        case Key::AudioVolumeDown:
            return XF86XK_AudioLowerVolume;
        case Key::AudioVolumeUp:
            return XF86XK_AudioRaiseVolume;
        case Key::AudioVolumeMute:
            return XF86XK_AudioMute;
        // X11 has one play key, which players treat as play/pause.
        case Key::MediaPlay:
            return XF86XK_AudioPlay;
        case Key::MediaPlayPause:
            return XF86XK_AudioPlay;
        case Key::MediaPause:
            return XF86XK_AudioPause;
        case Key::MediaStop:
            return XF86XK_AudioStop;
        case Key::MediaTrackNext:
            return XF86XK_AudioNext;
        case Key::MediaTrackPrevious:
            return XF86XK_AudioPrev;
        default:
            return NoSymbol;
    }
}

}  // namespace

Result<std::unique_ptr<GlobalShortcutX11>> GlobalShortcutX11::create() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return Error{"Global shortcuts need an X11 display; this one is \"" +
                     QGuiApplication::platformName().toStdString() + "\""};
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform answers the native interface with null handles.
    Display* display = native ? native->display() : nullptr;
    xcb_connection_t* connection = native ? native->connection() : nullptr;
    if (!display || !connection) return Error{"Global shortcuts need an X11 display"};

    // Held keys then repeat as presses alone, without a release between them.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);

    auto backend = std::unique_ptr<GlobalShortcutX11>(
        new GlobalShortcutX11(display, connection, DefaultRootWindow(display)));
    qGuiApp->installNativeEventFilter(backend.get());
    return backend;
}

GlobalShortcutX11::GlobalShortcutX11(Display* display, xcb_connection_t* connection, uint32_t root)
    : display_(display), connection_(connection), root_(root), context_(new QObject) {}

GlobalShortcutX11::~GlobalShortcutX11() {
    if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
    for (const Grab& g : grabs_) ungrab_variants(g.keycode, g.modifiers);
    xcb_flush(connection_);
}

Result<void> GlobalShortcutX11::grab(const Shortcut& shortcut) {
    const KeySym sym = keysym_for(shortcut.key);
    const KeyCode keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
    if (keycode == 0)
        return Error{"The key " + key_name(shortcut.key) + " is not on this keyboard"};
    const uint16_t modifiers = x11_modifiers(shortcut.modifiers);

    std::array<xcb_void_cookie_t, kLockVariants.size()> cookies{};
    for (size_t i = 0; i < kLockVariants.size(); ++i)
        cookies[i] = xcb_grab_key_checked(connection_, 1, root_, modifiers | kLockVariants[i],
                                          keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    bool taken = false;
    int other_error = 0;
    for (const auto& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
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
        xcb_flush(connection_);
        if (taken) return already_registered_error(shortcut);
        return Error{"X11 refused the key grab of " + shortcut_display_text(shortcut) + " (error " +
                     std::to_string(other_error) + ")"};
    }
    grabs_.push_back({shortcut, keycode, modifiers, {}});
    return {};
}

void GlobalShortcutX11::ungrab(const Shortcut& shortcut) {
    std::erase_if(grabs_, [&](const Grab& g) {
        if (g.shortcut != shortcut) return false;
        ungrab_variants(g.keycode, g.modifiers);
        return true;
    });
    xcb_flush(connection_);
}

void GlobalShortcutX11::ungrab_variants(uint8_t keycode, uint16_t modifiers) {
    for (uint16_t variant : kLockVariants)
        xcb_ungrab_key(connection_, keycode, root_, modifiers | variant);
}

bool GlobalShortcutX11::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
    if (event_type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);

    const bool press = type == XCB_KEY_PRESS;
    for (Grab& g : grabs_) {
        if (g.keycode != key->detail) continue;
        if (press && (key->state & kModifierMask) != g.modifiers) continue;
        // The modifiers may be let go first, so a release matches the held key alone.
        if (!press && !g.repeats.held()) continue;
        const auto state = press ? g.repeats.on_press(key->time) : g.repeats.on_release(key->time);
        if (state) {
            // Reported from the event loop, not from inside Qt's event handling, so the
            // listener may build windows and change the grabs.
            QTimer::singleShot(0, context_.get(), [this, shortcut = g.shortcut, s = *state] {
                if (listener_) listener_(shortcut, s);
            });
        }
        return true;
    }
    return false;
}

}  // namespace velnor::shell
