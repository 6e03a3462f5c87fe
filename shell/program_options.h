#pragma once

#include <QStringList>

namespace velnor::shell {

// Where the program's own options end and Qt's and the web engine's begin: an argument of two
// dashes is the program's until "--webEngineArgs", after which everything is the engine's; Qt's
// own options take one dash.
inline constexpr const char* kEngineArgumentsMarker = "--webEngineArgs";

// The program's own options among `arguments` (the program path first), in order.
[[nodiscard]] QStringList program_options(const QStringList& arguments);

// The arguments without the program's own options: what a successor of this process is started
// with, since those options say how this start was made (at logon, for a quick note).
[[nodiscard]] QStringList without_program_options(const QStringList& arguments);

}  // namespace velnor::shell
