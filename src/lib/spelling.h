#pragma once

#include <memory>

#include "host_service.h"
#include "program_services.h"
#include "spelling_config.h"

namespace velnor::shell {
class App;
class CallArgs;
}  // namespace velnor::shell

namespace velnor {

// The state as the program starts: the dictionaries found and the locale's language, spelling
// off until setup has read the setting.
[[nodiscard]] std::unique_ptr<SpellingConfig> make_spelling_config();

// Reads "spelling.txt" into the state and hands the setting to the engine, which then marks
// misspelt words in every page of the program.
void apply_spelling_at_start(shell::App& app);

// {enabled, languages, available}: the setting and the languages there are dictionaries for.
void get_spelling(shell::App& app, const ProgramServices&, const shell::CallArgs&,
                  shell::CommandReply& reply);
// Takes `enabled` and `languages` (each one there is a dictionary for, at least one when
// enabled), keeps them in "spelling.txt" and gives them to the engine at once.
void set_spelling(shell::App& app, const ProgramServices&, const shell::CallArgs& args,
                  shell::CommandReply& reply);

}  // namespace velnor
