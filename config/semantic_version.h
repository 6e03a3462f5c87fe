#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "result.h"

namespace velnor::config {

struct SemanticVersion {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t patch = 0;
    std::string pre_release;     // empty: none
    std::string build_metadata;  // empty: none; ignored when comparing

    [[nodiscard]] std::string to_string() const;
    friend bool operator==(const SemanticVersion& a, const SemanticVersion& b);
    friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
};

// "MAJOR.MINOR.PATCH[-PRE][+BUILD]", numbers without leading zeros.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace velnor::config
