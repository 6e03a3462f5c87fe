/*
 * Turns a glob written as text into a flat list of tokens and fits whole labels against that list.
 * Compilation first decodes UTF-8 into code points, so tokens, sets and error positions count
 * characters and not bytes. Matching decodes the label with the same routine, then walks tokens
 * and label side by side, calling itself for whatever follows a `*` or `**`. A pattern without
 * wildcards skips all that and compares the stored text byte for byte. No state is kept between
 * calls, so one compiled pattern can be matched repeatedly.
 */
#include "label_pattern.h"

#include <span>

namespace velnor::config {
namespace {

using Kind = LabelToken::Kind;

constexpr std::string_view kTooManyWildcards = "wildcards are either `*` or `**`, never more";
constexpr std::string_view kRecursiveNotComponent = "`**` must form a whole path component";
constexpr std::string_view kUnclosedSet = "character set without its closing `]`";

// Bytes that are not well-formed UTF-8 become values above the Unicode range, one per
// byte, so they still count as one character and never equal a real one.
constexpr char32_t kStrayByteBase = 0x110000;

// Decodes by the lead byte: C3 A9 gives 3 << 6 | 0x29 = 0xE9. A failed sequence uses up only its
// first byte, so the following bytes get their own try: the overlong C0 AF becomes the two stray
// values 0x1100C0 and 0x1100AF, not a "/".
std::vector<char32_t> decode_utf8(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80             ? 1
                              : (lead & 0xE0) == 0xC0 ? 2
                              : (lead & 0xF0) == 0xE0 ? 3
                              : (lead & 0xF8) == 0xF0 ? 4
                                                      : 0;
        constexpr char32_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Length 0 marks a byte that cannot start a character. The bounds test keeps the loop
        // below from reading past a sequence cut off by the end of the text.
        bool valid = length != 0 && i + length <= text.size();
        char32_t code = valid ? lead & kLeadMask[length] : 0;
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms and surrogates would let two byte strings read as one label.
        valid = valid && code >= kSmallest[length] && code <= 0x10FFFF &&
                (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
            out.push_back(kStrayByteBase + lead);
            ++i;
            continue;
        }
        out.push_back(code);
        i += length;
    }
    return out;
}

bool is_separator(char32_t c) { return c == U'/' || c == U'\\'; }

// A "-" makes a range only with a character on both sides, so "a-" and "-a" hold a plain "-". A
// reversed range such as "z-a" is kept, but in_set finds nothing in it.
std::vector<CharRange> parse_set(std::span<const char32_t> body) {
    std::vector<CharRange> set;
    size_t i = 0;
    while (i < body.size()) {
        if (i + 2 < body.size() && body[i + 1] == U'-') {
            set.push_back({body[i], body[i + 2]});
            i += 3;
        } else {
            set.push_back({body[i], body[i]});
            ++i;
        }
    }
    return set;
}

bool in_set(const std::vector<CharRange>& set, char32_t c) {
    for (const CharRange& range : set)
        if (range.first <= c && c <= range.last) return true;
    return false;
}

Error compile_error(std::string_view message, size_t position) {
    return Error{std::string(message) + " (at character " + std::to_string(position) + ")"};
}

enum class Outcome {
    Match,
    NoMatchHere,  // a later starting point of an enclosing wildcard may still match
    NoMatchAtAll  // the label ran out first: no enclosing wildcard can help
};

// Three results instead of two keep backtracking short. For "*a*b" on "aaaa" the inner `*` reaches
// the end without a "b" and gives NoMatchAtAll, which the outer `*` passes straight up without
// trying its other starting points.
Outcome match_from(std::span<const LabelToken> tokens, std::span<const char32_t> label) {
    size_t at = 0;
    for (size_t ti = 0; ti < tokens.size(); ++ti) {
        const LabelToken& token = tokens[ti];
        if (token.kind == Kind::AnySequence || token.kind == Kind::AnyRecursiveSequence) {
            const auto rest = tokens.subspan(ti + 1);
            // Tries the empty run first and longer ones after it; any result but NoMatchHere is
            // final.
            if (Outcome o = match_from(rest, label.subspan(at)); o != Outcome::NoMatchHere)
                return o;
            while (at < label.size()) {
                const char32_t c = label[at++];
                // A recursive run ends only at a separator: "**/x" never fits "ax".
                if (token.kind == Kind::AnyRecursiveSequence && !is_separator(c)) continue;
                if (Outcome o = match_from(rest, label.subspan(at)); o != Outcome::NoMatchHere)
                    return o;
            }
            // The run took the whole label; what follows it must fit nothing.
            continue;
        }
        // This token needs a character and none is left. A longer run in front would leave even
        // fewer, so the whole search ends.
        if (at == label.size()) return Outcome::NoMatchAtAll;
        const char32_t c = label[at++];
        bool fits = false;
        switch (token.kind) {
            case Kind::Char:
                fits = c == token.ch;
                break;
            case Kind::AnyChar:
                fits = true;
                break;
            case Kind::AnyWithin:
                fits = in_set(token.set, c);
                break;
            case Kind::AnyExcept:
                fits = !in_set(token.set, c);
                break;
            case Kind::AnySequence:
            case Kind::AnyRecursiveSequence:
                break;
        }
        if (!fits) return Outcome::NoMatchHere;
    }
    // Leftover characters mean this start was too early: on "abb" the `*` of "*b" first tries the
    // "b" in the middle, then takes it into its run and fits the last one.
    return at == label.size() ? Outcome::Match : Outcome::NoMatchHere;
}

}  // namespace

Result<LabelPattern> compile_label_pattern(std::string_view text) {
    const std::vector<char32_t> chars = decode_utf8(text);
    LabelPattern pattern;
    pattern.text = std::string(text);
    auto& tokens = pattern.tokens;

    size_t i = 0;
    while (i < chars.size()) {
        const char32_t c = chars[i];
        if (c == U'?') {
            tokens.push_back({Kind::AnyChar, 0, {}});
            pattern.has_wildcard = true;
            ++i;
        } else if (c == U'*') {
            const size_t start = i;
            while (i < chars.size() && chars[i] == U'*') ++i;
            const size_t run = i - start;
            pattern.has_wildcard = true;
            if (run > 2) return compile_error(kTooManyWildcards, start + 2);
            if (run == 1) {
                tokens.push_back({Kind::AnySequence, 0, {}});
                continue;
            }
            if (start > 0 && !is_separator(chars[start - 1]))
                return compile_error(kRecursiveNotComponent, start);
            if (i < chars.size()) {
                if (!is_separator(chars[i])) return compile_error(kRecursiveNotComponent, i);
                ++i;  // "**/" as a whole also fits the empty run, as in "a/**/b" for "a/b"
            }
            pattern.has_recursive_wildcard = true;
            if (tokens.empty() || tokens.back().kind != Kind::AnyRecursiveSequence)
                tokens.push_back({Kind::AnyRecursiveSequence, 0, {}});
        } else if (c == U'[') {
            const bool negated = i + 1 < chars.size() && chars[i + 1] == U'!';
            // For "[!]]" `first` is 2 and `close` is 3, giving all characters but "]". For "[!]"
            // the search starts at 3, past the end, so the set counts as unclosed.
            const size_t first = i + (negated ? 2 : 1);
            // The set's first character is taken as it is, so "[]]" is a set of "]".
            size_t close = first + 1;
            while (close < chars.size() && chars[close] != U']') ++close;
            if (first >= chars.size() || close >= chars.size())
                return compile_error(kUnclosedSet, i);
            tokens.push_back({negated ? Kind::AnyExcept : Kind::AnyWithin, 0,
                              parse_set(std::span(chars).subspan(first, close - first))});
            pattern.has_wildcard = true;
            i = close + 1;
        } else {
            tokens.push_back({Kind::Char, c, {}});
            ++i;
        }
    }
    return pattern;
}

bool match_label_pattern(const LabelPattern& pattern, std::string_view label) {
    // Comparing bytes agrees with comparing tokens, because decode_utf8 never turns two different
    // byte strings into the same characters.
    if (!pattern.has_wildcard) return pattern.text == label;
    const std::vector<char32_t> chars = decode_utf8(label);
    return match_from(pattern.tokens, chars) == Outcome::Match;
}

}  // namespace velnor::config
