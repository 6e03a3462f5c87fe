#include "bridge/page_call.h"

#include <gtest/gtest.h>

#include <set>

#include "capabilities.h"

using velnor::shell::CallRoute;
using velnor::shell::decide_page_call;
using velnor::shell::PageCall;
using velnor::shell::PageCallContext;

namespace {

constexpr const char* kRunKey = "run-key-1";

// The fs service knows read_text_file but not the scope names the table lists.
bool fake_services(std::string_view service, std::string_view command) {
    static const std::set<std::pair<std::string, std::string>> known = {
        {"fs", "read_text_file"}, {"event", "emit"}, {"app", "version"}};
    return known.count({std::string(service), std::string(command)}) != 0;
}

struct Case {
    const char* name;
    const char* key;
    const char* window;
    const char* url;
    CallRoute route;
    const char* error;
    size_t grants;
};

class PageCallCheck : public ::testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite() {
        auto built = velnor::config::build_capabilities();
        ASSERT_TRUE(built.ok()) << built.error();
        authority_ = new velnor::config::CommandAuthority(std::move(built).value());
    }
    static velnor::config::CommandAuthority* authority_;
};
velnor::config::CommandAuthority* PageCallCheck::authority_ = nullptr;

TEST_P(PageCallCheck, Decides) {
    const Case& c = GetParam();
    PageCallContext context{kRunKey, *authority_, &fake_services};
    PageCall call{kRunKey, c.key, QJsonValue(), c.window, QUrl(c.url)};
    auto decision = decide_page_call(context, call);
    EXPECT_EQ(decision.route, c.route);
    EXPECT_EQ(decision.error, c.error);
    EXPECT_EQ(decision.grants.size(), c.grants);
}

constexpr const char* kApp = "velnor://app/index.html";

INSTANTIATE_TEST_SUITE_P(
    Cases, PageCallCheck,
    ::testing::Values(
        Case{"FileReadFromMain", "plugin:fs|read_text_file", "main", kApp, CallRoute::Service, "",
             1},
        Case{"EmitFromQuickNoteHasTwoGrants", "plugin:event|emit", "quick-note",
             "velnor://app/quick-note.html", CallRoute::Service, "", 2},
        Case{"LabelDifferingByCase", "plugin:fs|read_text_file", "Main", kApp, CallRoute::Reject,
             "Command plugin:fs|read_text_file not allowed by ACL", 0},
        Case{"UnknownWindow", "plugin:app|version", "settings", kApp, CallRoute::Reject,
             "Command plugin:app|version not allowed by ACL", 0},
        Case{"KeyNotInTable", "plugin:fs|remove", "main", kApp, CallRoute::Reject,
             "Command plugin:fs|remove not allowed by ACL", 0},
        Case{"KnownKeyWithExtraPiece", "plugin:fs|read_text_file|extra", "main", kApp,
             CallRoute::Reject, "Command plugin:fs|read_text_file|extra not allowed by ACL", 0},
        Case{"ManifestKeyInPlaceOfServiceName", "plugin:core:app|version", "main", kApp,
             CallRoute::Reject, "Command plugin:core:app|version not allowed by ACL", 0},
        Case{"ConfirmIsNotGranted", "plugin:dialog|confirm", "quick-note", kApp, CallRoute::Reject,
             "Command plugin:dialog|confirm not allowed by ACL", 0},
        Case{"GrantedButNoSuchCommand", "plugin:fs|scope-app-index", "main", kApp,
             CallRoute::Reject, "Command scope-app-index not found", 0},
        Case{"OwnCommandFromAppOrigin", "set_start_minimized", "any-window", kApp,
             CallRoute::OwnCommand, "", 0},
        Case{"OwnCommandFromRemotePage", "set_start_minimized", "main", "https://evil.example/",
             CallRoute::Reject, "Command set_start_minimized not allowed by ACL", 0},
        Case{"ServiceCommandFromRemotePage", "plugin:app|version", "main", "https://evil.example/",
             CallRoute::Reject, "Command plugin:app|version not allowed by ACL", 0},
        Case{"LocalhostIsNotTheAppOrigin", "plugin:app|version", "main",
             "http://app.localhost/index.html", CallRoute::Reject,
             "Command plugin:app|version not allowed by ACL", 0},
        Case{"AppSchemeOnAnotherHost", "plugin:app|version", "main", "velnor://other/index.html",
             CallRoute::Reject, "Command plugin:app|version not allowed by ACL", 0},
        Case{"AppOriginWithPort", "plugin:app|version", "main", "velnor://app:8080/index.html",
             CallRoute::Reject, "Command plugin:app|version not allowed by ACL", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageCallRunKey, CallWithoutTheRunKeyIsDropped) {
    auto built = velnor::config::build_capabilities();
    ASSERT_TRUE(built.ok());
    PageCallContext context{kRunKey, *built, &fake_services};
    for (const char* key : {"", "run-key-2", "RUN-KEY-1"}) {
        SCOPED_TRACE(key);
        PageCall call{key, "plugin:app|version", QJsonValue(), "main", QUrl(kApp)};
        auto decision = decide_page_call(context, call);
        EXPECT_EQ(decision.route, CallRoute::Drop);
        EXPECT_TRUE(decision.error.empty());
    }
}

TEST(PageCallRoute, SplitsServiceAndCommand) {
    auto built = velnor::config::build_capabilities();
    ASSERT_TRUE(built.ok());
    PageCallContext context{kRunKey, *built, &fake_services};
    PageCall call{kRunKey, "plugin:fs|read_text_file", QJsonValue(), "main", QUrl(kApp)};
    auto decision = decide_page_call(context, call);
    EXPECT_EQ(decision.service, "fs");
    EXPECT_EQ(decision.command, "read_text_file");
    ASSERT_EQ(decision.grants.size(), 1u);
    EXPECT_FALSE(decision.grants[0].scope_id.has_value());
}

}  // namespace
