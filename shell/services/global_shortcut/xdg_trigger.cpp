#include "xdg_trigger.h"

#include <array>

namespace velnor::shell {
namespace {

struct KeyName {
    Key key;
    const char* name;
};

// The keysym names of the keys outside the letter, digit, function-key and keypad-digit ranges.
constexpr std::array kKeyNames = {
    KeyName{Key::Backquote, "grave"},
    KeyName{Key::Backslash, "backslash"},
    KeyName{Key::BracketLeft, "bracketleft"},
    KeyName{Key::BracketRight, "bracketright"},
    KeyName{Key::Comma, "comma"},
    KeyName{Key::Equal, "equal"},
    KeyName{Key::Minus, "minus"},
    KeyName{Key::Period, "period"},
    KeyName{Key::Quote, "apostrophe"},
    KeyName{Key::Semicolon, "semicolon"},
    KeyName{Key::Slash, "slash"},
    KeyName{Key::Backspace, "BackSpace"},
    KeyName{Key::CapsLock, "Caps_Lock"},
    KeyName{Key::Enter, "Return"},
    KeyName{Key::Space, "space"},
    KeyName{Key::Tab, "Tab"},
    KeyName{Key::Delete, "Delete"},
    KeyName{Key::End, "End"},
    KeyName{Key::Home, "Home"},
    KeyName{Key::Insert, "Insert"},
    KeyName{Key::PageDown, "Page_Down"},
    KeyName{Key::PageUp, "Page_Up"},
    KeyName{Key::PrintScreen, "Print"},
    KeyName{Key::ScrollLock, "Scroll_Lock"},
    KeyName{Key::NumLock, "Num_Lock"},
    KeyName{Key::ArrowUp, "Up"},
    KeyName{Key::ArrowDown, "Down"},
    KeyName{Key::ArrowLeft, "Left"},
    KeyName{Key::ArrowRight, "Right"},
    KeyName{Key::Escape, "Escape"},
    KeyName{Key::Pause, "Pause"},
    KeyName{Key::NumpadAdd, "KP_Add"},
    KeyName{Key::NumpadDecimal, "KP_Decimal"},
    KeyName{Key::NumpadDivide, "KP_Divide"},
    KeyName{Key::NumpadEnter, "KP_Enter"},
    KeyName{Key::NumpadEqual, "KP_Equal"},
    KeyName{Key::NumpadMultiply, "KP_Multiply"},
    KeyName{Key::NumpadSubtract, "KP_Subtract"},
    KeyName{Key::AudioVolumeDown, "XF86AudioLowerVolume"},
    KeyName{Key::AudioVolumeUp, "XF86AudioRaiseVolume"},
    KeyName{Key::AudioVolumeMute, "XF86AudioMute"},
    KeyName{Key::MediaPlay, "XF86AudioPlay"},
    KeyName{Key::MediaPause, "XF86AudioPause"},
    // XKB has no keysym of its own for a play-pause key: keyboards send Play for it.
    KeyName{Key::MediaPlayPause, "XF86AudioPlay"},
    KeyName{Key::MediaStop, "XF86AudioStop"},
    KeyName{Key::MediaTrackNext, "XF86AudioNext"},
    KeyName{Key::MediaTrackPrevious, "XF86AudioPrev"},
};

int offset(Key key, Key first) { return static_cast<int>(key) - static_cast<int>(first); }

std::string keysym_name(Key key) {
    if (key >= Key::A && key <= Key::Z)
        return std::string(1, static_cast<char>('a' + offset(key, Key::A)));
    if (key >= Key::Digit0 && key <= Key::Digit9)
        return std::string(1, static_cast<char>('0' + offset(key, Key::Digit0)));
    if (key >= Key::F1 && key <= Key::F24) return "F" + std::to_string(offset(key, Key::F1) + 1);
    if (key >= Key::Numpad0 && key <= Key::Numpad9)
        return "KP_" + std::to_string(offset(key, Key::Numpad0));
    for (const KeyName& entry : kKeyNames)
        if (entry.key == key) return entry.name;
    return key_name(key);
}

}  // namespace

std::string xdg_trigger(const Shortcut& shortcut) {
    std::string trigger;
    const std::array<std::pair<Modifier, const char*>, 4> modifiers = {{{Modifier::Control, "CTRL"},
                                                                        {Modifier::Alt, "ALT"},
                                                                        {Modifier::Shift, "SHIFT"},
                                                                        {Modifier::Super, "LOGO"}}};
    for (const auto& [modifier, name] : modifiers)
        if (has_modifier(shortcut.modifiers, modifier)) trigger += std::string(name) + "+";
    return trigger + keysym_name(shortcut.key);
}

}  // namespace velnor::shell
