/*
 * Table-driven checks of hotkey text, in both directions, and of the filter that turns raw key
 * events into reported presses and releases. Texts the parser takes and texts it refuses each feed
 * a parameterised suite, the first comparing the parsed value and the second the complete error
 * message. The display text is then sent back through the parser for a whole range of keys, so the
 * two have to agree on spelling. The filter is driven by short scripts of timed steps, and what it
 * reports across a script is compared in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "services/global_shortcut/key_repeat_filter.h"
#include "services/global_shortcut/shortcut.h"

using velnor::shell::Key;
using velnor::shell::KeyRepeatFilter;
using velnor::shell::Modifier;
using velnor::shell::parse_shortcut_text;
using velnor::shell::Shortcut;
using velnor::shell::shortcut_display_text;
using velnor::shell::ShortcutState;
using velnor::test::case_name;

namespace {

// Starts with the quote that closes the token opened in unrecognised(), so the two pieces have to
// be joined with nothing between them.
const std::string kReport =
    "\" as a valid key for hotkey, if you feel like it should be, please report this to "
    "https://velnor.example/issues";

// Takes the token as the message should show it: blanks trimmed but letter case kept, so "Ctrl+
// Foo " reports Foo and "ctrl+fOO" reports fOO.
std::string unrecognised(const std::string& token) {
    return "Couldn't recognize \"" + token + kReport;
}
// Takes the whole hotkey text rather than a token, since an empty token would show the reader
// nothing.
std::string empty_token(const std::string& text) {
    return "Found empty token while parsing hotkey: " + text;
}
std::string invalid_format(const std::string& text) {
    return "Invalid hotkey format: \"" + text +
           "\", an hotkey should have the modifiers first and only one main key, for example: "
           "\"Shift + Alt + K\"";
}

constexpr Modifier kCtrl = Modifier::Control;
constexpr Modifier kAlt = Modifier::Alt;
constexpr Modifier kShift = Modifier::Shift;
constexpr Modifier kSuper = Modifier::Super;
constexpr Modifier kNone = Modifier::None;

struct Accepted {
    std::string text;
    // The parsed value, not a spelling, because several texts share one: "Ctrl+NumpadAdd" and
    // "Ctrl+NumPlus" both give Control with NumpadAdd.
    Shortcut expected;
};

class ShortcutAccepted : public testing::TestWithParam<Accepted> {};

// The ASSERT ends the test with the parser's message before a result without a value would be
// dereferenced.
TEST_P(ShortcutAccepted, ParsesToModifiersAndKey) {
    const auto& c = GetParam();
    auto parsed = parse_shortcut_text(c.text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(*parsed, c.expected);
}

// Names match in any letter case, and a key may be written as its code name or its character:
// "KeyZ", "Digit5" and "0" all work. Repeated modifiers collapse, so "ctrl+ctrl+CONTROL+a" is
// Control once with A. The CmdOrCtrl spellings give Control, while Cmd and Command give Super.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortcutAccepted,
    testing::Values(
        Accepted{"Ctrl+Space", {kCtrl, Key::Space}}, Accepted{"Space", {kNone, Key::Space}},
        Accepted{"space", {kNone, Key::Space}},
        Accepted{"Shift + Alt + K", {kShift | kAlt, Key::K}},
        Accepted{" ctrl + alt + n ", {kCtrl | kAlt, Key::N}},
        Accepted{"ctrl+ctrl+CONTROL+a", {kCtrl, Key::A}},
        Accepted{"CmdOrCtrl+KeyZ", {kCtrl, Key::Z}},
        Accepted{"CmdOrControl+Digit5", {kCtrl, Key::Digit5}},
        Accepted{"CommandOrCtrl+0", {kCtrl, Key::Digit0}},
        Accepted{"commandorcontrol+9", {kCtrl, Key::Digit9}},
        Accepted{"Option+F24", {kAlt, Key::F24}}, Accepted{"f24", {kNone, Key::F24}},
        Accepted{"Super+Cmd+Command+Up", {kSuper, Key::ArrowUp}},
        Accepted{"Ctrl+Alt+Shift+Super+ArrowRight",
                 {kCtrl | kAlt | kShift | kSuper, Key::ArrowRight}},
        Accepted{"Ctrl+`", {kCtrl, Key::Backquote}}, Accepted{"Ctrl+\\", {kCtrl, Key::Backslash}},
        Accepted{"Ctrl+[", {kCtrl, Key::BracketLeft}},
        Accepted{"Ctrl+bracketright", {kCtrl, Key::BracketRight}},
        Accepted{"Alt+,", {kAlt, Key::Comma}}, Accepted{"Alt+=", {kAlt, Key::Equal}},
        Accepted{"Alt+-", {kAlt, Key::Minus}}, Accepted{"Alt+.", {kAlt, Key::Period}},
        Accepted{"Alt+'", {kAlt, Key::Quote}}, Accepted{"Alt+;", {kAlt, Key::Semicolon}},
        Accepted{"Alt+/", {kAlt, Key::Slash}},
        Accepted{"Ctrl+PrintScreen", {kCtrl, Key::PrintScreen}},
        Accepted{"Esc", {kNone, Key::Escape}}, Accepted{"Shift+PauseBreak", {kShift, Key::Pause}},
        Accepted{"Num7", {kNone, Key::Numpad7}},
        Accepted{"Ctrl+NumpadAdd", {kCtrl, Key::NumpadAdd}},
        Accepted{"Ctrl+NumPlus", {kCtrl, Key::NumpadAdd}},
        Accepted{"Ctrl+NumEnter", {kCtrl, Key::NumpadEnter}},
        Accepted{"VolumeMute", {kNone, Key::AudioVolumeMute}},
        Accepted{"Alt+MediaTrackPrev", {kAlt, Key::MediaTrackPrevious}},
        // Unicode white space around a token is trimmed like blanks.
        Accepted{"Ctrl+\t\u00a0Space\u3000", {kCtrl, Key::Space}}),
    [](const auto& info) { return case_name(info.index, info.param.text); });

struct Refused {
    std::string text;
    std::string error;
};

class ShortcutRefused : public testing::TestWithParam<Refused> {};

// Compares the full message, so a changed wording in the parser has to be repeated in the three
// helpers above.
TEST_P(ShortcutRefused, AnswersTheErrorText) {
    const auto& c = GetParam();
    auto parsed = parse_shortcut_text(c.text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), c.error);
}

// The three messages separate a token that is blank, one that is unknown, and known tokens in a
// wrong arrangement. "Ctrl+ +K" splits into Ctrl, a blank and K, and the blank trims to an empty
// token. "Ctrl+Foo+K" names Foo. "K+Ctrl" has a modifier after the key, "Ctrl+K+J" a second key
// and "Ctrl+Shift" no key at all, so those are format errors.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortcutRefused,
    testing::Values(
        Refused{"F25", unrecognised("F25")}, Refused{"Ctrl+F25", unrecognised("F25")},
        // Without a plus sign no modifier name counts, and nothing is trimmed.
        Refused{"Ctrl", unrecognised("Ctrl")}, Refused{"", unrecognised("")},
        Refused{" Space", unrecognised(" Space")}, Refused{"Space\n", unrecognised("Space\n")},
        Refused{"Ctrl+ Foo ", unrecognised("Foo")}, Refused{"ctrl+fOO", unrecognised("fOO")},
        Refused{"Shift+!", unrecognised("!")}, Refused{"Ctrl+Foo+K", unrecognised("Foo")},
        Refused{"Hyper+K", unrecognised("Hyper")},
        Refused{"Ctrl+Shift", invalid_format("Ctrl+Shift")},
        Refused{"Ctrl+K+J", invalid_format("Ctrl+K+J")},
        Refused{"Ctrl+K+Shift", invalid_format("Ctrl+K+Shift")},
        Refused{"K+Ctrl", invalid_format("K+Ctrl")}, Refused{"Ctrl++K", empty_token("Ctrl++K")},
        Refused{"Ctrl+K+", empty_token("Ctrl+K+")}, Refused{"+K", empty_token("+K")},
        Refused{"Ctrl+ +K", empty_token("Ctrl+ +K")}, Refused{"+", empty_token("+")},
        // The plus key has no name of its own.
        Refused{"Ctrl++", empty_token("Ctrl++")}),
    [](const auto& info) { return case_name(info.index, info.param.text); });

TEST(ShortcutDisplayText, ParsesBackToTheSameShortcutForEveryKey) {
    // Walks the enum by number, which relies on the values from A to MediaTrackPrevious having no
    // gaps. A key placed outside that range is not covered until the bounds are moved.
    for (int k = static_cast<int>(Key::A); k <= static_cast<int>(Key::MediaTrackPrevious); ++k) {
        // Without modifiers the text must not begin with a plus sign, as "+K" is refused for its
        // empty token.
        for (Modifier mods : {kNone, kCtrl, kCtrl | kAlt | kShift | kSuper}) {
            const Shortcut shortcut{mods, static_cast<Key>(k)};
            const std::string text = shortcut_display_text(shortcut);
            SCOPED_TRACE(text);
            auto parsed = parse_shortcut_text(text);
            ASSERT_TRUE(parsed.ok()) << parsed.error();
            EXPECT_EQ(*parsed, shortcut);
        }
    }
    // Fixes the order and the separator, which the round trip cannot do: the parser takes
    // modifiers in other orders and with blanks around the plus as well.
    EXPECT_EQ(shortcut_display_text({kCtrl | kAlt, Key::K}), "Ctrl+Alt+K");
}

// One step of a grabbed combination's key events: a press or release at a time, the end of a
// hold with the key up or still down (its release goes elsewhere from then on), or the moment
// the events queued so far have been handled.
struct Step {
    // Both ends of a hold lead to a single Released at the next Settle, unless the release was
    // already seen. After HoldEndedDown a release that does turn up, as at time 90 in its case,
    // reports nothing more.
    enum Kind { Press, Release, HoldEndedUp, HoldEndedDown, Settle } kind;
    // Read for presses and releases alone, so the other kinds can leave it out. Equal times on a
    // release and the press after it mark an automatic repeat.
    uint32_t time = 0;
};

struct RepeatCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<ShortcutState> reported;
};

// While a key is held, a repeat may arrive as a release and a press with the same time, and the
// filter has to swallow both. It therefore cannot report a release at once, but holds it until the
// next press or settle() shows which kind it was.
TEST(KeyRepeatFilter, ReportsOnePressAndOneReleaseWhileHeld) {
    using enum ShortcutState;
    constexpr auto P = Step::Press;
    constexpr auto R = Step::Release;
    const Step S{Step::Settle};
    // In the paired case, the release at 40 is pending when the press at 40 cancels it, so Settle
    // reports nothing; the release at 90 has no such press and gives Released. If Settle comes
    // between the two, Released is already out. The late press at 40 is still dropped as a repeat,
    // and the release at 90 then reports a second Released with no Pressed between.
    const std::vector<RepeatCase> cases = {
        {"tap", {{P, 10}, {R, 20}, S}, {Pressed, Released}},
        {"held, repeats paired with releases",
         {{P, 10}, {R, 40}, {P, 40}, S, {R, 70}, {P, 70}, S, {R, 90}, S},
         {Pressed, Released}},
        {"held, a repeat press arriving after its release settled",
         {{P, 10}, {R, 40}, S, {P, 40}, {R, 90}, S},
         {Pressed, Released, Released}},
        {"held, repeats as presses alone",
         {{P, 10}, {P, 40}, {P, 70}, {R, 90}, S},
         {Pressed, Released}},
        {"two taps",
         {{P, 10}, {R, 20}, S, {P, 30}, {R, 40}, S},
         {Pressed, Released, Pressed, Released}},
        {"a new press before the release settled",
         {{P, 10}, {R, 20}, {P, 30}, S},
         {Pressed, Released, Pressed}},
        {"release of keys held before the grab", {{R, 5}, S, {P, 10}}, {Pressed}},
        {"the key let go during the hold", {{P, 10}, {Step::HoldEndedUp}, S}, {Pressed, Released}},
        {"the key let go during the hold, then pressed again",
         {{P, 10}, {Step::HoldEndedUp}, S, {P, 900}, {R, 990}, S},
         {Pressed, Released, Pressed, Released}},
        {"the key still held after the hold, its release unseen, then pressed again",
         {{P, 10}, {Step::HoldEndedDown}, S, {P, 900}, {R, 990}, S},
         {Pressed, Released, Pressed, Released}},
        {"the key still held after the hold, its release then seen after all",
         {{P, 10}, {Step::HoldEndedDown}, S, {R, 90}, S, {P, 900}},
         {Pressed, Released, Pressed}},
        {"a hold's end after the release was seen",
         {{P, 10}, {R, 20}, S, {Step::HoldEndedUp}, S},
         {Pressed, Released}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each script, because it remembers the held key between calls. Some
        // scripts end with the key down, which would turn the next script's first press into a
        // repeat.
        KeyRepeatFilter filter;
        std::vector<ShortcutState> reported;
        for (const Step& step : c.steps) {
            if (step.kind == Step::Press) {
                // One press can report two states: with the release at 20 still pending, the press
                // at 30 gives Released and then Pressed.
                for (ShortcutState s : filter.on_press(step.time)) reported.push_back(s);
            } else if (step.kind == Step::Release) {
                (void)filter.on_release(step.time);  // settle() decides what is reported
            } else if (step.kind == Step::HoldEndedUp || step.kind == Step::HoldEndedDown) {
                (void)filter.on_release_unseen(step.kind == Step::HoldEndedDown);
            } else if (auto s = filter.settle()) {
                // Reached only when a release was pending; after a repeat has cancelled it,
                // settle() returns nothing.
                reported.push_back(*s);
            }
        }
        EXPECT_EQ(reported, c.reported);
    }
}

}  // namespace
