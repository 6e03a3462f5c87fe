#include "call_args.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <string>

using velnor::Result;
using velnor::shell::CallArgs;

namespace {

// What one read gave: the value as JSON text ("-" for nothing), or the error text.
struct Outcome {
    std::string value;
    std::string error;
};

template <typename T>
QJsonValue as_json(const T& value) {
    return QJsonValue(value);
}
QJsonValue as_json(const QString& value) { return QJsonValue(value); }

template <typename T>
Outcome outcome_of(const Result<T>& read) {
    if (!read) return {"", read.error()};
    return {QJsonDocument(QJsonArray{as_json(read.value())})
                .toJson(QJsonDocument::Compact)
                .toStdString(),
            ""};
}

template <typename T>
Outcome outcome_of(const Result<std::optional<T>>& read) {
    if (!read) return {"", read.error()};
    if (!read.value()) return {"-", ""};
    return {QJsonDocument(QJsonArray{as_json(**read)}).toJson(QJsonDocument::Compact).toStdString(),
            ""};
}

struct ReadCase {
    const char* name;
    QJsonValue args;
    std::function<Outcome(const CallArgs&)> read;
    Outcome expected;
};

const std::string kPrefix = "invalid args `enabled` for command `set_start_minimized`: ";

auto flag = [](const CallArgs& a) { return outcome_of(a.flag("enabled")); };
auto text = [](const CallArgs& a) { return outcome_of(a.text("enabled")); };
auto integer = [](const CallArgs& a) { return outcome_of(a.integer("enabled")); };
auto optional_flag = [](const CallArgs& a) { return outcome_of(a.optional_flag("enabled")); };
auto optional_integer = [](const CallArgs& a) { return outcome_of(a.optional_integer("enabled")); };
auto optional_text = [](const CallArgs& a) { return outcome_of(a.optional_text("enabled")); };
auto optional_list = [](const CallArgs& a) {
    auto list = a.optional_list("enabled");
    if (!list) return Outcome{"", list.error()};
    return Outcome{*list ? std::to_string((*list)->size()) + " entries" : "-", ""};
};
auto optional_texts = [](const CallArgs& a) {
    auto texts = a.optional_texts("enabled");
    if (!texts) return Outcome{"", texts.error()};
    return Outcome{*texts ? (*texts)->join(",").toStdString() : "-", ""};
};

class CallArgsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CallArgsRead, GivesTheValueOrTheOneWording) {
    const ReadCase& c = GetParam();
    const Outcome got = c.read(CallArgs("set_start_minimized", c.args));
    EXPECT_EQ(got.error, c.expected.error);
    EXPECT_EQ(got.value, c.expected.value);
}

const std::string kMissing = kPrefix + "command set_start_minimized missing required key enabled";

INSTANTIATE_TEST_SUITE_P(
    Table, CallArgsRead,
    ::testing::Values(
        ReadCase{"FlagPresent", QJsonObject{{"enabled", true}}, flag, {"[true]", ""}},
        ReadCase{"FlagMissing", QJsonObject{}, flag, {"", kMissing}},
        ReadCase{"ArgumentsThatAreNoObjectReadAsEmpty", QJsonArray{true}, flag, {"", kMissing}},
        ReadCase{"FlagGivenAsText",
                 QJsonObject{{"enabled", "true"}},
                 flag,
                 {"", kPrefix + "invalid type: string \"true\", expected a boolean"}},
        ReadCase{"FlagGivenAsInteger",
                 QJsonObject{{"enabled", 1}},
                 flag,
                 {"", kPrefix + "invalid type: integer `1`, expected a boolean"}},
        ReadCase{"FlagGivenAsFraction",
                 QJsonObject{{"enabled", 0.5}},
                 flag,
                 {"", kPrefix + "invalid type: floating point `0.5`, expected a boolean"}},
        ReadCase{"RequiredFlagGivenAsNull",
                 QJsonObject{{"enabled", QJsonValue::Null}},
                 flag,
                 {"", kPrefix + "invalid type: null, expected a boolean"}},
        ReadCase{"TextGivenAsList",
                 QJsonObject{{"enabled", QJsonArray{"a"}}},
                 text,
                 {"", kPrefix + "invalid type: sequence, expected a string"}},
        ReadCase{"TextGivenAsMap",
                 QJsonObject{{"enabled", QJsonObject{}}},
                 text,
                 {"", kPrefix + "invalid type: map, expected a string"}},
        ReadCase{"TextGivenAsFlag",
                 QJsonObject{{"enabled", false}},
                 text,
                 {"", kPrefix + "invalid type: boolean `false`, expected a string"}},
        ReadCase{"TextMissing", QJsonObject{{"Enabled", "x"}}, text, {"", kMissing}},
        ReadCase{"EmptyTextIsText", QJsonObject{{"enabled", ""}}, text, {"[\"\"]", ""}},
        ReadCase{"ExtraKeysAreIgnored",
                 QJsonObject{{"enabled", "yes"}, {"extra", 1}, {"other", QJsonObject{}}},
                 text,
                 {"[\"yes\"]", ""}},
        ReadCase{"OptionalAbsent", QJsonObject{}, optional_flag, {"-", ""}},
        ReadCase{
            "OptionalNull", QJsonObject{{"enabled", QJsonValue::Null}}, optional_text, {"-", ""}},
        ReadCase{"OptionalOfTheWrongType",
                 QJsonObject{{"enabled", "no"}},
                 optional_flag,
                 {"", kPrefix + "invalid type: string \"no\", expected a boolean"}},
        ReadCase{"OptionalListGivenAsText",
                 QJsonObject{{"enabled", "json"}},
                 optional_list,
                 {"", kPrefix + "invalid type: string \"json\", expected a sequence"}},
        ReadCase{"OptionalList",
                 QJsonObject{{"enabled", QJsonArray{1, 2}}},
                 optional_list,
                 {"2 entries", ""}},
        ReadCase{"Integer", QJsonObject{{"enabled", -7}}, integer, {"[-7]", ""}},
        ReadCase{
            "IntegerWrittenWithAFraction", QJsonObject{{"enabled", 3.0}}, integer, {"[3]", ""}},
        ReadCase{"IntegerMissing", QJsonObject{}, integer, {"", kMissing}},
        ReadCase{"IntegerGivenAsText",
                 QJsonObject{{"enabled", "1"}},
                 integer,
                 {"", kPrefix + "invalid type: string \"1\", expected an integer"}},
        ReadCase{"IntegerGivenAsFraction",
                 QJsonObject{{"enabled", 1.5}},
                 integer,
                 {"", kPrefix + "invalid type: floating point `1.5`, expected an integer"}},
        ReadCase{"IntegerGivenAsFlag",
                 QJsonObject{{"enabled", true}},
                 integer,
                 {"", kPrefix + "invalid type: boolean `true`, expected an integer"}},
        ReadCase{"RequiredIntegerGivenAsNull",
                 QJsonObject{{"enabled", QJsonValue::Null}},
                 integer,
                 {"", kPrefix + "invalid type: null, expected an integer"}},
        ReadCase{"IntegerBeyondAnInt",
                 QJsonObject{{"enabled", 4294967297.0}},
                 integer,
                 {"", kPrefix + "invalid value: integer `4294967297`, expected an integer from "
                                "-2147483648 to 2147483647"}},
        ReadCase{
            "LeastInt", QJsonObject{{"enabled", -2147483648.0}}, integer, {"[-2147483648]", ""}},
        ReadCase{"OptionalIntegerAbsent", QJsonObject{}, optional_integer, {"-", ""}},
        ReadCase{"OptionalIntegerNull",
                 QJsonObject{{"enabled", QJsonValue::Null}},
                 optional_integer,
                 {"-", ""}},
        ReadCase{"OptionalIntegerGivenAsText",
                 QJsonObject{{"enabled", "0"}},
                 optional_integer,
                 {"", kPrefix + "invalid type: string \"0\", expected an integer"}},
        ReadCase{"OptionalTexts",
                 QJsonObject{{"enabled", QJsonArray{"json", ""}}},
                 optional_texts,
                 {"json,", ""}},
        ReadCase{"OptionalTextsWithANumber",
                 QJsonObject{{"enabled", QJsonArray{"json", 5}}},
                 optional_texts,
                 {"", kPrefix + "invalid type: integer `5`, expected a string"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CallArgsMembers, AnObjectsMembersAreReadByTheSameRules) {
    const CallArgs args("save", QJsonObject{{"options", QJsonObject{{"title", 3}}}});
    auto options = args.optional_members_of("options");
    ASSERT_TRUE(options.ok());
    EXPECT_EQ(options->optional_text("title").error(),
              "invalid args `title` for command `save`: invalid type: integer `3`, expected a "
              "string");
    // Named after the object as a whole where a command reports its members so.
    EXPECT_EQ(args.members_of("options", "options").optional_text("title").error(),
              "invalid args `options` for command `save`: invalid type: integer `3`, expected a "
              "string");
}

TEST(CallArgsMembers, AbsentOrNullMembersReadAsEmptyAndOthersAreRefused) {
    for (const QJsonValue& options : {QJsonValue(), QJsonValue(QJsonValue::Null)}) {
        const CallArgs args("open", QJsonObject{{"options", options}});
        auto members = args.optional_members_of("options");
        ASSERT_TRUE(members.ok());
        EXPECT_EQ(members->optional_flag("multiple").value(), std::nullopt);
    }
    const CallArgs args("open", QJsonObject{{"options", "all"}});
    EXPECT_EQ(args.optional_members_of("options").error(),
              "invalid args `options` for command `open`: invalid type: string \"all\", expected "
              "a map");
    // Read leniently, a value that is no object has no members.
    EXPECT_TRUE(args.members_of("options").value("baseDir").isUndefined());
}

TEST(CallArgsMembers, AListsMapsAreReadByTheSameRulesUnderTheListsName) {
    const CallArgs args("open", QJsonObject{{"filters", QJsonArray{QJsonObject{{"name", "JSON"}},
                                                                   QJsonObject{{"name", 5}}}}});
    auto entries = args.optional_maps("filters");
    ASSERT_TRUE(entries.ok());
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ(entries->front().optional_text("name").value(), "JSON");
    EXPECT_EQ(entries->back().optional_text("name").error(),
              "invalid args `filters` for command `open`: invalid type: integer `5`, expected a "
              "string");

    for (const QJsonValue& none : {QJsonValue(), QJsonValue(QJsonValue::Null)}) {
        auto absent = CallArgs("open", QJsonObject{{"filters", none}}).optional_maps("filters");
        ASSERT_TRUE(absent.ok());
        EXPECT_TRUE(absent->empty());
    }
    EXPECT_EQ(CallArgs("open", QJsonObject{{"filters", QJsonArray{"json"}}})
                  .optional_maps("filters")
                  .error(),
              "invalid args `filters` for command `open`: invalid type: string \"json\", expected "
              "a map");
}

TEST(CallArgsTexts, TheCommandsOwnProblemsUseTheSameFrame) {
    const CallArgs args("open", QJsonObject{});
    EXPECT_EQ(args.invalid("with", "opening with a chosen program is not supported").message,
              "invalid args `with` for command `open`: opening with a chosen program is not "
              "supported");
    EXPECT_EQ(args.missing("path").message,
              "invalid args `path` for command `open`: command open missing required key path");
}

}  // namespace
