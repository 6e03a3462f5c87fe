#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>

#include "case_name.h"
#include "scoped_env.h"
#include "services/autostart/autostart_xdg.h"

namespace fs = std::filesystem;
using velnor::shell::XdgAutostart;
using velnor::test::ScopedEnv;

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

// What stands at the entry's place, and whether the switch shows the logon start on.
struct EntryCase {
    const char* name;
    std::function<void(const QString& entry)> make;
    bool enabled;
};

class AutostartEntryRead : public testing::TestWithParam<EntryCase> {};

TEST_P(AutostartEntryRead, OnlyAWholeSmallEntryCountsAsOnAndNoneBlocks) {
    QTemporaryDir config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path().toStdString());
    QDir().mkpath(config.path() + "/autostart");
    const QString entry = config.path() + "/autostart/com.velnor.desktop.desktop";
    GetParam().make(entry);
    XdgAutostart autostart("com.velnor.desktop");
    const auto enabled = autostart.is_enabled();
    ASSERT_TRUE(enabled.ok()) << enabled.error();
    EXPECT_EQ(enabled.value(), GetParam().enabled);
}

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AutostartEntryRead,
    testing::Values(EntryCase{"none", [](const QString&) {}, false},
                    EntryCase{"written by the program",
                              [](const QString& entry) {
                                  ASSERT_TRUE(XdgAutostart("com.velnor.desktop")
                                                  .enable("/usr/bin/velnor", {"--autostart"})
                                                  .ok());
                                  ASSERT_TRUE(QFile::exists(entry));
                              },
                              true},
                    EntryCase{"empty", [](const QString& entry) { put(entry, ""); }, false},
                    EntryCase{"FIFO",
                              [](const QString& entry) {
                                  ::mkfifo(QFile::encodeName(entry).constData(), 0600);
                              },
                              false},
                    EntryCase{"link to /dev/zero",
                              [](const QString& entry) {
                                  fs::create_symlink("/dev/zero", entry.toStdString());
                              },
                              false},
                    EntryCase{"larger than 64 KiB",
                              [](const QString& entry) {
                                  put(entry, "[Desktop Entry]\n" + QByteArray(64 * 1024, '#'));
                              },
                              false}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.name); });

TEST(AutostartEntry, AnEntryThatCannotBeWrittenIsNotMadeAndTheErrorSaysWhy) {
    QTemporaryDir config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path().toStdString());
    // A plain file where the autostart folder belongs.
    put(config.path() + "/autostart", "x");
    const auto enabled =
        XdgAutostart("com.velnor.desktop").enable("/usr/bin/velnor", {"--autostart"});
    ASSERT_FALSE(enabled.ok());
    EXPECT_EQ(enabled.error(), "cannot write " + config.path().toStdString() +
                                   "/autostart/com.velnor.desktop.desktop: Not a directory");
}

}  // namespace
