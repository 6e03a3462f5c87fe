#include "files/leftover_temporaries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

#include "case_name.h"

using velnor::shell::is_temporary_of;
using velnor::shell::remove_leftover_temporaries;

namespace {

struct NameCase {
    const char* name;
    std::string file_name;
    bool temporary;
};

class TemporaryName : public ::testing::TestWithParam<NameCase> {};

TEST_P(TemporaryName, IsTheWriteRulesOwnOrNot) {
    EXPECT_EQ(is_temporary_of(GetParam().name, GetParam().file_name), GetParam().temporary);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TemporaryName,
    ::testing::Values(NameCase{".shortcut.txt.3k9zq0.tmp", "shortcut.txt", true},
                      NameCase{".start_minimized.txt.a.tmp", "start_minimized.txt", true},
                      NameCase{"shortcut.txt", "shortcut.txt", false},
                      NameCase{".shortcut.txt.tmp", "shortcut.txt", false},
                      NameCase{".shortcut.txt.3K9.tmp", "shortcut.txt", false},
                      NameCase{".shortcut.txt.3k9.tmp.bak", "shortcut.txt", false},
                      NameCase{".other.txt.3k9.tmp", "shortcut.txt", false},
                      NameCase{".shortcut.txt.extra.3k9.tmp", "shortcut.txt", false}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.name); });

TEST(LongTemporaryName, IsCutToFitTheLimit) {
    const std::string file_name(250, 'n');
    const std::string name = "." + std::string(241, 'n') + ".abcdefgh.tmp";
    ASSERT_EQ(name.size(), 255u);
    EXPECT_TRUE(is_temporary_of(name, file_name));
    EXPECT_FALSE(is_temporary_of(name, std::string(250, 'm')));
}

void make_file(const QString& path, std::chrono::seconds age) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    const auto when = std::filesystem::file_time_type::clock::now() - age;
    std::filesystem::last_write_time(QFile::encodeName(path).toStdString(), when);
}

TEST(LeftoverTemporaries, OnlyTheWriteRulesOldTemporariesGo) {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    using std::chrono::seconds;
    make_file(folder.filePath(".shortcut.txt.old1.tmp"), seconds(120));
    make_file(folder.filePath(".start_minimized.txt.old2.tmp"), seconds(61));
    make_file(folder.filePath(".shortcut.txt.new1.tmp"), seconds(5));
    make_file(folder.filePath("shortcut.txt"), seconds(600));
    make_file(folder.filePath(".someone-elses.txt.abc.tmp"), seconds(600));
    const int removed =
        remove_leftover_temporaries(dir.path(), {"shortcut.txt", "start_minimized.txt"},
                                    std::chrono::system_clock::now() - velnor::shell::kLeftoverAge);
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(
        folder.entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList{".shortcut.txt.new1.tmp", ".someone-elses.txt.abc.tmp", "shortcut.txt"}));
}

}  // namespace
