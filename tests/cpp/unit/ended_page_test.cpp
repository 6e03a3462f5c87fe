#include "page_end/ended_page.h"

#include <gtest/gtest.h>

#include "content_policy.h"

using velnor::shell::ended_page_html;

TEST(EndedPage, StandsAloneUnderTheProgramsPolicyAndLinksBackToThePageThatEnded) {
    const QString page = ended_page_html(QUrl("velnor://app/notes/42?tag=a&b=\"x\""));
    EXPECT_TRUE(page.contains("<h1>This window stopped working</h1>"));
    // The address as it was asked for, and as an attribute cannot be ended early by it.
    EXPECT_TRUE(
        page.contains(R"(<a href="velnor://app/notes/42?tag=a&amp;b=%22x%22">Try again</a>)"))
        << page.toStdString();
    const std::string policy = velnor::assets::content_security_policy({});
    EXPECT_TRUE(page.contains(QString::fromStdString("content=\"" + policy + "\"")));
    EXPECT_FALSE(page.contains("<script", Qt::CaseInsensitive));
    // Nothing loaded from anywhere, not even a font or an image.
    EXPECT_FALSE(page.contains("src="));
    EXPECT_FALSE(page.contains("url("));
}
