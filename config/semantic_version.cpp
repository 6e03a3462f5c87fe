#include "semantic_version.h"

#include <charconv>
#include <vector>

namespace velnor::config {
namespace {

bool is_numeric(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool is_identifier(std::string_view s) {
    return !s.empty() &&
           s.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-") ==
               std::string_view::npos;
}

Result<uint64_t> parse_number(std::string_view s, std::string_view what) {
    if (!is_numeric(s))
        return Error{"invalid " + std::string(what) + " number: \"" + std::string(s) + "\""};
    if (s.size() > 1 && s[0] == '0')
        return Error{"leading zero in " + std::string(what) + " number: \"" + std::string(s) +
                     "\""};
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size())
        return Error{std::string(what) + " number out of range: \"" + std::string(s) + "\""};
    return value;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == sep) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

Result<void> check_dotted(std::string_view s, std::string_view what, bool numeric_no_zero) {
    for (auto part : split(s, '.')) {
        if (!is_identifier(part))
            return Error{"invalid " + std::string(what) + ": \"" + std::string(s) + "\""};
        if (numeric_no_zero && is_numeric(part) && part.size() > 1 && part[0] == '0')
            return Error{"leading zero in " + std::string(what) + ": \"" + std::string(s) + "\""};
    }
    return {};
}

// Pre-release precedence: identifiers left to right, numbers below words.
std::strong_ordering compare_pre_release(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty())
        return b.size() == a.size() ? std::strong_ordering::equal
               : a.empty()          ? std::strong_ordering::greater
                                    : std::strong_ordering::less;
    auto pa = split(a, '.');
    auto pb = split(b, '.');
    for (size_t i = 0; i < pa.size() && i < pb.size(); ++i) {
        const bool na = is_numeric(pa[i]);
        const bool nb = is_numeric(pb[i]);
        if (na && nb) {
            if (pa[i].size() != pb[i].size()) return pa[i].size() <=> pb[i].size();
            if (auto c = pa[i].compare(pb[i]); c != 0) return c <=> 0;
        } else if (na != nb) {
            return na ? std::strong_ordering::less : std::strong_ordering::greater;
        } else if (auto c = pa[i].compare(pb[i]); c != 0) {
            return c <=> 0;
        }
    }
    return pa.size() <=> pb.size();
}

}  // namespace

std::string SemanticVersion::to_string() const {
    std::string s =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty()) s += "-" + pre_release;
    if (!build_metadata.empty()) s += "+" + build_metadata;
    return s;
}

bool operator==(const SemanticVersion& a, const SemanticVersion& b) {
    return (a <=> b) == std::strong_ordering::equal;
}

std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
    if (auto c = a.major <=> b.major; c != 0) return c;
    if (auto c = a.minor <=> b.minor; c != 0) return c;
    if (auto c = a.patch <=> b.patch; c != 0) return c;
    return compare_pre_release(a.pre_release, b.pre_release);
}

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
    SemanticVersion v;
    std::string_view core = text;
    if (auto plus = core.find('+'); plus != std::string_view::npos) {
        v.build_metadata = std::string(core.substr(plus + 1));
        if (auto ok = check_dotted(v.build_metadata, "build metadata", false); !ok)
            return Error{ok.error()};
        core = core.substr(0, plus);
    }
    if (auto dash = core.find('-'); dash != std::string_view::npos) {
        v.pre_release = std::string(core.substr(dash + 1));
        if (auto ok = check_dotted(v.pre_release, "pre-release", true); !ok)
            return Error{ok.error()};
        core = core.substr(0, dash);
    }
    auto parts = split(core, '.');
    if (parts.size() != 3)
        return Error{"expected MAJOR.MINOR.PATCH, got \"" + std::string(text) + "\""};
    auto major = parse_number(parts[0], "major");
    if (!major) return Error{major.error()};
    auto minor = parse_number(parts[1], "minor");
    if (!minor) return Error{minor.error()};
    auto patch = parse_number(parts[2], "patch");
    if (!patch) return Error{patch.error()};
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    return v;
}

}  // namespace velnor::config
