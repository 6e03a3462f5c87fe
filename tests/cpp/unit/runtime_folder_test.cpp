#include "paths/runtime_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

using velnor::shell::runtime_folder_for;

namespace {

mode_t mode_of(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

class RuntimeFallback : public ::testing::Test {
  protected:
    QString folder_for(uid_t uid) const { return dir_.path() + QString("/velnor-%1").arg(uid); }
    QTemporaryDir dir_;
    const uid_t uid_ = ::getuid();
};

}  // namespace

TEST_F(RuntimeFallback, IsMadePrivateWhenMissing) {
    const auto folder = runtime_folder_for({}, dir_.path(), uid_);
    ASSERT_TRUE(folder.ok()) << folder.error();
    EXPECT_EQ(folder.value(), folder_for(uid_));
    EXPECT_EQ(mode_of(folder.value()), 0700u);
    // The next start finds it as it was left and takes it.
    EXPECT_EQ(runtime_folder_for({}, dir_.path(), uid_).value(), folder_for(uid_));
}

TEST_F(RuntimeFallback, ALinkIsRefusedEvenToAPrivateFolderOfOurs) {
    const QString target = dir_.path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkdir(target));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    std::filesystem::create_directory_symlink(target.toStdString(), folder_for(uid_).toStdString());
    const auto folder = runtime_folder_for({}, dir_.path(), uid_);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), "runtime folder " + folder_for(uid_).toStdString() + " is a link");
}

TEST_F(RuntimeFallback, AFolderOfAnotherUserIsRefused) {
    // Made by this test's user, it belongs to someone else for the uid asked about.
    const uid_t other = uid_ + 1;
    ASSERT_EQ(::mkdir(QFile::encodeName(folder_for(other)).constData(), 0700), 0);
    const auto folder = runtime_folder_for({}, dir_.path(), other);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), "runtime folder " + folder_for(other).toStdString() +
                                  " belongs to another user (uid " + std::to_string(uid_) + ")");
}

TEST_F(RuntimeFallback, AFolderOpenToOthersIsRefused) {
    ASSERT_EQ(::mkdir(QFile::encodeName(folder_for(uid_)).constData(), 0700), 0);
    ::chmod(QFile::encodeName(folder_for(uid_)).constData(), 0755);
    const auto folder = runtime_folder_for({}, dir_.path(), uid_);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(),
              "runtime folder " + folder_for(uid_).toStdString() + " is open to other users");
}

TEST_F(RuntimeFallback, AFileInItsPlaceIsRefused) {
    QFile file(folder_for(uid_));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const auto folder = runtime_folder_for({}, dir_.path(), uid_);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(),
              "runtime folder " + folder_for(uid_).toStdString() + " is not a folder");
}

TEST_F(RuntimeFallback, TheSetRuntimeFolderIsUsedWhenWritable) {
    EXPECT_EQ(runtime_folder_for(dir_.path(), "/nonexistent", uid_).value(), dir_.path());
    const QString missing = dir_.path() + "/missing";
    const auto folder = runtime_folder_for(missing, dir_.path(), uid_);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), "runtime folder " + missing.toStdString() +
                                  " (XDG_RUNTIME_DIR) is not writable: No such file or directory");
}
