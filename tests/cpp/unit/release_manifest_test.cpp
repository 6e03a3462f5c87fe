#include "services/updater/release_manifest.h"

#include <gtest/gtest.h>

#include <string>

using velnor::config::parse_semantic_version;
using velnor::shell::offers_update;
using velnor::shell::parse_release_manifest;

namespace {

constexpr const char* kPlatform = "linux-x86_64";

struct Case {
    const char* name;
    const char* body;
    const char* error;  // empty: parses
    bool offered;
    const char* url;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ReleaseManifestParse : public testing::TestWithParam<Case> {};

TEST_P(ReleaseManifestParse, ParsesAndDecides) {
    const Case& c = GetParam();
    const auto manifest = parse_release_manifest(c.body, kPlatform);
    if (!std::string(c.error).empty()) {
        ASSERT_FALSE(manifest.ok());
        EXPECT_EQ(manifest.error(), c.error);
        return;
    }
    ASSERT_TRUE(manifest.ok()) << manifest.error();
    EXPECT_EQ(manifest->url.toStdString(), c.url);
    EXPECT_EQ(offers_update(*manifest, parse_semantic_version("0.1.9").value()), c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    Manifests, ReleaseManifestParse,
    testing::Values(
        Case{"Equal", R"({"version":"0.1.9","url":"https://r/p","signature":"s"})", "", false,
             "https://r/p"},
        Case{"Older", R"({"version":"0.1.8","url":"https://r/p","signature":"s"})", "", false,
             "https://r/p"},
        Case{"OlderMajorNewerPatch", R"({"version":"0.0.99","url":"https://r/p","signature":"s"})",
             "", false, "https://r/p"},
        Case{"NewerAtTop", R"({"version":"0.2.0","url":"https://r/top","signature":"s"})", "", true,
             "https://r/top"},
        Case{"NewerWithLeadingV", R"({"version":"v0.1.10","url":"https://r/p","signature":"s"})",
             "", true, "https://r/p"},
        Case{"PreReleaseOfNextIsNewer",
             R"({"version":"0.2.0-beta.1","url":"https://r/p","signature":"s"})", "", true,
             "https://r/p"},
        Case{
            "UnderPlatforms",
            R"({"version":"0.2.0","platforms":{"windows-x86_64":{"url":"https://r/w","signature":"s"},
                 "linux-x86_64":{"url":"https://r/l","signature":"s"}}})",
            "", true, "https://r/l"},
        Case{"PlatformMissing",
             R"({"version":"0.2.0","url":"https://r/top","signature":"s",
                 "platforms":{"windows-x86_64":{"url":"https://r/w","signature":"s"}}})",
             "the platform `linux-x86_64` was not found in the response `platforms` object", false,
             ""},
        Case{"NoVersion", R"({"url":"https://r/p","signature":"s"})",
             "The release JSON has no \"version\".", false, ""},
        Case{"NoSignature", R"({"version":"0.2.0","url":"https://r/p"})",
             "The release JSON has no \"signature\".", false, ""},
        Case{"NoUrlForPlatform",
             R"({"version":"0.2.0","platforms":{"linux-x86_64":{"signature":"s"}}})",
             "The release JSON has no \"url\" for `linux-x86_64`.", false, ""},
        Case{"NotJson", "<html>", "The release JSON is not a JSON object.", false, ""}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ReleaseManifest, AVersionThatIsNoVersionSaysSo) {
    const auto manifest = parse_release_manifest(
        R"({"version":"latest","url":"https://r/p","signature":"s"})", kPlatform);
    ASSERT_FALSE(manifest.ok());
    EXPECT_EQ(manifest.error().rfind("The release JSON's \"version\" is not a version: ", 0), 0u)
        << manifest.error();
}

TEST(ReleaseManifest, KeepsNotesDateAndTheWholeObject) {
    const auto manifest = parse_release_manifest(
        R"({"version":"0.2.0","notes":"Faster sync","pub_date":"2026-03-01T10:00:00Z",
            "url":"https://r/p","signature":"s","extra":1})",
        kPlatform);
    ASSERT_TRUE(manifest.ok()) << manifest.error();
    EXPECT_EQ(manifest->notes.toString(), "Faster sync");
    EXPECT_EQ(manifest->pub_date.toString(), "2026-03-01T10:00:00Z");
    EXPECT_EQ(manifest->raw.value("extra").toInt(), 1);
    EXPECT_EQ(manifest->version_text, "0.2.0");

    const auto bare =
        parse_release_manifest(R"({"version":"0.2.0","url":"u","signature":"s"})", kPlatform);
    ASSERT_TRUE(bare.ok());
    EXPECT_TRUE(bare->notes.isNull());
    EXPECT_TRUE(bare->pub_date.isNull());
}

}  // namespace
