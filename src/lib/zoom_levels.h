#pragma once

#include <optional>
#include <string_view>

namespace velnor {

// The zoom of the program's pages: one level for both windows, in the engine's usual steps.
enum class ZoomStep { in, out, reset };

inline constexpr int kDefaultZoomPercent = 100;

// "in", "out" or "reset"; nothing for any other text.
[[nodiscard]] std::optional<ZoomStep> parse_zoom_step(std::string_view text);
// The level one step on from `percent`; at either end it stays. A level between two steps goes
// to the next one in the step's direction.
[[nodiscard]] int next_zoom_percent(int percent, ZoomStep step);
// A kept level: one of the steps written as its number, else the default.
[[nodiscard]] int zoom_percent_from_text(std::string_view text);

}  // namespace velnor
