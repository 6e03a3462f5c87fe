#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

// The locale variables that name the user's language, as the environment gives them.
struct LocaleEnvironment {
    std::string language;  // LANGUAGE: a priority list, "de_DE:en"
    std::string lc_all;
    std::string lc_messages;
    std::string lang;
};

// The environment's locale variables.
[[nodiscard]] LocaleEnvironment locale_environment();

// A locale name as the engine names a language: "de_DE.UTF-8@euro" gives "de-DE", "pt" gives
// "pt"; "C", "POSIX" and an empty name give "".
[[nodiscard]] std::string engine_language_name(std::string_view locale);

// The dictionary language that fits the user's locale: LANGUAGE's entries in order (unless the
// locale is "C"), then the first of LC_ALL, LC_MESSAGES and LANG that is set. A name fits its own
// dictionary, else one of its language ("de" or "de-AT" takes "de-DE" first, then any "de-");
// where none fits, English ("en-US" first). Nothing when there is no English dictionary either.
[[nodiscard]] std::optional<std::string> language_for_locale(
    const LocaleEnvironment& locale, const std::vector<std::string>& available);

// What the user chose for spelling: off, or the languages to check.
struct SpellingSetting {
    bool enabled = false;
    std::vector<std::string> languages;
    bool operator==(const SpellingSetting&) const = default;
};

// "spelling.txt" holds "off", or the languages joined by ","; the file's trimmed text. A
// language without a dictionary is left out; when none is left (a missing or blank file too),
// spelling follows the locale. With no dictionary at all, spelling is off.
[[nodiscard]] SpellingSetting spelling_setting_from_text(
    std::string_view text, const std::vector<std::string>& available,
    const std::optional<std::string>& locale_language);

// The file's text for a setting.
[[nodiscard]] std::string spelling_setting_text(const SpellingSetting& setting);

}  // namespace velnor
