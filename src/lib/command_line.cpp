/*
 * Turns the program's options into flags and a single action. The loop only records what it meets,
 * and the action is chosen afterwards by rank: help, version, refusal, then the default run.
 */
#include "command_line.h"

#include "program_options.h"

namespace velnor {

CommandLine parse_command_line(const QStringList& arguments) {
    CommandLine line;
    bool help = false;
    bool version = false;
    // The loop goes on after an unknown option, so a later --help still counts: "--foo --help"
    // prints the help, though refused holds "--foo".
    for (const QString& option : shell::program_options(arguments)) {
        if (option == QLatin1String("--autostart"))
            line.autostart = true;
        else if (option == QLatin1String("--quick-note"))
            line.quick_note = true;
        else if (option == QLatin1String("--help"))
            help = true;
        else if (option == QLatin1String("--version"))
            version = true;
        else if (line.refused.empty())
            line.refused = option.toStdString();
    }
    if (help)
        line.action = StartAction::PrintHelp;
    else if (version)
        line.action = StartAction::PrintVersion;
    else if (!line.refused.empty())
        line.action = StartAction::Refuse;
    return line;
}

// The options are listed here by hand, so one added to parse_command_line has to be added here as
// well.
std::string usage_text() {
    return "Usage: velnor [--quick-note] [--autostart] [Qt options] [--webEngineArgs switches]\n"
           "\n"
           "Velnor, the notes client. A start while Velnor runs hands over to the running one.\n"
           "\n"
           "  --quick-note  open a quick note: in the running Velnor, or start Velnor with its\n"
           "                main window hidden and open one (bind this command to a key where\n"
           "                the desktop gives programs no global shortcut)\n"
           "  --autostart   the start at logon: with \"Start minimized\" set, the main window\n"
           "                stays hidden\n"
           "  --help        print this help and exit\n"
           "  --version     print the version and exit\n"
           "\n"
           "Qt's own options take one dash (-platform xcb). Switches for the web engine go\n"
           "after --webEngineArgs, which comes after Velnor's own options.\n";
}

// Meant for a command line whose action is Refuse; otherwise the option name may be empty.
std::string refusal_text(const CommandLine& command_line) {
    return "velnor: unknown option " + command_line.refused + "; velnor --help lists the options";
}

}  // namespace velnor
