#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace velnor::test {

// A table row's name for CTest output: its number, then its text with every character that a
// test name cannot hold shown as "_", so a failing row says which case it is.
inline std::string case_name(std::size_t index, std::string_view text) {
    std::string name = std::to_string(index);
    name += '_';
    for (unsigned char c : text) name += std::isalnum(c) ? static_cast<char>(c) : '_';
    return name;
}

}  // namespace velnor::test
