#include "services/fs/fs_scope.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "file_system_scope.h"
#include "paths/base_directory_resolver.h"
#include "services/fs/path_argument.h"
#include "services/fs/path_glob.h"
#include "services/fs/resolved_path.h"
#include "services/fs/text_files.h"

// Readable failure messages for paths.
static void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace fs = std::filesystem;
using velnor::Result;
using velnor::config::BaseDirectory;
using velnor::config::ScopeRecord;
using namespace velnor::shell;

namespace {

QJsonObject path_entry(const char* pattern) { return QJsonObject{{"path", pattern}}; }

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A private tree: the four scope folders apart from each other, so that each admits by its
// own entry, a folder outside all of them, and links between them.
class ScopeTree : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = QDir(dir_.path()).canonicalPath();
        for (const char* folder : {"home", "docs", "downloads", "desktop", "outside/dir",
                                   "outside/picked-dir/sub", "docs/sub"})
            ASSERT_TRUE(QDir().mkpath(at(folder)));
        write_file(at("outside/secret.txt"), "secret");
        fs::create_directory_symlink("../outside", at("home/link-out").toStdString());
        fs::create_directory_symlink(at("docs/sub").toStdString(),
                                     at("home/docs-link").toStdString());
        fs::create_symlink(at("outside/created-by-link.txt").toStdString(),
                           at("home/dangling").toStdString());
        folders_ = {{BaseDirectory::Home, at("home")},
                    {BaseDirectory::Document, at("docs")},
                    {BaseDirectory::Download, at("downloads")},
                    {BaseDirectory::Desktop, at("desktop")}};
        configured_ = compile_scope({velnor::config::file_system_scope()}, resolver());
    }

    QString at(const QString& relative) const { return root_ + "/" + relative; }

    BaseDirectoryResolver resolver() const {
        return [folders = folders_](BaseDirectory d) -> Result<QString> {
            if (auto it = folders.find(d); it != folders.end()) return it->second;
            return velnor::Error{kUnknownPath};
        };
    }

    // The whole road of a path argument: read, traversal check, scope decision.
    Result<QString> decide(const QString& path) const {
        auto requested =
            read_path_argument("read_text_file", QJsonObject{{"path", path}}, resolver());
        if (!requested) return requested;
        return scope_.authorize(requested.value(), configured_);
    }

    QTemporaryDir dir_;
    QString root_;
    std::map<BaseDirectory, QString> folders_;
    CompiledScope configured_;
    FileSystemScope scope_;
};

struct DecisionCase {
    const char* name;
    const char* path;      // below the tree's root
    const char* resolved;  // below the root; null when refused
};

class ScopeDecision : public ScopeTree, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(ScopeDecision, AdmitsOnlyThePathsOfTheScope) {
    const DecisionCase& c = GetParam();
    const QString path = at(c.path);
    const Result<QString> decision = decide(path);
    if (c.resolved) {
        ASSERT_TRUE(decision.ok()) << decision.error();
        EXPECT_EQ(decision.value(), at(c.resolved));
    } else {
        ASSERT_FALSE(decision.ok());
        EXPECT_EQ(decision.error(), "forbidden path: " + path.toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScopeDecision,
    ::testing::Values(
        DecisionCase{"FileTwoDeepInDocuments", "docs/a/b/note.md", "docs/a/b/note.md"},
        DecisionCase{"NewFileInDownloads", "downloads/new.json", "downloads/new.json"},
        DecisionCase{"FileOnDesktop", "desktop/page.html", "desktop/page.html"},
        DecisionCase{"FileDirectlyInHome", "home/notes.txt", "home/notes.txt"},
        DecisionCase{"HomeFolderItself", "home", nullptr},
        DecisionCase{"DocumentsFolderItself", "docs", nullptr},
        DecisionCase{"ExistingFileOutside", "outside/secret.txt", nullptr},
        DecisionCase{"NewFileOutside", "outside/new.txt", nullptr},
        DecisionCase{"FolderNameInOtherCase", "DOCS/note.md", nullptr},
        DecisionCase{"LinkInHomeToAFileOutside", "home/link-out/secret.txt", nullptr},
        DecisionCase{"LinkedFolderToAFileNotYetCreated", "home/link-out/dir/new.txt", nullptr},
        DecisionCase{"DanglingLinkInHomeToOutside", "home/dangling", nullptr},
        DecisionCase{"LinkedFolderIntoDocuments", "home/docs-link/new.md", "docs/sub/new.md"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScopeTree, RefusesParentTraversalBeforeTheScope) {
    for (const QString& path : {at("home/../outside/secret.txt"), at("home/a/.."),
                                QString("../etc/passwd"), at("docs/..")}) {
        SCOPED_TRACE(path.toStdString());
        const auto decision = decide(path);
        ASSERT_FALSE(decision.ok());
        EXPECT_EQ(decision.error(),
                  "cannot traverse directory, rewrite the path without the use of `../`");
    }
    // Dots inside a name are no traversal.
    EXPECT_TRUE(decide(at("home/..notes.txt")).ok());
    EXPECT_TRUE(decide(at("home/a../b")).ok());
}

TEST_F(ScopeTree, PickedPathsAreAdmittedAndNothingBesideThem) {
    const QString saved = at("outside/backup.json");
    const QString opened = at("outside/secret.txt");
    ASSERT_FALSE(decide(saved).ok());
    ASSERT_FALSE(decide(opened).ok());

    scope_.allow_picked(saved, PickDepth::Path);
    scope_.allow_picked(opened, PickDepth::Path);

    ASSERT_TRUE(decide(saved).ok());
    ASSERT_TRUE(write_whole_file(decide(saved).value(), "{\"notes\": []}", {}, saved).ok());
    EXPECT_EQ(file_bytes(saved), "{\"notes\": []}");
    auto read = read_whole_file(decide(opened).value(), opened);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), "secret");

    for (const char* never :
         {"outside/other.json", "outside/backup.json.bak", "outside", "outside/dir/backup.json"}) {
        SCOPED_TRACE(never);
        const auto decision = decide(at(never));
        ASSERT_FALSE(decision.ok());
        EXPECT_EQ(decision.error(), "forbidden path: " + at(never).toStdString());
    }
}

TEST_F(ScopeTree, PickedFoldersAdmitThemselvesAndTheirEntriesToTheAskedDepth) {
    const QString picked = at("outside/picked-dir");
    QDir().mkpath(picked + "/sub");
    write_file(picked + "/a.txt", "direct");
    write_file(picked + "/sub/a.txt", "deeper");
    ASSERT_FALSE(decide(picked).ok());
    scope_.allow_picked(picked, PickDepth::DirectEntries);

    // The folder itself passes the scope; reading it fails as a folder, not as forbidden.
    ASSERT_TRUE(decide(picked).ok());
    const auto folder = read_whole_file(decide(picked).value(), picked);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), "failed to open file at path: " + picked.toStdString() +
                                  " with error: Is a directory");
    ASSERT_TRUE(decide(picked + "/a.txt").ok());
    EXPECT_EQ(read_whole_file(decide(picked + "/a.txt").value(), picked).value(), "direct");
    const auto deeper = decide(picked + "/sub/a.txt");
    ASSERT_FALSE(deeper.ok());
    EXPECT_EQ(deeper.error(), "forbidden path: " + (picked + "/sub/a.txt").toStdString());
    EXPECT_FALSE(decide(at("outside/picked-dir-2")).ok());

    scope_.allow_picked(picked, PickDepth::Recursive);
    EXPECT_TRUE(decide(picked + "/sub/a.txt").ok());

    scope_.allow_picked(at("outside/dir"), PickDepth::Recursive);
    EXPECT_TRUE(decide(at("outside/dir")).ok());
    EXPECT_TRUE(decide(at("outside/dir/x/y/z.txt")).ok());
    EXPECT_FALSE(decide(at("outside/dirty.txt")).ok());
}

TEST_F(ScopeTree, APickThroughALinkAdmitsWhereTheLinkLeads) {
    scope_.allow_picked(at("home/link-out/through-link.json"), PickDepth::Path);
    EXPECT_EQ(decide(at("home/link-out/through-link.json")).value(),
              at("outside/through-link.json"));
    EXPECT_EQ(decide(at("outside/through-link.json")).value(), at("outside/through-link.json"));
}

TEST_F(ScopeTree, DenyPatternsWinOverPicksAndAllows) {
    ScopeRecord denying;
    denying.deny = {path_entry("$HOME/private/**"), QJsonValue(at("outside/*.key"))};
    configured_ = compile_scope({velnor::config::file_system_scope(), denying}, resolver());
    scope_.allow_picked(at("outside/id.key"), PickDepth::Path);
    scope_.allow_picked(at("home/private/diary.txt"), PickDepth::Path);
    EXPECT_FALSE(decide(at("outside/id.key")).ok());
    EXPECT_FALSE(decide(at("home/private/diary.txt")).ok());
    EXPECT_TRUE(decide(at("home/public.txt")).ok());
}

TEST_F(ScopeTree, EntriesWhoseFolderIsUnknownOrRelativeAdmitNothing) {
    ScopeRecord record;
    record.allow = {path_entry("$TEMP/**"), path_entry("$LOG/**"), path_entry("$home/**"),
                    path_entry("outside/**"), QJsonValue(42)};
    const CompiledScope compiled = compile_scope({record}, resolver());
    EXPECT_TRUE(compiled.allow.empty());
}

TEST_F(ScopeTree, BaseDirectoryOptionJoinsTheFolder) {
    auto path = read_path_argument(
        "write_text_file",
        QJsonObject{{"path", "notes/a.md"},
                    {"options", QJsonObject{{"baseDir", int(BaseDirectory::Document)}}}},
        resolver());
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_EQ(path.value(), at("docs/notes/a.md"));

    for (const QJsonObject& args :
         {QJsonObject{{"path", "a.md"}},
          QJsonObject{{"path", "a.md"}, {"options", QJsonObject{{"baseDir", 99}}}},
          QJsonObject{{"path", "a.md"}, {"options", QJsonObject{{"baseDir", "Document"}}}},
          QJsonObject{{"path", ""}}, QJsonObject{{"path", 3}}, QJsonObject{}}) {
        EXPECT_FALSE(read_path_argument("write_text_file", args, resolver()).ok());
    }
    auto unknown = read_path_argument(
        "read_text_file",
        QJsonObject{{"path", "x"}, {"options", QJsonObject{{"baseDir", int(BaseDirectory::Font)}}}},
        [](BaseDirectory) -> Result<QString> { return velnor::Error{kUnknownPath}; });
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error(), "unknown path");
}

struct GlobCase {
    const char* pattern;
    const char* path;
    bool matches;
};

class PathGlobMatch : public ::testing::TestWithParam<GlobCase> {};

TEST_P(PathGlobMatch, MatchesComponentWise) {
    const GlobCase& c = GetParam();
    EXPECT_EQ(PathGlob("", c.pattern).matches(c.path), c.matches)
        << c.pattern << " against " << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathGlobMatch,
    ::testing::Values(GlobCase{"/h/**", "/h/a", true}, GlobCase{"/h/**", "/h/a/b/c", true},
                      GlobCase{"/h/**", "/h", false}, GlobCase{"/h/**", "/hx/a", false},
                      GlobCase{"/h/*", "/h/a", true}, GlobCase{"/h/*", "/h/a/b", false},
                      GlobCase{"/h/*.json", "/h/x.json", true},
                      GlobCase{"/h/*.json", "/h/x.JSON", false},
                      GlobCase{"/h/?.md", "/h/a.md", true}, GlobCase{"/h/?.md", "/h/ab.md", false},
                      GlobCase{"/h/[ab].md", "/h/b.md", true},
                      GlobCase{"/h/[!ab].md", "/h/b.md", false},
                      GlobCase{"/h/[a-c]x", "/h/cx", true}, GlobCase{"/h/**/z", "/h/z", true},
                      GlobCase{"/h/**/z", "/h/a/b/z", true}, GlobCase{"/h/**/z", "/h/a/b", false},
                      GlobCase{"/H/**", "/h/a", false}, GlobCase{"/h/**", "h/a", false}));

TEST(PathGlobLiteral, TakesTheFolderPartAsPlainText) {
    const PathGlob glob("/data/notes[1]*", "**");
    EXPECT_TRUE(glob.matches("/data/notes[1]*/a.md"));
    EXPECT_FALSE(glob.matches("/data/notes1x/a.md"));
}

TEST(ResolveLinks, FollowsChainsAndStopsLoops) {
    QTemporaryDir dir;
    const QString root = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(root + "/real/deep"));
    fs::create_directory_symlink("real", (root + "/one").toStdString());
    fs::create_directory_symlink("one/deep", (root + "/two").toStdString());
    fs::create_symlink("loop-b", (root + "/loop-a").toStdString());
    fs::create_symlink("loop-a", (root + "/loop-b").toStdString());
    fs::create_directory_symlink("../real/deep/..", (root + "/real/up").toStdString());

    EXPECT_EQ(resolve_links(root + "/two/new/file.txt").value(), root + "/real/deep/new/file.txt");
    EXPECT_EQ(resolve_links(root + "/./one//deep/").value(), root + "/real/deep");
    EXPECT_EQ(resolve_links(root + "/real/up/x").value(), root + "/real/x");
    const auto loop = resolve_links(root + "/loop-a/x");
    ASSERT_FALSE(loop.ok());
    EXPECT_NE(loop.error().find("too many levels of symbolic links"), std::string::npos);
    EXPECT_FALSE(resolve_links("relative/path").ok());
}

// Makes a write fail part-way for any user, root included: the file-size limit ends it.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

  private:
    rlimit old_{};
    void (*old_handler_)(int);
};

TEST(TextFiles, AFailedWriteLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/backup.json";
    write_file(path, "old contents");
    {
        FileSizeLimit limit(1024);
        const auto written = write_whole_file(path, QByteArray(64 * 1024, 'x'), {}, path);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().rfind("failed to write file at path: " + path.toStdString(), 0),
                  0u)
            << written.error();
    }
    EXPECT_EQ(file_bytes(path), "old contents");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"backup.json"});
}

TEST(TextFiles, WritesReplaceAppendOrRefuseAsAsked) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/note.md";
    const QByteArray text = QString::fromUtf8("Grüße — 日本語 ✓\n").toUtf8();
    ASSERT_TRUE(write_whole_file(path, text, {}, path).ok());
    EXPECT_EQ(file_bytes(path), text);
    ASSERT_TRUE(write_whole_file(path, "short", {}, path).ok());
    EXPECT_EQ(file_bytes(path), "short");
    ASSERT_TRUE(write_whole_file(path, "+more", {.append = true}, path).ok());
    EXPECT_EQ(file_bytes(path), "short+more");

    const auto exists = write_whole_file(path, "x", {.create_new = true}, path);
    ASSERT_FALSE(exists.ok());
    EXPECT_EQ(exists.error(),
              "failed to open file at path: " + path.toStdString() + " with error: File exists");
    const QString missing = dir.path() + "/missing.md";
    EXPECT_FALSE(write_whole_file(missing, "x", {.create = false}, missing).ok());
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(write_whole_file(dir.path(), "x", {}, dir.path()).ok());
}

TEST(TextFiles, ReadErrorsNameThePathTheCallerGave) {
    QTemporaryDir dir;
    const auto missing = read_whole_file(dir.path() + "/resolved/none.txt", "/asked/none.txt");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(),
              "failed to open file at path: /asked/none.txt with error: No such file or directory");
    const auto folder = read_whole_file(dir.path(), "/asked/folder");
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(),
              "failed to open file at path: /asked/folder with error: Is a directory");
}

TEST(TextFiles, AFifoIsRefusedAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.path() + "/pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Nobody writes to the FIFO: a blocking read would never return.
    const auto read = read_whole_file(fifo, "/asked/pipe");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(),
              "failed to open file at path: /asked/pipe with error: Not a regular file");
    const auto appended = write_whole_file(fifo, "x", {.append = true}, "/asked/pipe");
    ASSERT_FALSE(appended.ok());
    EXPECT_EQ(appended.error(),
              "failed to open file at path: /asked/pipe with error: Not a regular file");
}

TEST(TextFiles, AFileOver256MiBIsRefusedWithoutReadingIt) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/huge.json";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kMaxReadBytes + 1024 * 1024));  // sparse: no blocks written
    }
    const auto read = read_whole_file(path, "/asked/huge.json");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(),
              "failed to read file at path: /asked/huge.json with error: File is larger than "
              "256 MiB");
}

TEST(TextFiles, ALargeAccountsBackupReadsBackWhole) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/velnor-backup.json";
    // 10,000 notes of about 2.5 KB each.
    const QByteArray backup = QByteArray(2500, 'n').repeated(10000);
    write_file(path, backup);
    const auto read = read_whole_file(path, path);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value().size(), backup.size());
    EXPECT_EQ(read.value(), backup);
}

// Points HOME and the XDG variables at a private folder for one test.
class XdgEnvironment : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        home_ = QDir(dir_.path()).canonicalPath();
        setenv("HOME", home_.toLocal8Bit().constData(), 1);
        setenv("XDG_CONFIG_HOME", (home_ + "/cfg").toLocal8Bit().constData(), 1);
        setenv("XDG_DATA_HOME", (home_ + "/data").toLocal8Bit().constData(), 1);
        setenv("XDG_CACHE_HOME", (home_ + "/cache").toLocal8Bit().constData(), 1);
        setenv("TMPDIR", (home_ + "/tmp").toLocal8Bit().constData(), 1);
        QDir().mkpath(home_ + "/cfg");
        QDir().mkpath(home_ + "/tmp");
        write_file(home_ + "/cfg/user-dirs.dirs",
                   "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DOWNLOAD_DIR=\"$HOME/Unduhan\"\n");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

    QTemporaryDir dir_;
    QString home_;
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(XdgEnvironment, BaseDirectoriesNameTheLinuxFolders) {
    const std::string id = "com.velnor.desktop";
    const std::pair<BaseDirectory, QString> expected[] = {
        {BaseDirectory::Home, home_},
        {BaseDirectory::Document, home_ + "/Dokumente"},
        {BaseDirectory::Download, home_ + "/Unduhan"},
        {BaseDirectory::Desktop, home_ + "/Desktop"},
        {BaseDirectory::Audio, home_ + "/Music"},
        {BaseDirectory::Picture, home_ + "/Pictures"},
        {BaseDirectory::Video, home_ + "/Videos"},
        {BaseDirectory::Template, home_ + "/Templates"},
        {BaseDirectory::Public, home_ + "/Public"},
        {BaseDirectory::Config, home_ + "/cfg"},
        {BaseDirectory::Data, home_ + "/data"},
        {BaseDirectory::LocalData, home_ + "/data"},
        {BaseDirectory::Cache, home_ + "/cache"},
        {BaseDirectory::Temp, home_ + "/tmp"},
        {BaseDirectory::AppConfig, home_ + "/cfg/com.velnor.desktop"},
        {BaseDirectory::AppData, home_ + "/cfg/com.velnor.desktop"},
        {BaseDirectory::AppLocalData, home_ + "/data/com.velnor.desktop"},
        {BaseDirectory::AppCache, home_ + "/data/com.velnor.desktop"},
        {BaseDirectory::AppLog, home_ + "/data/com.velnor.desktop/logs"},
    };
    for (const auto& [directory, folder] : expected) {
        SCOPED_TRACE(int(directory));
        const auto resolved = resolve_base_directory(directory, id);
        ASSERT_TRUE(resolved.ok()) << resolved.error();
        EXPECT_EQ(resolved.value(), folder);
    }
    const auto resource = resolve_base_directory(BaseDirectory::Resource, id);
    ASSERT_TRUE(resource.ok());
    EXPECT_TRUE(QFileInfo(resource.value()).isDir());
    for (BaseDirectory none :
         {BaseDirectory::Executable, BaseDirectory::Font, BaseDirectory::Runtime}) {
        const auto resolved = resolve_base_directory(none, id);
        ASSERT_FALSE(resolved.ok());
        EXPECT_EQ(resolved.error(), "unknown path");
    }
}

TEST_F(XdgEnvironment, TheConfiguredScopeAdmitsTheUsersFolders) {
    const CompiledScope configured = compile_scope({velnor::config::file_system_scope()},
                                                   system_base_directories("com.velnor.desktop"));
    FileSystemScope scope;
    EXPECT_TRUE(scope.authorize(home_ + "/Dokumente/a/b.md", configured).ok());
    EXPECT_TRUE(scope.authorize(home_ + "/Unduhan/velnor-backup-2025-03-05.json", configured).ok());
    EXPECT_TRUE(scope.authorize(home_ + "/.config/x", configured).ok());
    EXPECT_FALSE(scope.authorize(home_, configured).ok());
    EXPECT_FALSE(scope.authorize("/etc/passwd", configured).ok());
}

}  // namespace
