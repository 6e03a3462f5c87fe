#include "spelling.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWebEngineProfile>
#include <algorithm>

#include "app.h"
#include "call_args.h"
#include "settings_files.h"
#include "spelling/spelling_dictionaries.h"

namespace velnor {
namespace {

QJsonArray json_list(const std::vector<std::string>& items) {
    QJsonArray list;
    for (const std::string& item : items) list.append(QString::fromStdString(item));
    return list;
}

void give_engine(shell::App& app, const SpellingSetting& setting) {
    QStringList languages;
    if (setting.enabled)
        for (const std::string& language : setting.languages)
            languages << QString::fromStdString(language);
    QWebEngineProfile* profile = app.profile();
    // The engine's switch alone leaves the marks already made in the pages; without languages
    // it takes them away.
    profile->setSpellCheckLanguages(languages);
    profile->setSpellCheckEnabled(!languages.isEmpty());
}

}  // namespace

std::unique_ptr<SpellingConfig> make_spelling_config() {
    std::vector<std::string> available;
    for (const QString& language : shell::available_spelling_languages())
        available.push_back(language.toStdString());
    auto locale_language = language_for_locale(locale_environment(), available);
    return std::make_unique<SpellingConfig>(std::move(available), std::move(locale_language));
}

void apply_spelling_at_start(shell::App& app) {
    auto& config = app.get_app_state<SpellingConfig>();
    SpellingSetting setting =
        spelling_setting_from_text(read_settings_text(settings_file_path(app, kSpellingSetting)),
                                   config.available(), config.locale_language());
    give_engine(app, setting);
    config.set_setting(std::move(setting));
}

void get_spelling(shell::App& app, const ProgramServices&, const shell::CallArgs&,
                  shell::CommandReply& reply) {
    const auto& config = app.get_app_state<SpellingConfig>();
    const SpellingSetting setting = config.setting();
    reply(QJsonValue(QJsonObject{{"enabled", setting.enabled},
                                 {"languages", json_list(setting.languages)},
                                 {"available", json_list(config.available())}}));
}

void set_spelling(shell::App& app, const ProgramServices&, const shell::CallArgs& args,
                  shell::CommandReply& reply) {
    auto enabled = args.flag("enabled");
    if (!enabled) return reply(Error{enabled.error()});
    auto languages = args.optional_texts("languages");
    if (!languages) return reply(Error{languages.error()});
    auto& config = app.get_app_state<SpellingConfig>();
    SpellingSetting setting{*enabled, {}};
    for (const QString& language : languages->value_or(QStringList())) {
        const std::string name = language.toStdString();
        if (std::find(config.available().begin(), config.available().end(), name) ==
            config.available().end())
            return reply(Error{"No spelling dictionary for " + name});
        if (std::find(setting.languages.begin(), setting.languages.end(), name) ==
            setting.languages.end())
            setting.languages.push_back(name);
    }
    if (setting.enabled && setting.languages.empty())
        return reply(Error{"Choose at least one spelling language"});
    // The file first: a setting that cannot be kept for the next start is not taken for this one.
    if (auto written = write_settings_file(settings_file_path(app, kSpellingSetting),
                                           spelling_setting_text(setting));
        !written)
        return reply(Error{written.error()});
    // Spelling off keeps showing the languages it would check when switched on again.
    if (!setting.enabled) setting.languages = config.setting().languages;
    give_engine(app, {setting.enabled, setting.languages});
    config.set_setting(std::move(setting));
    reply(QJsonValue());
}

}  // namespace velnor
