#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "services/screen_reader/announcement_queue.h"
#include "services/screen_reader/screen_reader_service.h"

using velnor::Result;
using velnor::shell::Announcement;
using velnor::shell::AnnouncementQueue;
using velnor::shell::CallArgs;
using velnor::shell::read_announcement;
using velnor::shell::Urgency;

namespace {

struct Row {
    const char* what;
    const char* args;   // JSON
    const char* text;   // what is spoken, or nullptr
    Urgency urgency;    // when spoken
    const char* error;  // the refusal, or nullptr
};

const Row kRows[] = {
    {"polite", R"({"text":"Display name updated","urgency":"polite"})", "Display name updated",
     Urgency::Polite, nullptr},
    {"assertive",
     R"({"text":"Not saved: the data folder cannot be written","urgency":"assertive"})",
     "Not saved: the data folder cannot be written", Urgency::Assertive, nullptr},
    {"spaces and line breaks folded", R"({"text":"  Saved to\n  /tmp/a.md ","urgency":"polite"})",
     "Saved to /tmp/a.md", Urgency::Polite, nullptr},
    {"empty text", R"({"text":"   ","urgency":"polite"})", nullptr, Urgency::Polite,
     "invalid args `text` for command `announce`: an empty text is not spoken"},
    {"text missing", R"({"urgency":"polite"})", nullptr, Urgency::Polite,
     "invalid args `text` for command `announce`: command announce missing required key text"},
    {"text not a string", R"({"text":7,"urgency":"polite"})", nullptr, Urgency::Polite,
     "invalid args `text` for command `announce`: invalid type: integer `7`, expected a string"},
    {"urgency missing", R"({"text":"Saved"})", nullptr, Urgency::Polite,
     "invalid args `urgency` for command `announce`: command announce missing required key "
     "urgency"},
    {"unknown urgency", R"({"text":"Saved","urgency":"loud"})", nullptr, Urgency::Polite,
     "invalid args `urgency` for command `announce`: expected \"polite\" or \"assertive\""},
    {"urgency of another case", R"({"text":"Saved","urgency":"Polite"})", nullptr, Urgency::Polite,
     "invalid args `urgency` for command `announce`: expected \"polite\" or \"assertive\""},
};

class AnnouncementArgs : public ::testing::TestWithParam<Row> {};

}  // namespace

TEST_P(AnnouncementArgs, ReadsOrRefuses) {
    const Row& row = GetParam();
    const QJsonObject args = QJsonDocument::fromJson(row.args).object();
    Result<Announcement> read = read_announcement(CallArgs("announce", args));
    if (row.error) {
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), row.error);
        return;
    }
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->text.toStdString(), row.text);
    EXPECT_EQ(read->urgency, row.urgency);
}

TEST(AnnouncementArgs, RefusesATextOverTheLimitAndTakesOneAtIt) {
    const QString at_limit(Announcement::kMaxLength, QLatin1Char('a'));
    auto args = [](const QString& text) {
        return CallArgs("announce", QJsonObject{{"text", text}, {"urgency", "polite"}});
    };
    EXPECT_TRUE(read_announcement(args(at_limit)));
    Result<Announcement> over = read_announcement(args(at_limit + QLatin1Char('a')));
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "invalid args `text` for command `announce`: more than 500 characters");
}

INSTANTIATE_TEST_SUITE_P(Table, AnnouncementArgs, ::testing::ValuesIn(kRows), [](const auto& info) {
    return velnor::test::case_name(info.index, info.param.what);
});

TEST(AnnouncementQueue, GivesAssertiveMessagesFirstAndEachUrgencyInOrder) {
    AnnouncementQueue queue;
    EXPECT_FALSE(queue.take());
    queue.add("Display name updated", Urgency::Polite);
    queue.add("Saved to /tmp/a.md", Urgency::Polite);
    queue.add("You are offline", Urgency::Assertive);
    queue.add("Not saved: the disk is full", Urgency::Assertive);
    std::vector<std::string> taken;
    while (std::optional<QString> next = queue.take()) taken.push_back(next->toStdString());
    EXPECT_EQ(taken, (std::vector<std::string>{"You are offline", "Not saved: the disk is full",
                                               "Display name updated", "Saved to /tmp/a.md"}));
}
