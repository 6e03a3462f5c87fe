#pragma once

#include <string>
#include <string_view>

#include "result.h"

namespace velnor::config {

// A compiled window-label glob.
struct LabelPattern {
    std::string text;
};

Result<LabelPattern> compile_label_pattern(std::string_view text);
[[nodiscard]] bool match_label_pattern(const LabelPattern& pattern, std::string_view label);

}  // namespace velnor::config
