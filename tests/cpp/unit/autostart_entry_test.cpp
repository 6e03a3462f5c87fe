#include <gtest/gtest.h>

#include "services/autostart/autostart_xdg.h"

using velnor::shell::XdgAutostart;

namespace {

// The Exec line of the entry for `program` started with "--autostart".
std::string exec_line(const QString& program) {
    const auto text = XdgAutostart::entry_text(program, {"--autostart"});
    if (!text) return "refused: " + text.error();
    for (const QString& line : text.value().split('\n'))
        if (line.startsWith("Exec=")) return line.mid(5).toStdString();
    return {};
}

struct ExecCase {
    const char* name;
    const char* program;
    const char* exec;
};

class AutostartExec : public testing::TestWithParam<ExecCase> {};

TEST_P(AutostartExec, QuotesTheProgramForBothEscapingLevels) {
    EXPECT_EQ(exec_line(QString::fromUtf8(GetParam().program)), GetParam().exec);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AutostartExec,
    testing::Values(
        ExecCase{"Plain", "/usr/bin/velnor", "/usr/bin/velnor --autostart"},
        ExecCase{"Space", "/opt/my apps/velnor", "\"/opt/my apps/velnor\" --autostart"},
        // A backslash is escaped for the quoted argument, and that again for the string.
        ExecCase{"Backslash", "/opt/a\\b/velnor", "\"/opt/a\\\\\\\\b/velnor\" --autostart"},
        ExecCase{"DollarAndQuote", "/opt/$x\"/velnor", "\"/opt/\\\\$x\\\\\"/velnor\" --autostart"},
        ExecCase{"Percent", "/opt/100%/velnor", "/opt/100%%/velnor --autostart"},
        ExecCase{"QuotedPercent", "/opt/100 %/velnor", "\"/opt/100 %%/velnor\" --autostart"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutostartEntry, RefusesAProgramPathWithALineBreak) {
    const auto text = XdgAutostart::entry_text("/opt/a\nExec=/bin/evil", {"--autostart"});
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error(),
              "cannot start /opt/a\nExec=/bin/evil at logon: its path holds a line break");
}

}  // namespace
