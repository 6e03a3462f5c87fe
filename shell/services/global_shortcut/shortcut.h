#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "result.h"

namespace velnor::shell {

// The keys a global shortcut can name. Ranges are contiguous so that a letter, digit,
// function key or keypad digit is its range's first member plus an offset.
enum class Key : uint8_t {
    // clang-format off
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Backquote, Backslash, BracketLeft, BracketRight, Comma, Equal, Minus, Period, Quote,
    Semicolon, Slash,
    Backspace, CapsLock, Enter, Space, Tab, Delete, End, Home, Insert, PageDown, PageUp,
    PrintScreen, ScrollLock, NumLock,
    ArrowUp, ArrowDown, ArrowLeft, ArrowRight,
    Escape, Pause,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    F13, F14, F15, F16, F17, F18, F19, F20, F21, F22, F23, F24,
    Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
    NumpadAdd, NumpadDecimal, NumpadDivide, NumpadEnter, NumpadEqual, NumpadMultiply,
    NumpadSubtract,
    AudioVolumeDown, AudioVolumeUp, AudioVolumeMute,
    MediaPlay, MediaPause, MediaPlayPause, MediaStop, MediaTrackNext, MediaTrackPrevious,
    // clang-format on
};

// A set of modifier keys, as bits.
enum class Modifier : uint8_t { None = 0, Control = 1, Alt = 2, Shift = 4, Super = 8 };

constexpr Modifier operator|(Modifier a, Modifier b) {
    return static_cast<Modifier>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool has_modifier(Modifier set, Modifier m) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(m)) != 0;
}

// Modifiers held together with exactly one key.
struct Shortcut {
    Modifier modifiers = Modifier::None;
    Key key = Key::Space;

    friend bool operator==(const Shortcut&, const Shortcut&) = default;
    friend auto operator<=>(const Shortcut&, const Shortcut&) = default;
};

// Parses a shortcut text such as "Ctrl+Space" or "Shift + Alt + K"; the error text says
// what is wrong with it.
[[nodiscard]] Result<Shortcut> parse_shortcut_text(std::string_view text);

// One canonical text for a shortcut, such as "Ctrl+Alt+K"; it parses back to the same
// shortcut.
[[nodiscard]] std::string shortcut_display_text(const Shortcut& shortcut);

// The canonical name of a key, such as "Space" or "F24".
[[nodiscard]] std::string key_name(Key key);

}  // namespace velnor::shell
