#include "label_pattern.h"

#include <gtest/gtest.h>

#include <string>

#include "case_name.h"

using velnor::config::compile_label_pattern;
using velnor::config::LabelPattern;
using velnor::config::LabelToken;
using velnor::config::match_label_pattern;
using velnor::test::case_name;

namespace {

LabelPattern compiled(std::string_view text) {
    auto pattern = compile_label_pattern(text);
    EXPECT_TRUE(pattern.ok()) << text << ": " << (pattern.ok() ? "" : pattern.error());
    return pattern.ok() ? std::move(pattern).value() : LabelPattern{};
}

struct MatchCase {
    const char* pattern;
    const char* label;
    bool fits;
};

class LabelPatternMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(LabelPatternMatch, FitsTheWholeLabelCaseSensitively) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(match_label_pattern(compiled(c.pattern), c.label), c.fits)
        << "pattern \"" << c.pattern << "\", label \"" << c.label << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelPatternMatch,
    testing::Values(
        // Literal labels fit exactly themselves: whole, with their case.
        MatchCase{"main", "main", true}, MatchCase{"main", "Main", false},
        MatchCase{"main", "MAIN", false}, MatchCase{"main", "main ", false},
        MatchCase{"main", "mai", false}, MatchCase{"main", "", false},
        MatchCase{"main", "xmain", false}, MatchCase{"quick-note", "quick-note", true},
        MatchCase{"quick-note", "quick_note", false}, MatchCase{"", "", true},
        MatchCase{"", "a", false},
        // "?" is one character, counted in characters rather than bytes.
        MatchCase{"ma?n", "main", true}, MatchCase{"ma?n", "man", false},
        MatchCase{"ma?n", "maiin", false}, MatchCase{"caf?", "caf\xC3\xA9", true},
        MatchCase{"???", "\xC3\xA9t\xC3\xA9", true},
        // "*" is any run, "/" and a leading "." included.
        MatchCase{"*", "", true}, MatchCase{"*", "any/label.x", true},
        MatchCase{"quick-*", "quick-note", true}, MatchCase{"quick-*", "quick", false},
        MatchCase{"*-note", "quick-note", true}, MatchCase{"*", ".hidden", true},
        MatchCase{"a*b*c", "aXbYc", true}, MatchCase{"a*b*c", "aXbY", false},
        MatchCase{"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        // "**" ends only at a separator, or takes the rest.
        MatchCase{"**", "a/b/c", true}, MatchCase{"**", "", true}, MatchCase{"**/x", "x", true},
        MatchCase{"**/x", "a/b/x", true}, MatchCase{"**/x", "ax", false},
        MatchCase{"a/**", "a/", true}, MatchCase{"a/**", "a/b/c", true},
        MatchCase{"a/**", "a", false}, MatchCase{"a/**/b", "a/b", true},
        MatchCase{"a/**/b", "a/x/y/b", true}, MatchCase{"a/**/b", "a/xb", false},
        MatchCase{"a\\**\\b", "a\\x\\b", true}, MatchCase{"a/**/**/b", "a/b", true},
        // Sets, ranges and their complements; "-" stands for itself outside a range.
        MatchCase{"[mq]*", "main", true}, MatchCase{"[mq]*", "quick-note", true},
        MatchCase{"[mq]*", "other", false}, MatchCase{"[a-c]x", "bx", true},
        MatchCase{"[a-c]x", "dx", false}, MatchCase{"[!a-c]x", "dx", true},
        MatchCase{"[!a-c]x", "bx", false}, MatchCase{"[]]", "]", true},
        MatchCase{"[]a]", "a", true}, MatchCase{"[!]]", "a", true}, MatchCase{"[!]]", "]", false},
        MatchCase{"[a-]", "-", true}, MatchCase{"[a-]", "b", false}, MatchCase{"[z-a]", "m", false},
        MatchCase{"[A-Z]ain", "main", false}, MatchCase{"[!x]", "", false},
        MatchCase{"[?*]", "*", true}, MatchCase{"[?*]", "a", false}),
    [](const auto& info) {
        return case_name(info.index, std::string(info.param.pattern) + "_" + info.param.label);
    });

TEST(LabelPattern, RecordsWhetherItHoldsWildcards) {
    struct Case {
        const char* pattern;
        bool wildcard;
        bool recursive;
    };
    for (const Case& c :
         {Case{"main", false, false}, Case{"quick-note", false, false}, Case{"m?in", true, false},
          Case{"m*", true, false}, Case{"[ab]", true, false}, Case{"**", true, true},
          Case{"a/**/b", true, true}}) {
        SCOPED_TRACE(c.pattern);
        const LabelPattern p = compiled(c.pattern);
        EXPECT_EQ(p.text, c.pattern);
        EXPECT_EQ(p.has_wildcard, c.wildcard);
        EXPECT_EQ(p.has_recursive_wildcard, c.recursive);
    }
}

TEST(LabelPattern, LiteralLabelsCompileToTheirCharactersAlone) {
    for (const char* label : {"main", "quick-note"}) {
        SCOPED_TRACE(label);
        const LabelPattern p = compiled(label);
        ASSERT_EQ(p.tokens.size(), std::string_view(label).size());
        for (size_t i = 0; i < p.tokens.size(); ++i) {
            EXPECT_EQ(p.tokens[i].kind, LabelToken::Kind::Char);
            EXPECT_EQ(p.tokens[i].ch, static_cast<char32_t>(label[i]));
        }
    }
    // Consecutive recursive components are one run.
    EXPECT_EQ(compiled("**/**/x").tokens.size(), 2u);
}

constexpr std::string_view kStars = "wildcards are either `*` or `**`, never more";
constexpr std::string_view kRecursive = "`**` must form a whole path component";
constexpr std::string_view kSet = "character set without its closing `]`";

struct ErrorCase {
    std::string pattern;
    std::string_view message;
    int position;  // in characters
};

class LabelPatternError : public testing::TestWithParam<ErrorCase> {};

TEST_P(LabelPatternError, NamesWhatWentWrongAndWhere) {
    const ErrorCase& c = GetParam();
    auto pattern = compile_label_pattern(c.pattern);
    ASSERT_FALSE(pattern.ok()) << c.pattern;
    EXPECT_EQ(pattern.error(),
              std::string(c.message) + " (at character " + std::to_string(c.position) + ")")
        << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelPatternError,
    testing::Values(ErrorCase{"***", kStars, 2}, ErrorCase{"a/****", kStars, 4},
                    ErrorCase{"a**", kRecursive, 1}, ErrorCase{"**a", kRecursive, 2},
                    ErrorCase{"a/**b", kRecursive, 4}, ErrorCase{"main**/", kRecursive, 4},
                    ErrorCase{"\xC3\xA9**", kRecursive, 1}, ErrorCase{"[", kSet, 0},
                    ErrorCase{"[]", kSet, 0}, ErrorCase{"[!]", kSet, 0},
                    ErrorCase{"ma[in", kSet, 2}, ErrorCase{"x[!", kSet, 1},
                    ErrorCase{"[a]b[", kSet, 4}),
    [](const auto& info) { return case_name(info.index, info.param.pattern); });

}  // namespace
