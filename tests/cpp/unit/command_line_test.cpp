#include "command_line.h"

#include <gtest/gtest.h>

#include "case_name.h"
#include "program_options.h"

using velnor::parse_command_line;
using velnor::StartAction;

namespace {

QStringList args_of(const char* text) {
    QStringList args{QStringLiteral("/usr/bin/velnor")};
    const QString line = QString::fromUtf8(text);
    if (!line.isEmpty()) args << line.split(' ');
    return args;
}

struct LineCase {
    const char* args;
    StartAction action;
    bool autostart;
    bool quick_note;
    const char* refused;
};

class CommandLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTable, ReadsTheProgramsOwnOptionsOnly) {
    const auto line = parse_command_line(args_of(GetParam().args));
    EXPECT_EQ(line.action, GetParam().action);
    EXPECT_EQ(line.autostart, GetParam().autostart);
    EXPECT_EQ(line.quick_note, GetParam().quick_note);
    EXPECT_EQ(line.refused, GetParam().refused);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTable,
    ::testing::Values(
        LineCase{"", StartAction::Run, false, false, ""},
        LineCase{"--autostart", StartAction::Run, true, false, ""},
        LineCase{"--quick-note", StartAction::Run, false, true, ""},
        LineCase{"--autostart --quick-note", StartAction::Run, true, true, ""},
        LineCase{"--help", StartAction::PrintHelp, false, false, ""},
        LineCase{"--version", StartAction::PrintVersion, false, false, ""},
        // Help wins over everything else, an unknown option included.
        LineCase{"--version --help --bogus", StartAction::PrintHelp, false, false, "--bogus"},
        LineCase{"--bogus --quick-note", StartAction::Refuse, false, true, "--bogus"},
        LineCase{"--Autostart", StartAction::Refuse, false, false, "--Autostart"},
        LineCase{"--autostart=yes", StartAction::Refuse, false, false, "--autostart=yes"},
        LineCase{"--", StartAction::Refuse, false, false, "--"},
        LineCase{"--first --second", StartAction::Refuse, false, false, "--first"},
        // Qt's own options take one dash; their values are theirs.
        LineCase{"-platform xcb -style fusion", StartAction::Run, false, false, ""},
        LineCase{"-platform xcb --quick-note", StartAction::Run, false, true, ""},
        // After the marker everything is the engine's, the program's names too.
        LineCase{"--webEngineArgs --bogus --help --quick-note", StartAction::Run, false, false, ""},
        LineCase{"--quick-note --webEngineArgs --disable-gpu", StartAction::Run, false, true, ""},
        LineCase{"--bogus --webEngineArgs --disable-gpu", StartAction::Refuse, false, false,
                 "--bogus"}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.args); });

TEST(CommandLineProgramPath, IsNeverAnOption) {
    EXPECT_EQ(parse_command_line({QStringLiteral("--velnor")}).action, StartAction::Run);
}

TEST(CommandLineRefusal, NamesTheOptionAndPointsToHelp) {
    EXPECT_EQ(velnor::refusal_text(parse_command_line(args_of("--bogus"))),
              "velnor: unknown option --bogus; velnor --help lists the options");
}

struct SuccessorCase {
    const char* args;
    const char* kept;
};

class SuccessorArguments : public ::testing::TestWithParam<SuccessorCase> {};

TEST_P(SuccessorArguments, KeepQtsAndTheEnginesOnly) {
    EXPECT_EQ(velnor::shell::without_program_options(args_of(GetParam().args)).join(' '),
              QString::fromUtf8(GetParam().kept));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, SuccessorArguments,
    ::testing::Values(SuccessorCase{"", ""}, SuccessorCase{"--autostart", ""},
                      SuccessorCase{"--quick-note --autostart", ""},
                      SuccessorCase{"-platform xcb --quick-note", "-platform xcb"},
                      SuccessorCase{"--quick-note --webEngineArgs --disable-gpu --quick-note",
                                    "--webEngineArgs --disable-gpu --quick-note"}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.args); });

}  // namespace
