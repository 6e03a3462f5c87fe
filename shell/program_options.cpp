#include "program_options.h"

namespace velnor::shell {
namespace {

bool is_program_option(const QString& argument) {
    return argument.startsWith(QStringLiteral("--"));
}

}  // namespace

QStringList program_options(const QStringList& arguments) {
    QStringList options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String(kEngineArgumentsMarker)) break;
        if (is_program_option(arguments[i])) options << arguments[i];
    }
    return options;
}

QStringList without_program_options(const QStringList& arguments) {
    QStringList kept;
    bool engine = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        engine = engine || arguments[i] == QLatin1String(kEngineArgumentsMarker);
        if (engine || !is_program_option(arguments[i])) kept << arguments[i];
    }
    return kept;
}

}  // namespace velnor::shell
