// A window-label pattern and a label, split at the first NUL: compiling gives a pattern or
// an error, and matching ends for any pair.
#include <cstdint>
#include <string_view>

#include "label_pattern.h"

using velnor::config::compile_label_pattern;
using velnor::config::match_label_pattern;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string_view pattern = input.substr(0, split);
    const std::string_view label = split == std::string_view::npos ? "" : input.substr(split + 1);
    auto compiled = compile_label_pattern(pattern);
    if (compiled.ok()) (void)match_label_pattern(compiled.value(), label);
    return 0;
}
