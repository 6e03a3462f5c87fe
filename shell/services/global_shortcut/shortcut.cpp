#include "shortcut.h"

#include <QString>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace velnor::shell {
namespace {

constexpr std::string_view kReportAddress = "https://velnor.example/issues";
constexpr std::string_view kFormatExample = "Shift + Alt + K";

struct NamedKey {
    Key key;
    std::vector<std::string> names;  // the first is the canonical one
};

Key offset(Key first, int n) { return static_cast<Key>(static_cast<int>(first) + n); }

// Every accepted key name; letters, digits, function keys and keypad digits come from
// their ranges.
const std::vector<NamedKey>& key_table() {
    static const std::vector<NamedKey> table = [] {
        std::vector<NamedKey> out;
        for (int i = 0; i < 26; ++i) {
            const std::string letter(1, static_cast<char>('A' + i));
            out.push_back({offset(Key::A, i), {letter, "Key" + letter}});
        }
        for (int i = 0; i < 10; ++i) {
            const std::string digit(1, static_cast<char>('0' + i));
            out.push_back({offset(Key::Digit0, i), {digit, "Digit" + digit}});
            out.push_back({offset(Key::Numpad0, i), {"Numpad" + digit, "Num" + digit}});
        }
        for (int i = 0; i < 24; ++i)
            out.push_back({offset(Key::F1, i), {"F" + std::to_string(i + 1)}});
        const std::vector<NamedKey> fixed = {
            {Key::Backquote, {"Backquote", "`"}},
            {Key::Backslash, {"Backslash", "\\"}},
            {Key::BracketLeft, {"BracketLeft", "["}},
            {Key::BracketRight, {"BracketRight", "]"}},
            {Key::Comma, {"Comma", ","}},
            {Key::Equal, {"Equal", "="}},
            {Key::Minus, {"Minus", "-"}},
            {Key::Period, {"Period", "."}},
            {Key::Quote, {"Quote", "'"}},
            {Key::Semicolon, {"Semicolon", ";"}},
            {Key::Slash, {"Slash", "/"}},
            {Key::Backspace, {"Backspace"}},
            {Key::CapsLock, {"CapsLock"}},
            {Key::Enter, {"Enter"}},
            {Key::Space, {"Space"}},
            {Key::Tab, {"Tab"}},
            {Key::Delete, {"Delete"}},
            {Key::End, {"End"}},
            {Key::Home, {"Home"}},
            {Key::Insert, {"Insert"}},
            {Key::PageDown, {"PageDown"}},
            {Key::PageUp, {"PageUp"}},
            {Key::PrintScreen, {"PrintScreen"}},
            {Key::ScrollLock, {"ScrollLock"}},
            {Key::NumLock, {"NumLock"}},
            {Key::ArrowUp, {"Up", "ArrowUp"}},
            {Key::ArrowDown, {"Down", "ArrowDown"}},
            {Key::ArrowLeft, {"Left", "ArrowLeft"}},
            {Key::ArrowRight, {"Right", "ArrowRight"}},
            {Key::Escape, {"Escape", "Esc"}},
            {Key::Pause, {"Pause", "PauseBreak"}},
            {Key::NumpadAdd, {"NumpadAdd", "NumAdd", "NumpadPlus", "NumPlus"}},
            {Key::NumpadDecimal, {"NumpadDecimal", "NumDecimal"}},
            {Key::NumpadDivide, {"NumpadDivide", "NumDivide"}},
            {Key::NumpadEnter, {"NumpadEnter", "NumEnter"}},
            {Key::NumpadEqual, {"NumpadEqual", "NumEqual"}},
            {Key::NumpadMultiply, {"NumpadMultiply", "NumMultiply"}},
            {Key::NumpadSubtract, {"NumpadSubtract", "NumSubtract"}},
            {Key::AudioVolumeDown, {"AudioVolumeDown", "VolumeDown"}},
            {Key::AudioVolumeUp, {"AudioVolumeUp", "VolumeUp"}},
            {Key::AudioVolumeMute, {"AudioVolumeMute", "VolumeMute"}},
            {Key::MediaPlay, {"MediaPlay"}},
            {Key::MediaPause, {"MediaPause"}},
            {Key::MediaPlayPause, {"MediaPlayPause"}},
            {Key::MediaStop, {"MediaStop"}},
            {Key::MediaTrackNext, {"MediaTrackNext"}},
            {Key::MediaTrackPrevious, {"MediaTrackPrevious", "MediaTrackPrev"}},
        };
        out.insert(out.end(), fixed.begin(), fixed.end());
        return out;
    }();
    return table;
}

struct NamedModifier {
    Modifier modifier;
    std::string_view name;
};

constexpr std::array kModifierNames = {
    NamedModifier{Modifier::Control, "Ctrl"},
    NamedModifier{Modifier::Control, "Control"},
    NamedModifier{Modifier::Control, "CmdOrCtrl"},
    NamedModifier{Modifier::Control, "CmdOrControl"},
    NamedModifier{Modifier::Control, "CommandOrCtrl"},
    NamedModifier{Modifier::Control, "CommandOrControl"},
    NamedModifier{Modifier::Alt, "Alt"},
    NamedModifier{Modifier::Alt, "Option"},
    NamedModifier{Modifier::Shift, "Shift"},
    NamedModifier{Modifier::Super, "Super"},
    NamedModifier{Modifier::Super, "Cmd"},
    NamedModifier{Modifier::Super, "Command"},
};

// Every name in the tables is ASCII, so an ASCII fold is a full case-insensitive match.
bool same_name(std::string_view a, std::string_view b) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return fold(x) == fold(y); });
}

// Trims Unicode white space, not only ASCII blanks.
std::string trimmed(std::string_view token) {
    return QString::fromUtf8(token.data(), static_cast<qsizetype>(token.size()))
        .trimmed()
        .toStdString();
}

Error unrecognised_key(std::string_view token) {
    return Error{"Couldn't recognize \"" + std::string(token) +
                 "\" as a valid key for hotkey, if you feel like it should be, please report "
                 "this to " +
                 std::string(kReportAddress)};
}

Error empty_token(std::string_view text) {
    return Error{"Found empty token while parsing hotkey: " + std::string(text)};
}

Error invalid_format(std::string_view text) {
    return Error{"Invalid hotkey format: \"" + std::string(text) +
                 "\", an hotkey should have the modifiers first and only one main key, for "
                 "example: \"" +
                 std::string(kFormatExample) + "\""};
}

Result<Key> parse_key(std::string_view token) {
    for (const NamedKey& entry : key_table())
        for (const std::string& name : entry.names)
            if (same_name(token, name)) return entry.key;
    return unrecognised_key(token);
}

std::optional<Modifier> parse_modifier(std::string_view token) {
    for (const NamedModifier& m : kModifierNames)
        if (same_name(token, m.name)) return m.modifier;
    return std::nullopt;
}

}  // namespace

Result<Shortcut> parse_shortcut_text(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (size_t start = 0;;) {
        const size_t plus = text.find('+', start);
        pieces.push_back(text.substr(start, plus == std::string_view::npos ? plus : plus - start));
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }

    // A lone piece is a key name taken as it is: no trimming, and no modifier names.
    if (pieces.size() == 1) {
        auto key = parse_key(text);
        if (!key) return Error{key.error()};
        return Shortcut{Modifier::None, *key};
    }

    Shortcut shortcut;
    std::optional<Key> key;
    for (std::string_view piece : pieces) {
        const std::string token = trimmed(piece);
        if (token.empty()) return empty_token(text);
        if (key) return invalid_format(text);
        if (auto modifier = parse_modifier(token)) {
            shortcut.modifiers = shortcut.modifiers | *modifier;
            continue;
        }
        auto parsed = parse_key(token);
        if (!parsed) return Error{parsed.error()};
        key = *parsed;
    }
    if (!key) return invalid_format(text);
    shortcut.key = *key;
    return shortcut;
}

std::string key_name(Key key) {
    for (const NamedKey& entry : key_table())
        if (entry.key == key) return entry.names.front();
    return "?";
}

std::string shortcut_display_text(const Shortcut& shortcut) {
    std::string out;
    for (auto [modifier, name] :
         {std::pair{Modifier::Control, "Ctrl"}, std::pair{Modifier::Alt, "Alt"},
          std::pair{Modifier::Shift, "Shift"}, std::pair{Modifier::Super, "Super"}})
        if (has_modifier(shortcut.modifiers, modifier)) out += std::string(name) + "+";
    return out + key_name(shortcut.key);
}

}  // namespace velnor::shell
