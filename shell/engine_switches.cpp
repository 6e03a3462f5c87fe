#include "engine_switches.h"

#include <QtGlobal>

namespace velnor::shell {

namespace {

constexpr char kFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

}  // namespace

QByteArrayList engine_switches() {
    return {
        // Without it the engine writes page storage to disk about once a minute, so a crash
        // or a power loss would take the last minute of offline work and a fresh sign-in.
        QByteArrayLiteral("--enable-aggressive-domstorage-flushing"),
        // Every window shows only the program's own origin, so one renderer serves them all
        // instead of one per window: the quick-note page kept ready beside the main window
        // would otherwise hold a renderer process of its own all day.
        QByteArrayLiteral("--process-per-site"),
    };
}

QByteArray with_engine_switches(const QByteArray& user_flags) {
    const QByteArrayList user = user_flags.simplified().split(' ');
    QByteArrayList flags;
    for (const QByteArray& program_switch : engine_switches())
        if (!user.contains(program_switch)) flags << program_switch;
    for (const QByteArray& flag : user)
        if (!flag.isEmpty()) flags << flag;
    return flags.join(' ');
}

void apply_engine_switches() {
    qputenv(kFlagsVariable, with_engine_switches(qgetenv(kFlagsVariable)));
}

}  // namespace velnor::shell
