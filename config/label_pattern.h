#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace velnor::config {

// Characters from `first` to `last`, both included; a single character has first == last.
struct CharRange {
    char32_t first = 0;
    char32_t last = 0;
};

struct LabelToken {
    enum class Kind {
        Char,                  // `ch` itself
        AnyChar,               // "?"
        AnySequence,           // "*"
        AnyRecursiveSequence,  // "**" as a whole path component
        AnyWithin,             // "[...]": one character of `set`
        AnyExcept,             // "[!...]": one character outside `set`
    };
    Kind kind = Kind::Char;
    char32_t ch = 0;
    std::vector<CharRange> set;
};

// A compiled window-label glob. Compiled once when the capability table is built, so a
// check only walks the tokens (or compares the text when it holds no wildcard).
struct LabelPattern {
    std::string text;
    std::vector<LabelToken> tokens;
    bool has_recursive_wildcard = false;
    bool has_wildcard = false;
};

// Reads `text` as a glob: "?" any one character, "*" any run, "**" a recursive run that
// must stand as a whole path component ("/" or "\" around it), "[set]" and "[!set]" with
// ranges such as "a-z" (a set may begin with "]"); anything else stands for itself. Fails,
// with what went wrong and the character position (from 0), on three or more "*" in a
// row, on "**" inside a component, and on a set without its closing "]".
Result<LabelPattern> compile_label_pattern(std::string_view text);

// Whether the whole label fits, case-sensitively; "/" and a leading "." are ordinary.
[[nodiscard]] bool match_label_pattern(const LabelPattern& pattern, std::string_view label);

}  // namespace velnor::config
