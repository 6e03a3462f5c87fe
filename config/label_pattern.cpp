#include "label_pattern.h"

namespace velnor::config {

Result<LabelPattern> compile_label_pattern(std::string_view text) {
    return LabelPattern{std::string(text)};
}

bool match_label_pattern(const LabelPattern& pattern, std::string_view label) {
    return pattern.text == label;
}

}  // namespace velnor::config
