#pragma once

#include <QString>
#include <QStringList>

#include "result.h"

class QWebEngineProfile;

namespace velnor::shell {

// The words the user added to the dictionary, one a line, in the file the engine reads them
// from when it starts spelling for the profile ("Custom Dictionary.txt" in its storage folder).
// The engine reads it once: a word added takes effect at the next start.
[[nodiscard]] QString personal_words_path(const QWebEngineProfile& profile);

// The file's text with `word` added (once), as its new contents. The engine's own checksum line
// goes: a list without one is taken whole, one with a stale one would be thrown away.
[[nodiscard]] QByteArray with_personal_word(const QByteArray& current, const QString& word);

// Whether the engine keeps `word`: a word of at most 99 bytes without white space.
[[nodiscard]] bool is_personal_word(const QString& word);

// Adds `word` to the file, written whole (replace_file); the error names the system's reason.
[[nodiscard]] Result<void> add_personal_word(const QString& path, const QString& word);

}  // namespace velnor::shell
