#include "spelling_languages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace velnor {
namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool has(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The dictionary for one language name: its own, else its language's own region ("de-DE" for
// "de"), else the first of its language.
std::optional<std::string> dictionary_for(std::string_view name,
                                          const std::vector<std::string>& available) {
    if (name.empty()) return std::nullopt;
    if (has(available, name)) return std::string(name);
    const std::string_view language = name.substr(0, name.find('-'));
    const std::string own_region = std::string(language) + "-" + upper(language);
    if (has(available, own_region)) return own_region;
    const std::string prefix = std::string(language) + "-";
    for (const std::string& candidate : available)
        if (candidate.starts_with(prefix)) return candidate;
    return std::nullopt;
}

}  // namespace

LocaleEnvironment locale_environment() {
    return {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")};
}

std::string engine_language_name(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") return {};
    std::string name(locale);
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

std::optional<std::string> language_for_locale(const LocaleEnvironment& locale,
                                               const std::vector<std::string>& available) {
    std::string_view main_locale;
    for (const std::string* value : {&locale.lc_all, &locale.lc_messages, &locale.lang})
        if (!value->empty()) {
            main_locale = *value;
            break;
        }
    std::vector<std::string> names;
    // As gettext does, LANGUAGE counts only where the locale names a language (not "C").
    if (!engine_language_name(main_locale).empty())
        for (std::string_view entry : split(locale.language, ':'))
            names.push_back(engine_language_name(entry));
    names.push_back(engine_language_name(main_locale));
    for (const std::string& name : names)
        if (auto fits = dictionary_for(name, available)) return fits;
    return dictionary_for("en-US", available);
}

SpellingSetting spelling_setting_from_text(std::string_view text,
                                           const std::vector<std::string>& available,
                                           const std::optional<std::string>& locale_language) {
    const std::vector<std::string> following_locale =
        locale_language ? std::vector<std::string>{*locale_language} : std::vector<std::string>{};
    if (trimmed(text) == "off") return {false, following_locale};
    std::vector<std::string> chosen;
    for (std::string_view entry : split(trimmed(text), ',')) {
        entry = trimmed(entry);
        if (has(available, entry) && !has(chosen, entry)) chosen.emplace_back(entry);
    }
    if (chosen.empty()) return {!following_locale.empty(), following_locale};
    return {true, chosen};
}

std::string spelling_setting_text(const SpellingSetting& setting) {
    if (!setting.enabled) return "off";
    std::string text;
    for (const std::string& language : setting.languages) {
        if (!text.empty()) text += ',';
        text += language;
    }
    return text;
}

}  // namespace velnor
