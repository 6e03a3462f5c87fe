#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "case_name.h"
#include "paths/base_directory_resolver.h"
#include "scoped_env.h"

using velnor::shell::app_data_folder;
using velnor::shell::app_local_data_folder;
using velnor::shell::autostart_folder;
using velnor::test::ScopedEnv;

namespace {

constexpr const char* kId = "com.velnor.desktop";

// The environment of one case and the three folders it must give; nothing where no folder
// can be named.
struct FolderCase {
    const char* name;
    std::optional<std::string> home;
    std::optional<std::string> config_home;
    std::optional<std::string> data_home;
    std::optional<std::string> settings;
    std::optional<std::string> profile;
    std::optional<std::string> autostart;
};

std::optional<std::string> text_of(const velnor::Result<QString>& folder) {
    if (!folder) return std::nullopt;
    return folder->toStdString();
}

class AppFolders : public testing::TestWithParam<FolderCase> {};

TEST_P(AppFolders, FollowTheXdgVariablesThenHome) {
    const FolderCase& c = GetParam();
    ScopedEnv home("HOME", c.home);
    ScopedEnv config("XDG_CONFIG_HOME", c.config_home);
    ScopedEnv data("XDG_DATA_HOME", c.data_home);
    EXPECT_EQ(text_of(app_data_folder(kId)), c.settings);
    EXPECT_EQ(text_of(app_local_data_folder(kId)), c.profile);
    EXPECT_EQ(text_of(autostart_folder()), c.autostart);
    if (!c.settings) {
        EXPECT_EQ(app_data_folder(kId).error(), "unknown path");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Environments, AppFolders,
    testing::Values(
        FolderCase{"both variables set", "/h", "/x/config", "/x/data",
                   "/x/config/com.velnor.desktop", "/x/data/com.velnor.desktop",
                   "/x/config/autostart"},
        FolderCase{"only HOME", "/h", std::nullopt, std::nullopt, "/h/.config/com.velnor.desktop",
                   "/h/.local/share/com.velnor.desktop", "/h/.config/autostart"},
        FolderCase{"empty variables", "/h", "", "", "/h/.config/com.velnor.desktop",
                   "/h/.local/share/com.velnor.desktop", "/h/.config/autostart"},
        // A relative value would depend on the working folder; the default is taken instead.
        FolderCase{"relative variables", "/h", "rel/config", "rel/data",
                   "/h/.config/com.velnor.desktop", "/h/.local/share/com.velnor.desktop",
                   "/h/.config/autostart"},
        FolderCase{"trailing slashes", "/h/", "/x/config/", std::nullopt,
                   "/x/config/com.velnor.desktop", "/h/.local/share/com.velnor.desktop",
                   "/x/config/autostart"},
        FolderCase{"no HOME but the variables", std::nullopt, "/x/config", "/x/data",
                   "/x/config/com.velnor.desktop", "/x/data/com.velnor.desktop",
                   "/x/config/autostart"},
        FolderCase{"no HOME and no variables", std::nullopt, std::nullopt, std::nullopt,
                   std::nullopt, std::nullopt, std::nullopt},
        FolderCase{"a relative HOME", "h", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                   std::nullopt}),
    [](const testing::TestParamInfo<FolderCase>& info) {
        return velnor::test::case_name(info.index, info.param.name);
    });

}  // namespace
