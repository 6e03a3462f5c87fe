/*
 * Checks the journal of unsent changes as plain functions on values, with no file opened. The
 * arguments of a write call are read into a change, the change is applied to the entries held so
 * far, and the entries are turned into bytes and read back. Bytes that cannot be understood give
 * an empty journal, while a malformed call is refused with an error.
 */
#include "services/journal/unsent_journal.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "case_name.h"

using velnor::shell::apply_journal_change;
using velnor::shell::CallArgs;
using velnor::shell::journal_bytes;
using velnor::shell::JournalChange;
using velnor::shell::JournalEntries;
using velnor::shell::parse_journal;
using velnor::shell::read_journal_change;

namespace {

const QString kQueue = "velnor_offline_mutations";
const QString kCopyA = "velnor_cached_note_a";
const QString kCopyB = "velnor_cached_note_b";

struct ChangeCase {
    const char* name;
    JournalEntries before;
    // Two parts in this order: the texts to put, then the keys to keep.
    JournalChange change;
    JournalEntries after;
};

class JournalChangeTable : public ::testing::TestWithParam<ChangeCase> {};

// The result is the old entries whose keys are in the keep set, overlaid with the put texts.
// Dropping an entry therefore needs no command of its own: leaving its key out of the keep set is
// enough.
TEST_P(JournalChangeTable, GivesTheJournalAfterTheWrite) {
    EXPECT_EQ(apply_journal_change(GetParam().before, GetParam().change), GetParam().after);
}

// In the removal case the keep set lacks kCopyA, so "A" goes, kCopyB stays untouched, and the
// queue changes from "[a,b]" to "[b]" through put. Put wins over keep, so a new text survives even
// with an empty keep set.
INSTANTIATE_TEST_SUITE_P(
    Journal, JournalChangeTable,
    ::testing::Values(ChangeCase{"written into an empty journal",
                                 {},
                                 {{{kQueue, "[a]"}, {kCopyA, "A"}}, {kQueue, kCopyA}},
                                 {{kQueue, "[a]"}, {kCopyA, "A"}}},
                      ChangeCase{"written over an older text, the others kept",
                                 {{kQueue, "[a,b]"}, {kCopyA, "A"}, {kCopyB, "B"}},
                                 {{{kCopyA, "A2"}}, {kQueue, kCopyA, kCopyB}},
                                 {{kQueue, "[a,b]"}, {kCopyA, "A2"}, {kCopyB, "B"}}},
                      ChangeCase{"removed once the service has it",
                                 {{kQueue, "[a,b]"}, {kCopyA, "A"}, {kCopyB, "B"}},
                                 {{{kQueue, "[b]"}}, {kQueue, kCopyB}},
                                 {{kQueue, "[b]"}, {kCopyB, "B"}}},
                      ChangeCase{"a put key stays though keep does not name it",
                                 {},
                                 {{{kCopyA, "A"}}, {}},
                                 {{kCopyA, "A"}}},
                      ChangeCase{"nothing kept: empty", {{kQueue, "[]"}}, {{}, {}}, {}}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.name); });

// The texts hold quotes, a line break and a character outside ASCII, which would come back changed
// if escaping or encoding differed between writing and reading.
TEST(Journal, ItsFileReadsBackAsItWasWritten) {
    const JournalEntries entries{{kQueue, "[{\"noteId\":\"a\"}]"}, {kCopyA, "€ \"quoted\"\n"}};
    EXPECT_EQ(parse_journal(journal_bytes(entries)), entries);
    EXPECT_EQ(parse_journal(journal_bytes({})), JournalEntries{});
}

struct DamagedCase {
    const char* name;
    QByteArray bytes;
};

class DamagedJournalFile : public ::testing::TestWithParam<DamagedCase> {};

// The parser returns entries without an error, so its caller sees a damaged file just as it sees
// an empty one.
TEST_P(DamagedJournalFile, HoldsNothing) { EXPECT_TRUE(parse_journal(GetParam().bytes).empty()); }

// Valid JSON is not enough: the root must be an object and its values texts. The binary case
// passes its length because the leading zero byte would otherwise end the string at once.
INSTANTIATE_TEST_SUITE_P(Journal, DamagedJournalFile,
                         ::testing::Values(DamagedCase{"empty", ""},
                                           DamagedCase{"cut short", "{\"a\":\"b"},
                                           DamagedCase{"a list", "[\"a\"]"},
                                           DamagedCase{"a text that is no text", "{\"a\":1}"},
                                           DamagedCase{"binary", QByteArray("\x00\xff\xfe", 3)}),
                         [](const auto& info) {
                             return velnor::test::case_name(info.index, info.param.name);
                         });

TEST(Journal, AWriteCallCarriesTextsAndTheKeysToKeep) {
    const QJsonObject args{{"put", QJsonObject{{kCopyA, "A"}}},
                           {"keep", QJsonArray{kQueue, kCopyA}}};
    auto change = read_journal_change(CallArgs("write", args));
    ASSERT_TRUE(change.ok()) << change.error();
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(change->put, (JournalEntries{{kCopyA, "A"}}));
    // The array becomes a set, so neither the order of the keys nor a repeated key matters.
    EXPECT_EQ(change->keep, (std::set<QString>{kQueue, kCopyA}));
}

// Each call carries just one argument, of the wrong type, so the name found in the message can be
// tied to that argument. The rest of the wording is left open.
TEST(Journal, AWriteCallWithOtherThanTextsIsRefusedWithItsKey) {
    auto number =
        read_journal_change(CallArgs("write", QJsonObject{{"put", QJsonObject{{"a", 1}}}}));
    ASSERT_FALSE(number.ok());
    EXPECT_NE(number.error().find("`put`"), std::string::npos) << number.error();
    auto keep = read_journal_change(CallArgs("write", QJsonObject{{"keep", QJsonArray{1}}}));
    ASSERT_FALSE(keep.ok());
    EXPECT_NE(keep.error().find("`keep`"), std::string::npos) << keep.error();
}

}  // namespace
