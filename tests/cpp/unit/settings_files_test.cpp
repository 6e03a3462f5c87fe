#include "settings_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "paths/base_directory_resolver.h"
#include "scoped_env.h"

namespace fs = std::filesystem;
using velnor::read_settings_text;
using velnor::read_shortcut;
using velnor::read_start_minimized;
using velnor::write_settings_file;
using velnor::shell::app_data_folder;
using velnor::test::ScopedEnv;

namespace {

// A private folder for one test, removed afterwards.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "velnor-settings-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path_); }
    [[nodiscard]] const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets or unsets an environment variable for one scope.
struct FileCase {
    const char* name;
    std::optional<std::string> bytes;  // nothing: no file at all
    bool start_minimized;
    std::string shortcut;
};

TEST(SettingsFiles, ReadingRules) {
    const std::vector<FileCase> cases = {
        {"missing file", std::nullopt, false, "Ctrl+Space"},
        {"empty file", "", false, "Ctrl+Space"},
        {"only white space", " \t\r\n \u00a0\u3000", false, "Ctrl+Space"},
        {"exact true", "true", true, "true"},
        {"true with a line end", "true\n", true, "true"},
        {"true with CRLF", "true\r\n", true, "true"},
        {"true between blanks", "   true  ", true, "true"},
        {"true between Unicode spaces", "\u2003true\u00a0", true, "true"},
        {"capitalised", "True", false, "True"},
        {"upper case", "TRUE", false, "TRUE"},
        {"one", "1", false, "1"},
        {"yes", "yes", false, "yes"},
        {"false", "false", false, "false"},
        {"inner blank", "tr ue", false, "tr ue"},
        {"not UTF-8", "\xff\xfetrue", false, "Ctrl+Space"},
        {"shortcut with a line end", "Alt+K\n", false, "Alt+K"},
        {"blanks kept inside", "  ctrl + alt + n \n", false, "ctrl + alt + n"},
        {"non-ASCII text", "Ctrl+\u00e4", false, "Ctrl+\u00e4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path file = folder.path() / "settings.txt";
        if (c.bytes) write_bytes(file, *c.bytes);
        EXPECT_EQ(read_start_minimized(file), c.start_minimized);
        EXPECT_EQ(read_shortcut(file), c.shortcut);
        // Reading writes nothing back, not even the default.
        if (c.bytes) {
            EXPECT_EQ(read_bytes(file), *c.bytes);
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
    }
}

TEST(SettingsFiles, AnUnreadablePathReadsAsEmpty) {
    TempFolder folder;
    const fs::path directory = folder.path() / "shortcut.txt";
    fs::create_directory(directory);
    EXPECT_EQ(read_settings_text(directory), "");
    EXPECT_EQ(read_shortcut(directory), "Ctrl+Space");
    EXPECT_FALSE(read_start_minimized(directory));
}

TEST(SettingsFiles, NamingTheFolderCreatesNothing) {
    TempFolder folder;
    ScopedEnv xdg("XDG_CONFIG_HOME", folder.path().string());
    auto settings = app_data_folder("com.velnor.desktop");
    ASSERT_TRUE(settings.ok());
    const fs::path path = settings->toStdString();
    EXPECT_EQ(read_shortcut(path / "shortcut.txt"), "Ctrl+Space");
    EXPECT_FALSE(fs::exists(path));
}

TEST(SettingsFiles, WritesWholeFilesIntoMissingFolders) {
    TempFolder folder;
    const fs::path file = folder.path() / "a" / "b" / "start_minimized.txt";
    ASSERT_TRUE(write_settings_file(file, "true").ok());
    EXPECT_EQ(read_bytes(file), "true");
    ASSERT_TRUE(write_settings_file(file, "false").ok());
    EXPECT_EQ(read_bytes(file), "false");
    ASSERT_TRUE(write_settings_file(file, "true").ok());
    EXPECT_EQ(read_bytes(file), "true");
    EXPECT_EQ(fs::file_size(file), 4u);
}

TEST(SettingsFiles, AWriteThatCannotHappenIsAnError) {
    TempFolder folder;
    write_bytes(folder.path() / "blocker", "x");
    EXPECT_FALSE(write_settings_file(folder.path() / "blocker" / "shortcut.txt", "Alt+K").ok());
}

}  // namespace
