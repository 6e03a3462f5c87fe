/*
 * Checks that update endpoints have their placeholders filled in and that an unusable list is
 * refused with a fixed message. Each case gives either a URL or an error, and the empty one of the
 * two tells the test which outcome to expect.
 */
#include "services/updater/update_url.h"

#include <gtest/gtest.h>

#include <string>

using velnor::shell::update_check_urls;
using velnor::shell::UpdateTarget;

namespace {

struct Case {
    const char* name;
    std::vector<std::string> endpoints;
    const char* url;    // the first URL, or empty
    const char* error;  // empty: none
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Case; failures
// then show the name instead of raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class UpdateUrl : public testing::TestWithParam<Case> {};

TEST_P(UpdateUrl, FillsOrRefuses) {
    const Case& c = GetParam();
    // Only the version is passed; the linux, x86_64 and unknown in the expected URLs are not set
    // by this test.
    const UpdateTarget target{"0.1.9"};
    const auto urls = update_check_urls(c.endpoints, target);
    if (!std::string(c.error).empty()) {
        ASSERT_FALSE(urls.ok());
        EXPECT_EQ(urls.error(), c.error);
        return;
    }
    ASSERT_TRUE(urls.ok()) << urls.error();
    // Compares the first URL alone, which exists because an empty endpoint list is refused.
    EXPECT_EQ(urls->front().toString().toStdString(), c.url);
}

// Percent-encoded braces count as placeholders in either hex case. One endpoint without https
// refuses the whole list, even after a good first one. The names become test names unchanged, so
// they must consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Endpoints, UpdateUrl,
    testing::Values(
        Case{"ReleasePath",
             {"https://notes.example/api/app-releases/update-check/{{target}}/{{current_version}}"},
             "https://notes.example/api/app-releases/update-check/linux/0.1.9",
             ""},
        Case{"EveryPlaceholder",
             {"https://r.example/{{target}}/{{arch}}/{{current_version}}?b={{bundle_type}}"},
             "https://r.example/linux/x86_64/0.1.9?b=unknown",
             ""},
        Case{"EncodedPlaceholders",
             {"https://r.example/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D/"
              "%7b%7bbundle_type%7d%7d"},
             "https://r.example/linux/x86_64/0.1.9/unknown",
             ""},
        Case{"NoEndpoint", {}, "", "Updater does not have any endpoints set."},
        Case{"Http",
             {"http://notes.example/api/app-releases/update-check/{{target}}/{{current_version}}"},
             "",
             "The configured updater endpoint must use a secure protocol like `https`."},
        Case{"SecondIsHttp",
             {"https://a.example/{{target}}", "http://b.example/{{target}}"},
             "",
             "The configured updater endpoint must use a secure protocol like `https`."},
        Case{"FileScheme",
             {"file:///etc/{{target}}"},
             "",
             "The configured updater endpoint must use a secure protocol like `https`."}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
