#pragma once

#include <QByteArray>
#include <QByteArrayList>

namespace velnor::shell {

// The web engine's own command-line switches that the program relies on.
QByteArrayList engine_switches();

// The engine's flags with the program's switches in front of what the user set, each switch
// once: a restart inherits the flags its predecessor set and must not add them again.
[[nodiscard]] QByteArray with_engine_switches(const QByteArray& user_flags);

// Puts the program's switches into QTWEBENGINE_CHROMIUM_FLAGS, which the engine reads when
// it starts; must run before the first web view or profile exists.
void apply_engine_switches();

}  // namespace velnor::shell
