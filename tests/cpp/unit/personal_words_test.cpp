#include "spelling/personal_words.h"

#include <gtest/gtest.h>

#include "case_name.h"

using velnor::shell::is_personal_word;
using velnor::shell::with_personal_word;

namespace {

struct ListCase {
    const char* name;
    QByteArray current;
    QString word;
    QByteArray expected;
};

class PersonalWordList : public ::testing::TestWithParam<ListCase> {};

TEST_P(PersonalWordList, HoldsEachWordOnceWithoutTheEnginesChecksum) {
    EXPECT_EQ(with_personal_word(GetParam().current, GetParam().word), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PersonalWordList,
    ::testing::Values(ListCase{"a new list", "", "Teh", "Teh\n"},
                      ListCase{"a word added at the end", "brwon\n", "Teh", "brwon\nTeh\n"},
                      ListCase{"a word already there", "Teh\nbrwon\n", "Teh", "Teh\nbrwon\n"},
                      ListCase{"the engine's checksum line goes",
                               "brwon\nchecksum_v1 = 0123456789abcdef0123456789abcdef\n", "Teh",
                               "brwon\nTeh\n"},
                      ListCase{"blank lines and a list without a line end", "\nbrwon\n\nfoo", "Teh",
                               "brwon\nfoo\nTeh\n"},
                      ListCase{"a word of another script", "", QStringLiteral("Straße"),
                               QStringLiteral("Straße\n").toUtf8()}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.name); });

TEST(PersonalWord, IsWhatTheEngineKeeps) {
    EXPECT_TRUE(is_personal_word("Teh"));
    EXPECT_TRUE(is_personal_word(QString(99, 'a')));
    EXPECT_FALSE(is_personal_word(QString(100, 'a')));
    EXPECT_FALSE(is_personal_word(""));
    EXPECT_FALSE(is_personal_word("two words"));
    EXPECT_FALSE(is_personal_word("line\nend"));
}

}  // namespace
