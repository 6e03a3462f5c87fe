/*
 * Checks how spell checking picks its languages, in three layers. A locale name is turned into a
 * dictionary name, the locale variables and the list of dictionaries give one language, and the
 * text of the setting gives an on/off state with a list of languages. The language found for the
 * locale is handed to the last layer as its fallback. Writing a setting and reading it again
 * closes the circle.
 */
#include "spelling_languages.h"

#include <gtest/gtest.h>

#include "case_name.h"

using velnor::engine_language_name;
using velnor::language_for_locale;
using velnor::LocaleEnvironment;
using velnor::spelling_setting_from_text;
using velnor::spelling_setting_text;
using velnor::SpellingSetting;

namespace {

// Chosen for the fallbacks: de-AT stands before de-DE, so taking the first German entry would show
// up as a wrong answer, Portuguese has only a region other than its own, and French is absent.
const std::vector<std::string> kAvailable = {"de-AT", "de-DE", "en-GB", "en-US", "pt-BR"};

struct NameCase {
    const char* locale;
    const char* expected;
};

class EngineLanguageName : public ::testing::TestWithParam<NameCase> {};

// The encoding and the @ modifier are cut off and the underscore becomes a hyphen:
// "de_DE.UTF-8@euro" gives "de-DE". C, POSIX and an empty name stand for no language and give an
// empty string.
TEST_P(EngineLanguageName, IsTheLocalesLanguageAndRegion) {
    EXPECT_EQ(engine_language_name(GetParam().locale), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, EngineLanguageName,
    ::testing::Values(NameCase{"de_DE.UTF-8", "de-DE"}, NameCase{"de_DE.UTF-8@euro", "de-DE"},
                      NameCase{"de_DE@euro", "de-DE"}, NameCase{"en_US", "en-US"},
                      NameCase{"pt", "pt"}, NameCase{"C", ""}, NameCase{"C.UTF-8", ""},
                      NameCase{"POSIX", ""}, NameCase{"", ""}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.locale); });

struct LocaleCase {
    const char* name;
    // Filled by position in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG; swapping two strings
    // still compiles.
    LocaleEnvironment locale;
    std::optional<std::string> expected;
    // Leaving this out means kAvailable, whereas an explicit {} means that no dictionary is
    // installed.
    std::vector<std::string> available = kAvailable;
};

class LanguageForLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LanguageForLocale, IsTheFirstThatHasADictionary) {
    EXPECT_EQ(language_for_locale(GetParam().locale, GetParam().available), GetParam().expected);
}

// For one locale the exact region is tried first, then the language's own region, then the first
// entry of that language: de_CH finds no de-CH and takes de-DE, pt_PT ends at pt-BR. If nothing
// fits, en-US follows, then another English, then no value.
INSTANTIATE_TEST_SUITE_P(
    Locales, LanguageForLocale,
    ::testing::Values(
        LocaleCase{"LANG alone", {"", "", "", "de_DE.UTF-8"}, "de-DE"},
        LocaleCase{"LC_ALL over LC_MESSAGES over LANG",
                   {"", "en_GB.UTF-8", "de_DE.UTF-8", "pt_BR.UTF-8"},
                   "en-GB"},
        LocaleCase{"LC_MESSAGES over LANG", {"", "", "pt_BR.UTF-8", "de_DE.UTF-8"}, "pt-BR"},
        LocaleCase{"LANGUAGE first", {"pt_BR:de", "", "", "en_US.UTF-8"}, "pt-BR"},
        LocaleCase{"LANGUAGE's entries in order, skipping those without a dictionary",
                   {"fr_FR:de_AT", "", "", "en_US.UTF-8"},
                   "de-AT"},
        LocaleCase{"LANGUAGE is ignored under the C locale", {"de_DE", "C", "", ""}, "en-US"},
        LocaleCase{"a language alone takes its own region", {"", "", "", "de"}, "de-DE"},
        LocaleCase{"a region without its dictionary takes its language's",
                   {"", "", "", "de_CH.UTF-8"},
                   "de-DE"},
        LocaleCase{"a language without its own region takes the first of it",
                   {"", "", "", "pt_PT.UTF-8"},
                   "pt-BR"},
        LocaleCase{"no dictionary fits: English", {"", "", "", "fr_FR.UTF-8"}, "en-US"},
        LocaleCase{"nothing set: English", {"", "", "", ""}, "en-US"},
        LocaleCase{"no en-US: another English", {"", "", "", "fr_FR"}, "en-GB", {"de-DE", "en-GB"}},
        LocaleCase{"no English either: nothing", {"", "", "", "fr_FR"}, std::nullopt, {"de-DE"}},
        LocaleCase{"no dictionaries: nothing", {"", "", "", "de_DE"}, std::nullopt, {}}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.name); });

struct SettingCase {
    const char* text;
    SpellingSetting expected;
    // What the reader falls back on when the text names no usable language, and also the language
    // list it gives for "off".
    std::optional<std::string> locale_language = "de-DE";
    std::vector<std::string> available = kAvailable;
};

class SpellingSettingFromText : public ::testing::TestWithParam<SettingCase> {};

TEST_P(SpellingSettingFromText, ReadsTheFile) {
    EXPECT_EQ(spelling_setting_from_text(GetParam().text, GetParam().available,
                                         GetParam().locale_language),
              GetParam().expected);
}

// Entries are trimmed, unknown ones dropped and duplicates removed with the order kept, so " en-US
// , de-DE ,en-US" gives en-US, de-DE. "Off" is not the exact word "off"; it counts as an unknown
// language, which leaves checking on with the fallback. With no dictionaries the result is off and
// empty, whatever the text says.
INSTANTIATE_TEST_SUITE_P(
    Files, SpellingSettingFromText,
    ::testing::Values(
        SettingCase{"", {true, {"de-DE"}}}, SettingCase{" \n", {true, {"de-DE"}}},
        SettingCase{"off", {false, {"de-DE"}}}, SettingCase{"off\n", {false, {"de-DE"}}},
        SettingCase{"Off", {true, {"de-DE"}}}, SettingCase{"en-US", {true, {"en-US"}}},
        SettingCase{"en-US,de-DE", {true, {"en-US", "de-DE"}}},
        SettingCase{" en-US , de-DE ,en-US", {true, {"en-US", "de-DE"}}},
        SettingCase{"en-US,xx-YY", {true, {"en-US"}}}, SettingCase{"xx-YY", {true, {"de-DE"}}},
        SettingCase{"en_US", {true, {"de-DE"}}}, SettingCase{"", {false, {}}, std::nullopt, {}},
        SettingCase{"en-US", {false, {}}, std::nullopt, {}}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.text); });

TEST(SpellingSettingText, IsOffOrTheLanguagesAndReadsBack) {
    for (const SpellingSetting& setting :
         {SpellingSetting{false, {"en-US"}}, SpellingSetting{true, {"en-US"}},
          SpellingSetting{true, {"de-DE", "en-US"}}}) {
        const std::string text = spelling_setting_text(setting);
        SCOPED_TRACE(text);
        // "off" does not carry the languages, so the first setting reads back equal only because
        // the fallback passed here is its own en-US.
        EXPECT_EQ(spelling_setting_from_text(text, kAvailable, "en-US"), setting);
    }
    EXPECT_EQ(spelling_setting_text({false, {"en-US"}}), "off");
    EXPECT_EQ(spelling_setting_text({true, {"de-DE", "en-US"}}), "de-DE,en-US");
}

}  // namespace
