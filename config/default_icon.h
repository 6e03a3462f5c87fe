#pragma once

#include <cstdint>
#include <span>

namespace velnor::config {

// Pixels in RGBA order, 8 bits each, not premultiplied, rows from the top.
struct RawImage {
    std::span<const uint8_t> rgba;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The program's icon at 32 x 32, borrowed from constant data.
RawImage default_window_icon();

}  // namespace velnor::config
