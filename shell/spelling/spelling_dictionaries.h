#pragma once

#include <QString>
#include <QStringList>

namespace velnor::shell {

// The folder the web engine reads its spelling dictionaries (.bdic files) from, by the engine's
// own order: QTWEBENGINE_DICTIONARIES_PATH when set and not empty (the engine then looks nowhere
// else), qtwebengine_dictionaries/ beside the program, the installed program's own folder (see
// below), then Qt's data folder. Empty when none exists.
[[nodiscard]] QString spelling_dictionary_folder();

// An installed program keeps its dictionaries under the data folder, where the engine does not
// look: this names that folder to the engine, unless the user named one or the program has
// them beside it. Must run before the engine starts.
void apply_spelling_dictionary_folder();

// The languages there are dictionaries for, as the engine names them ("en-US"), sorted.
[[nodiscard]] QStringList available_spelling_languages();

}  // namespace velnor::shell
