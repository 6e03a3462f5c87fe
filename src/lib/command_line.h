#pragma once

#include <QStringList>
#include <string>

namespace velnor {

// What a start of the program was asked to do.
enum class StartAction { Run, PrintHelp, PrintVersion, Refuse };

struct CommandLine {
    StartAction action = StartAction::Run;
    bool autostart = false;   // the logon entry's start
    bool quick_note = false;  // open the quick note, in the running instance or in this one
    std::string refused;      // the unknown option, for StartAction::Refuse
};

// Reads the program's own options (shell/program_options); Qt's and the engine's pass untouched.
// The first unknown option refuses the start; --help and --version win over the rest.
[[nodiscard]] CommandLine parse_command_line(const QStringList& arguments);

// What `velnor --help` prints.
[[nodiscard]] std::string usage_text();

// The line on stderr for a refused start.
[[nodiscard]] std::string refusal_text(const CommandLine& command_line);

}  // namespace velnor
