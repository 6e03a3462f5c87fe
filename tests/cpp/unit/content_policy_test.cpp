#include "content_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asset_table.h"

using velnor::assets::content_security_policy;
using velnor::assets::embedded_asset_table;
using velnor::assets::inline_scripts;
using velnor::assets::with_policy_meta;

namespace {

const std::string kMeta = "<meta http-equiv=\"Content-Security-Policy\" content=\"P\">";

std::string page_text(std::string_view path) {
    const auto bytes = embedded_asset_table().get(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The value of one directive of a policy, without its name.
std::string directive(const std::string& policy, const std::string& name) {
    const size_t at = policy.find(name + " ");
    if (at == std::string::npos) return {};
    const size_t start = at + name.size() + 1;
    return policy.substr(start, policy.find(';', start) - start);
}

}  // namespace

TEST(ContentPolicy, ScriptsOnlyFromTheAppAndTheHashes) {
    const std::vector<std::string> hashes = {"'sha256-a='", "'sha256-b='"};
    const std::string policy = content_security_policy(hashes);
    EXPECT_EQ(directive(policy, "script-src"), "'self' 'sha256-a=' 'sha256-b='");
    EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
    EXPECT_EQ(directive(policy, "style-src"), "'self' 'unsafe-inline'");
    EXPECT_EQ(directive(policy, "font-src"), "'self' data:");
    EXPECT_EQ(directive(policy, "connect-src"), "'self' http: https:");
    EXPECT_EQ(directive(policy, "img-src"), "'self' data: blob: http: https:");
    EXPECT_EQ(directive(policy, "frame-src"), "blob:");
    EXPECT_EQ(directive(policy, "object-src"), "'none'");
    EXPECT_EQ(directive(policy, "base-uri"), "'self'");
    EXPECT_EQ(policy.substr(policy.rfind(';') + 2), "form-action 'self'");
}

struct InlineCase {
    const char* name;
    const char* html;
    std::vector<std::string> scripts;
};

class InlineScripts : public testing::TestWithParam<InlineCase> {};

TEST_P(InlineScripts, AreFoundExactly) {
    EXPECT_EQ(inline_scripts(GetParam().html), GetParam().scripts);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, InlineScripts,
    testing::Values(
        InlineCase{"None", "<head><title>x</title></head>", {}},
        InlineCase{"ExternalOnly", "<script type=\"module\" src=\"/a.js\"></script>", {}},
        InlineCase{"OneInline", "<script>a = 1</script>", {"a = 1"}},
        InlineCase{"UpperCaseTag", "<SCRIPT>b()</SCRIPT>", {"b()"}},
        InlineCase{"WhitespaceKept", "<script>\n  c()\n</script>", {"\n  c()\n"}},
        InlineCase{"SrcInADataAttributeIsStillInline",
                   "<script data-src=\"x\">d()</script><script src=x></script>",
                   {"d()"}},
        InlineCase{"ScriptsTagIsNoScript", "<scripts>e</scripts><script>f</script>", {"f"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct MetaCase {
    const char* name;
    const char* html;
    const char* expected;  // with kMeta in place of "@"
};

class PolicyMeta : public testing::TestWithParam<MetaCase> {};

TEST_P(PolicyMeta, GoesFirstInTheHead) {
    std::string expected = GetParam().expected;
    expected.replace(expected.find('@'), 1, kMeta);
    EXPECT_EQ(with_policy_meta(GetParam().html, "P"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PolicyMeta,
    testing::Values(
        MetaCase{"BareHead", "<html><head><title>t</title></head>",
                 "<html><head>@<title>t</title></head>"},
        MetaCase{"AfterTheCharset", "<head>\n  <meta charset=\"UTF-8\" />\n  <script>x</script>",
                 "<head>\n  <meta charset=\"UTF-8\" />@\n  <script>x</script>"},
        MetaCase{"BeforeAnotherMeta", "<head><meta name=\"viewport\"><title>",
                 "<head>@<meta name=\"viewport\"><title>"},
        MetaCase{"HeadWithAttributes", "<HEAD lang=\"en\"><title>", "<HEAD lang=\"en\">@<title>"},
        MetaCase{"HeaderIsNoHead", "<header></header><head></head>",
                 "<header></header><head>@</head>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentPolicy, QuotesInThePolicyAreEscaped) {
    EXPECT_EQ(with_policy_meta("<head>", "a\"b"),
              "<head><meta http-equiv=\"Content-Security-Policy\" content=\"a&quot;b\">");
}

TEST(ContentPolicy, APageWithoutAHeadGetsNothing) {
    EXPECT_EQ(with_policy_meta("<body>x</body>", "P"), std::nullopt);
}

TEST(ContentPolicy, EveryEmbeddedPageCarriesItsPolicyFirst) {
    for (const char* path : {"/index.html", "/quick-note.html"}) {
        SCOPED_TRACE(path);
        const std::string html = page_text(path);
        const size_t meta = html.find("<meta http-equiv=\"Content-Security-Policy\"");
        ASSERT_NE(meta, std::string::npos);
        EXPECT_EQ(html.find("<script"), html.find("<script", meta)) << "no script before it";
        EXPECT_EQ(html.find("<link"), html.find("<link", meta)) << "no style sheet before it";
        for (const auto& hash : embedded_asset_table().csp_hashes(path))
            EXPECT_NE(html.find(hash, meta), std::string::npos) << hash;
    }
}
