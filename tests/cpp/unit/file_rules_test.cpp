// The host's one rule for writing a file (whole or not at all, the old contents kept on any
// failure and at every moment of a kill) and its rule for reading a small file (never blocking,
// never reading more than a bound), on real file systems: a small tmpfs filled to the last
// byte, a read-only bind mount, FIFOs and devices.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "files/replace_file.h"
#include "settings_files.h"

namespace fs = std::filesystem;
using velnor::kMaxSettingsFileBytes;
using velnor::read_settings_text;
using velnor::read_shortcut;
using velnor::read_start_minimized;
using velnor::shell::Replace;
using velnor::shell::replace_file;
using velnor::shell::ReplaceStep;

namespace {

// This test process's own mount namespace: whatever is mounted in it goes with the process,
// however the test ends. Needs the right to mount (root, as the tests run here).
bool private_mounts() {
    static const bool ready = ::unshare(CLONE_NEWNS) == 0 &&
                              ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ready;
}

// A folder of one case, with the file systems mounted below it.
class Scratch {
  public:
    ~Scratch() {
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
    }

    [[nodiscard]] QString at(const QString& name) const { return dir_.path() + "/" + name; }

    // A new folder `name` on a tmpfs of `bytes`.
    QString small_disk(const QString& name, int bytes) {
        const QString folder = at(name);
        QDir().mkpath(folder);
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", encoded(folder).c_str(), "tmpfs", 0, options.c_str()) != 0)
            ADD_FAILURE() << "mount tmpfs: " << std::strerror(errno);
        mounts_.push_back(encoded(folder));
        return folder;
    }

    // Makes `folder` read-only for everyone, root included.
    void read_only(const QString& folder) {
        const std::string path = encoded(folder);
        if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            ADD_FAILURE() << "read-only bind mount: " << std::strerror(errno);
        mounts_.push_back(path);
    }

  private:
    static std::string encoded(const QString& path) {
        return QFile::encodeName(path).toStdString();
    }

    QTemporaryDir dir_;
    std::vector<std::string> mounts_;
};

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The contents of a regular file; nothing for anything else (opening a FIFO would block).
std::optional<QByteArray> bytes_of(const QString& path) {
    if (!QFileInfo(path).isFile()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// Writes into `folder` until its file system has no byte left.
void fill(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder + "/filler").constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

const QByteArray kOld = "an older export, kept";
const QByteArray kNew = "# A short note\n\nwritten again";

struct WriteCase {
    const char* name;
    bool needs_mounts;
    // Sets the case up in `scratch` and gives the path to write.
    std::function<QString(Scratch&)> prepare;
    const char* reason;
};

class WriteRule : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteRule, FailsWithTheSystemsReasonAndLeavesWhatWasThere) {
    const WriteCase& c = GetParam();
    if (c.needs_mounts && !private_mounts()) GTEST_SKIP() << "mounting is not permitted here";
    Scratch scratch;
    const QString target = c.prepare(scratch);
    const QString folder = QFileInfo(target).absolutePath();
    const QStringList before = entries(folder);
    const std::optional<QByteArray> old = bytes_of(target);

    const auto written = replace_file(target, kNew);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), c.reason);
    EXPECT_EQ(bytes_of(target), old);
    // No temporary left behind, no empty file made.
    EXPECT_EQ(entries(folder), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriteRule,
    testing::Values(WriteCase{"full disk over an older file", true,
                              [](Scratch& s) {
                                  const QString disk = s.small_disk("disk", 64 * 1024);
                                  put(disk + "/note.md", kOld);
                                  fill(disk);
                                  return disk + "/note.md";
                              },
                              "No space left on device"},
                    WriteCase{"full disk without a file yet", true,
                              [](Scratch& s) {
                                  const QString disk = s.small_disk("disk", 64 * 1024);
                                  fill(disk);
                                  return disk + "/backup.json";
                              },
                              "No space left on device"},
                    WriteCase{"read-only folder", true,
                              [](Scratch& s) {
                                  QDir().mkpath(s.at("settings"));
                                  put(s.at("settings/shortcut.txt"), kOld);
                                  s.read_only(s.at("settings"));
                                  return s.at("settings/shortcut.txt");
                              },
                              "Read-only file system"},
                    WriteCase{"missing folder", false,
                              [](Scratch& s) { return s.at("none/shortcut.txt"); },
                              "No such file or directory"},
                    WriteCase{"FIFO", false,
                              [](Scratch& s) {
                                  ::mkfifo(QFile::encodeName(s.at("pipe")).constData(), 0600);
                                  return s.at("pipe");
                              },
                              "Not a regular file"},
                    WriteCase{"link to a device", false,
                              [](Scratch& s) {
                                  fs::create_symlink("/dev/null", s.at("null").toStdString());
                                  return s.at("null");
                              },
                              "Not a regular file"},
                    WriteCase{"folder", false,
                              [](Scratch& s) {
                                  QDir().mkpath(s.at("folder"));
                                  return s.at("folder");
                              },
                              "Is a directory"}),
    [](const testing::TestParamInfo<WriteCase>& info) {
        return velnor::test::case_name(info.index, info.param.name);
    });

TEST(WriteRule, ReplacesThroughALinkAndKeepsTheLinkAndThePermissions) {
    Scratch scratch;
    put(scratch.at("real.txt"), kOld);
    ::chmod(QFile::encodeName(scratch.at("real.txt")).constData(), 0640);
    fs::create_symlink("real.txt", scratch.at("shortcut.txt").toStdString());
    ASSERT_TRUE(replace_file(scratch.at("shortcut.txt"), kNew).ok());
    EXPECT_TRUE(QFileInfo(scratch.at("shortcut.txt")).isSymLink());
    EXPECT_EQ(bytes_of(scratch.at("real.txt")), kNew);
    EXPECT_EQ(fs::status(scratch.at("real.txt").toStdString()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(scratch.at("")), (QStringList{"real.txt", "shortcut.txt"}));
}

TEST(WriteRule, ANameAtTheFileSystemsLimitIsWritten) {
    Scratch scratch;
    const QString longest = scratch.at(QString(251, 'n') + ".md");
    ASSERT_TRUE(replace_file(longest, kNew).ok());
    EXPECT_EQ(bytes_of(longest), kNew);
    EXPECT_EQ(entries(scratch.at("")).size(), 1);
}

TEST(WriteRule, AFileMeantToBeNewIsNeverReplaced) {
    Scratch scratch;
    put(scratch.at("export.md"), kOld);
    const auto written = replace_file(scratch.at("export.md"), kNew, Replace::only_new);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "File exists");
    EXPECT_EQ(bytes_of(scratch.at("export.md")), kOld);
    ASSERT_TRUE(replace_file(scratch.at("other.md"), kNew, Replace::only_new).ok());
    EXPECT_EQ(bytes_of(scratch.at("other.md")), kNew);
}

// The process is killed right after `step`; the name then holds the old contents or the new
// ones, never an empty or a part-written file, and the next write goes through.
class KilledWrite : public testing::TestWithParam<ReplaceStep> {};

TEST_P(KilledWrite, LeavesTheOldOrTheNewContentsWhole) {
    Scratch scratch;
    const QString target = scratch.at("start_minimized.txt");
    put(target, kOld);
    const ReplaceStep kill_after = GetParam();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        (void)replace_file(target, kNew, Replace::existing_or_new, [kill_after](ReplaceStep step) {
            if (step == kill_after) ::raise(SIGKILL);
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const bool renamed = kill_after >= ReplaceStep::renamed;
    EXPECT_EQ(bytes_of(target), renamed ? kNew : kOld);
    for (const QString& entry : entries(scratch.at("")))
        EXPECT_TRUE(entry == "start_minimized.txt" || entry.startsWith(".start_minimized.txt."))
            << entry.toStdString();
    ASSERT_TRUE(replace_file(target, "true").ok());
    EXPECT_EQ(bytes_of(target), "true");
}

std::string step_name(const testing::TestParamInfo<ReplaceStep>& info) {
    static const char* const names[] = {"created", "written", "synced",
                                        "closed",  "renamed", "folder_synced"};
    return velnor::test::case_name(info.index, names[static_cast<int>(info.param)]);
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledWrite,
                         testing::Values(ReplaceStep::created, ReplaceStep::written,
                                         ReplaceStep::synced, ReplaceStep::closed,
                                         ReplaceStep::renamed, ReplaceStep::folder_synced),
                         step_name);

struct ReadCase {
    const char* name;
    std::function<QString(Scratch&)> prepare;
    const char* text;  // what the settings file reads as
};

class ReadRule : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadRule, NeverBlocksAndReadsAnythingButASmallRegularFileAsEmpty) {
    const ReadCase& c = GetParam();
    Scratch scratch;
    const fs::path path = c.prepare(scratch).toStdString();
    // A read that blocked would end the test here instead of hanging it.
    ::alarm(20);
    EXPECT_EQ(read_settings_text(path), c.text);
    EXPECT_EQ(read_shortcut(path), *c.text ? c.text : "Ctrl+Space");
    EXPECT_FALSE(read_start_minimized(path));
    ::alarm(0);
}

QString file_of(Scratch& s, const QByteArray& bytes) {
    put(s.at("shortcut.txt"), bytes);
    return s.at("shortcut.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadRule,
    testing::Values(
        ReadCase{"FIFO without a writer",
                 [](Scratch& s) {
                     ::mkfifo(QFile::encodeName(s.at("shortcut.txt")).constData(), 0600);
                     return s.at("shortcut.txt");
                 },
                 ""},
        ReadCase{"link to /dev/zero",
                 [](Scratch& s) {
                     fs::create_symlink("/dev/zero", s.at("shortcut.txt").toStdString());
                     return s.at("shortcut.txt");
                 },
                 ""},
        ReadCase{"1 MB file",
                 [](Scratch& s) { return file_of(s, "Alt+K" + QByteArray(1000 * 1000, ' ')); }, ""},
        ReadCase{"one byte over the bound",
                 [](Scratch& s) {
                     return file_of(s, "Alt+K" + QByteArray(kMaxSettingsFileBytes - 4, ' '));
                 },
                 ""},
        ReadCase{"exactly the bound",
                 [](Scratch& s) {
                     return file_of(s, "Alt+K" + QByteArray(kMaxSettingsFileBytes - 5, ' '));
                 },
                 "Alt+K"},
        ReadCase{"folder",
                 [](Scratch& s) {
                     QDir().mkpath(s.at("shortcut.txt"));
                     return s.at("shortcut.txt");
                 },
                 ""},
        ReadCase{"link to a small file",
                 [](Scratch& s) {
                     put(s.at("kept.txt"), "Ctrl+Alt+N\n");
                     fs::create_symlink("kept.txt", s.at("shortcut.txt").toStdString());
                     return s.at("shortcut.txt");
                 },
                 "Ctrl+Alt+N"}),
    [](const testing::TestParamInfo<ReadCase>& info) {
        return velnor::test::case_name(info.index, info.param.name);
    });

}  // namespace
