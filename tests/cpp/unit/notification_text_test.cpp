#include "services/notification/notification_text.h"

#include <gtest/gtest.h>

#include "case_name.h"

using velnor::shell::plain_notification_body;

namespace {

struct BodyCase {
    const char* body;
    const char* with_markup;  // as sent to a server that reads the body as markup
};

class NotificationBody : public ::testing::TestWithParam<BodyCase> {};

const QStringList kMarkupServer{"actions", "body", "body-markup", "icon-static"};
const QStringList kPlainServer{"actions", "body", "body-hyperlinks"};

TEST_P(NotificationBody, IsEscapedOnlyForAServerThatReadsMarkup) {
    EXPECT_EQ(plain_notification_body(GetParam().body, kMarkupServer), GetParam().with_markup);
    EXPECT_EQ(plain_notification_body(GetParam().body, kPlainServer), GetParam().body);
    EXPECT_EQ(plain_notification_body(GetParam().body, {}), GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, NotificationBody,
    ::testing::Values(BodyCase{"Tom & Jerry <3", "Tom &amp; Jerry &lt;3"},
                      BodyCase{"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
                      BodyCase{"&amp; already", "&amp;amp; already"},
                      BodyCase{"\"quoted\" and 'single'", "\"quoted\" and 'single'"},
                      BodyCase{"plain", "plain"}, BodyCase{"", ""}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.body); });

}  // namespace
