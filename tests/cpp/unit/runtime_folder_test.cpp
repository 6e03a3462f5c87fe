#include "paths/runtime_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "case_name.h"
#include "paths/folder_facts.h"

using velnor::Error;
using velnor::Result;
using velnor::shell::FolderFacts;
using velnor::shell::OthersMay;
using velnor::shell::runtime_folder_for;
using velnor::shell::why_not_private;

namespace {

// The judgement alone, for user 1000.
struct JudgeCase {
    const char* name;
    FolderFacts facts;
    OthersMay others;
    std::optional<std::string> why;
};

using Kind = FolderFacts::Kind;
constexpr uid_t kUser = 1000;

FolderFacts folder(mode_t mode, uid_t owner = kUser, bool writable = true) {
    return {Kind::Folder, owner, mode, writable, 0};
}

class PrivateFolderJudgement : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(PrivateFolderJudgement, TrustsOnlyAWritableFolderOfTheUsersOwnThatOthersCannotChange) {
    const JudgeCase& c = GetParam();
    EXPECT_EQ(why_not_private(c.facts, kUser, c.others), c.why);
}

INSTANTIATE_TEST_SUITE_P(
    Facts, PrivateFolderJudgement,
    ::testing::Values(
        JudgeCase{"ours 0700", folder(0700), OthersMay::Nothing, std::nullopt},
        JudgeCase{"ours 0700 but read only", folder(0700, kUser, false), OthersMay::Nothing,
                  "cannot be written"},
        JudgeCase{"world writable and sticky as /tmp", folder(01777), OthersMay::Nothing,
                  "is open to other users (mode 1777)"},
        JudgeCase{"readable by the group", folder(0750), OthersMay::Nothing,
                  "is open to other users (mode 0750)"},
        JudgeCase{"searchable by others", folder(0701), OthersMay::Nothing,
                  "is open to other users (mode 0701)"},
        JudgeCase{"another user's 0700", folder(0700, 65534), OthersMay::Nothing,
                  "belongs to another user (uid 65534)"},
        JudgeCase{"root's 0700", folder(0700, 0), OthersMay::Nothing,
                  "belongs to another user (uid 0)"},
        JudgeCase{"a link", {Kind::Link, kUser, 0777, true, 0}, OthersMay::Nothing, "is a link"},
        JudgeCase{
            "a file", {Kind::Other, kUser, 0600, true, 0}, OthersMay::Nothing, "is not a folder"},
        JudgeCase{
            "missing", {Kind::Missing, 0, 0, false, ENOENT}, OthersMay::Nothing, "does not exist"},
        JudgeCase{"behind a closed folder",
                  {Kind::Unreadable, 0, 0, false, EACCES},
                  OthersMay::Nothing,
                  "cannot be examined (Permission denied)"},
        JudgeCase{"a cache folder readable by all", folder(0755), OthersMay::Read, std::nullopt},
        JudgeCase{"a cache folder the group can write", folder(0775), OthersMay::Read,
                  "can be written by other users (mode 0775)"},
        JudgeCase{"a cache folder like /tmp", folder(01777), OthersMay::Read,
                  "can be written by other users (mode 1777)"},
        JudgeCase{"another user's cache folder", folder(0755, 65534), OthersMay::Read,
                  "belongs to another user (uid 65534)"}),
    [](const testing::TestParamInfo<JudgeCase>& info) {
        return velnor::test::case_name(info.index, info.param.name);
    });

// The whole choice, on folders the test makes in a temporary folder ("root" below).
struct Place {
    QString root;
    QString runtime() const { return root + "/runtime"; }
    QString cache() const { return root + "/cache"; }
    QString fallback() const { return cache() + "/velnor-runtime"; }

    // `text` with {runtime}, {cache} and {fallback} put in.
    std::string filled(std::string text) const {
        for (const auto& [key, value] :
             {std::pair{"{runtime}", runtime()}, {"{cache}", cache()}, {"{fallback}", fallback()}})
            for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
                text.replace(at, std::strlen(key), value.toStdString());
        return text;
    }
};

void make_folder(const QString& path, mode_t mode) {
    ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0) << path.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

void give_away(const QString& path) {
    if (::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
}

mode_t mode_of(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

enum class Xdg { Unset, Runtime, Relative };
enum class Outcome { UsesRuntime, UsesFallback, Fails };

struct ChoiceCase {
    const char* name;
    std::function<void(const Place&)> prepare;
    Xdg xdg;
    Outcome outcome;
    // Why XDG_RUNTIME_DIR was refused (UsesFallback), or the error (Fails).
    std::string said;
};

class RuntimeFolderChoice : public ::testing::TestWithParam<ChoiceCase> {
  protected:
    QTemporaryDir dir_;
    Place place_{dir_.path()};
};

TEST_P(RuntimeFolderChoice, NeverTakesAFolderThatAnotherUserCouldHaveMadeOrCanChange) {
    const ChoiceCase& c = GetParam();
    if (c.prepare) c.prepare(place_);
    if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) return;
    const QString xdg = c.xdg == Xdg::Runtime    ? place_.runtime()
                        : c.xdg == Xdg::Relative ? QString("runtime")
                                                 : QString();
    const auto chosen = runtime_folder_for(xdg, Result<QString>(place_.cache()), ::getuid());
    switch (c.outcome) {
        case Outcome::UsesRuntime:
            ASSERT_TRUE(chosen.ok()) << chosen.error();
            EXPECT_EQ(chosen->path, place_.runtime());
            EXPECT_EQ(chosen->refusal, "");
            EXPECT_FALSE(QFile::exists(place_.cache())) << "nothing is made that is not used";
            break;
        case Outcome::UsesFallback:
            ASSERT_TRUE(chosen.ok()) << chosen.error();
            EXPECT_EQ(chosen->path, place_.fallback());
            EXPECT_EQ(mode_of(place_.fallback()), 0700u);
            EXPECT_EQ(chosen->refusal,
                      c.said.empty()
                          ? ""
                          : place_.filled("Velnor: not using XDG_RUNTIME_DIR " + xdg.toStdString() +
                                          ": it " + c.said + "; using {fallback} instead"));
            break;
        case Outcome::Fails:
            ASSERT_FALSE(chosen.ok()) << chosen->path.toStdString();
            EXPECT_EQ(chosen.error(), place_.filled(c.said));
            break;
    }
}

const auto private_runtime = [](const Place& p) { make_folder(p.runtime(), 0700); };

INSTANTIATE_TEST_SUITE_P(
    Folders, RuntimeFolderChoice,
    ::testing::Values(
        ChoiceCase{"a private XDG_RUNTIME_DIR", private_runtime, Xdg::Runtime, Outcome::UsesRuntime,
                   ""},
        ChoiceCase{"unset, the cache folder missing too", nullptr, Xdg::Unset,
                   Outcome::UsesFallback, ""},
        ChoiceCase{"unset, the fallback there from an earlier start",
                   [](const Place& p) {
                       make_folder(p.cache(), 0755);
                       make_folder(p.fallback(), 0700);
                   },
                   Xdg::Unset, Outcome::UsesFallback, ""},
        ChoiceCase{"XDG_RUNTIME_DIR missing", nullptr, Xdg::Runtime, Outcome::UsesFallback,
                   "does not exist"},
        ChoiceCase{"XDG_RUNTIME_DIR like /tmp",
                   [](const Place& p) { make_folder(p.runtime(), 01777); }, Xdg::Runtime,
                   Outcome::UsesFallback, "is open to other users (mode 1777)"},
        ChoiceCase{"XDG_RUNTIME_DIR of another user",
                   [](const Place& p) {
                       make_folder(p.runtime(), 0700);
                       give_away(p.runtime());
                   },
                   Xdg::Runtime, Outcome::UsesFallback, "belongs to another user (uid 65534)"},
        ChoiceCase{"XDG_RUNTIME_DIR a link to a private folder",
                   [](const Place& p) {
                       make_folder(p.root + "/elsewhere", 0700);
                       std::filesystem::create_directory_symlink(
                           (p.root + "/elsewhere").toStdString(), p.runtime().toStdString());
                   },
                   Xdg::Runtime, Outcome::UsesFallback, "is a link"},
        ChoiceCase{"XDG_RUNTIME_DIR relative", private_runtime, Xdg::Relative,
                   Outcome::UsesFallback, "is not an absolute path"},
        ChoiceCase{"a cache folder that leads to a folder of ours",
                   [](const Place& p) {
                       make_folder(p.root + "/disk", 0755);
                       std::filesystem::create_directory_symlink((p.root + "/disk").toStdString(),
                                                                 p.cache().toStdString());
                   },
                   Xdg::Unset, Outcome::UsesFallback, ""},
        ChoiceCase{"a link in the fallback's place",
                   [](const Place& p) {
                       make_folder(p.cache(), 0700);
                       make_folder(p.root + "/elsewhere", 0700);
                       std::filesystem::create_directory_symlink(
                           (p.root + "/elsewhere").toStdString(), p.fallback().toStdString());
                   },
                   Xdg::Unset, Outcome::Fails, "runtime folder {fallback} is a link"},
        ChoiceCase{"a file in the fallback's place",
                   [](const Place& p) {
                       make_folder(p.cache(), 0700);
                       QFile file(p.fallback());
                       ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                   },
                   Xdg::Unset, Outcome::Fails, "runtime folder {fallback} is not a folder"},
        ChoiceCase{"a fallback open to others",
                   [](const Place& p) {
                       make_folder(p.cache(), 0700);
                       make_folder(p.fallback(), 0755);
                   },
                   Xdg::Unset, Outcome::Fails,
                   "runtime folder {fallback} is open to other users (mode 0755)"},
        ChoiceCase{"a fallback of another user",
                   [](const Place& p) {
                       make_folder(p.cache(), 0700);
                       make_folder(p.fallback(), 0700);
                       give_away(p.fallback());
                   },
                   Xdg::Unset, Outcome::Fails,
                   "runtime folder {fallback} belongs to another user (uid 65534)"},
        ChoiceCase{"a cache folder others can write, XDG_RUNTIME_DIR refused too",
                   [](const Place& p) { make_folder(p.cache(), 01777); }, Xdg::Runtime,
                   Outcome::Fails,
                   "cache folder {cache} can be written by other users (mode 1777) (and "
                   "XDG_RUNTIME_DIR {runtime} does not exist)"}),
    [](const testing::TestParamInfo<ChoiceCase>& info) {
        return velnor::test::case_name(info.index, info.param.name);
    });

TEST(RuntimeFolderChoiceWithoutCache, SaysThatNoFolderIsLeft) {
    const auto chosen = runtime_folder_for({}, Result<QString>(Error{"unknown path"}), ::getuid());
    ASSERT_FALSE(chosen.ok());
    EXPECT_EQ(chosen.error(),
              "no runtime folder: XDG_RUNTIME_DIR is unusable and there is no cache folder "
              "(neither XDG_CACHE_HOME nor HOME is an absolute path)");
}

TEST(RuntimeFolderChoiceWithoutCache, MakesTheCacheFolderPrivateWhereItIsMissing) {
    QTemporaryDir dir;
    const QString cache = dir.path() + "/home/.cache";
    const auto chosen = runtime_folder_for({}, Result<QString>(cache), ::getuid());
    ASSERT_TRUE(chosen.ok()) << chosen.error();
    EXPECT_EQ(mode_of(cache), 0700u);
    EXPECT_EQ(chosen->path, cache + "/velnor-runtime");
}

}  // namespace
