/*
 * Matches absolute paths against globs by splitting both at slashes and walking the pieces in
 * step. PathGlob handles whole components and "**", and match_component handles the wildcards
 * inside one component. Both try alternatives by recursion and succeed only when pattern and text
 * run out together.
 */
#include "path_glob.h"

namespace velnor::shell {
namespace {

// Matches a bracketed set at the start of `pattern` against `c`; gives the length of the
// set, or 0 when the bracket is not closed (then it is an ordinary character).
qsizetype match_set(QStringView pattern, QChar c, bool& matched) {
    qsizetype i = 1;
    const bool negated = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
    if (negated) ++i;
    bool hit = false;
    bool first = true;
    // A "]" directly after the opening, or after the negation sign, is a member of the set: "[]a]"
    // matches "]" or "a".
    while (i < pattern.size() && (first || pattern[i] != ']')) {
        first = false;
        const QChar low = pattern[i];
        // A "-" just before the closing bracket is an ordinary member, so "[a-]" matches "a" or
        // "-".
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            if (c >= low && c <= pattern[i + 2]) hit = true;
            i += 3;
        } else {
            if (c == low) hit = true;
            ++i;
        }
    }
    if (i >= pattern.size()) return 0;
    matched = hit != negated;
    // The length counts both brackets: "[a-c]" gives 5, where the rest of the pattern begins.
    return i + 1;
}

}  // namespace

bool has_glob_characters(const QString& component) {
    return component.contains('*') || component.contains('?') || component.contains('[');
}

bool match_component(QStringView pattern, QStringView text) {
    if (pattern.isEmpty()) return text.isEmpty();
    const QChar head = pattern[0];
    if (head == '*') {
        // The star tries to take 0, 1, 2 and more characters: for "*.md" against "a.md", taking
        // none fails and taking "a" fits.
        for (qsizetype skip = 0; skip <= text.size(); ++skip)
            if (match_component(pattern.mid(1), text.mid(skip))) return true;
        return false;
    }
    if (text.isEmpty()) return false;
    if (head == '?') return match_component(pattern.mid(1), text.mid(1));
    if (head == '[') {
        bool matched = false;
        if (const qsizetype length = match_set(pattern, text[0], matched); length > 0)
            return matched && match_component(pattern.mid(length), text.mid(1));
    }
    // An unclosed "[" also ends up here and is compared as itself.
    return head == text[0] && match_component(pattern.mid(1), text.mid(1));
}

PathGlob::PathGlob(const QString& literal_prefix, const QString& glob_rest) {
    for (const QString& part : literal_prefix.split('/', Qt::SkipEmptyParts))
        segments_.push_back({Segment::Kind::Literal, part});
    for (const QString& part : glob_rest.split('/', Qt::SkipEmptyParts)) {
        if (part == "**")
            segments_.push_back({Segment::Kind::AnyDepth, {}});
        else if (has_glob_characters(part))
            segments_.push_back({Segment::Kind::Glob, part});
        else
            segments_.push_back({Segment::Kind::Literal, part});
    }
}

bool PathGlob::matches(const QString& absolute_path) const {
    if (!absolute_path.startsWith('/')) return false;
    return match_from(0, absolute_path.split('/', Qt::SkipEmptyParts), 0);
}

bool PathGlob::match_from(size_t segment, const QStringList& parts, qsizetype part) const {
    // Leftover components mean no match, so "/a" does not match "/a/b".
    if (segment == segments_.size()) return part == parts.size();
    const Segment& s = segments_[segment];
    if (s.kind == Segment::Kind::AnyDepth) {
        const qsizetype least = segment + 1 == segments_.size() ? 1 : 0;
        for (qsizetype take = least; part + take <= parts.size(); ++take)
            if (match_from(segment + 1, parts, part + take)) return true;
        return false;
    }
    if (part == parts.size()) return false;
    const bool fits = s.kind == Segment::Kind::Literal ? s.text == parts[part]
                                                       : match_component(s.text, parts[part]);
    return fits && match_from(segment + 1, parts, part + 1);
}

}  // namespace velnor::shell
