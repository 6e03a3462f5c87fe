#include "zoom_levels.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace velnor {
namespace {

constexpr std::array kZoomPercents = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200};

}  // namespace

std::optional<ZoomStep> parse_zoom_step(std::string_view text) {
    if (text == "in") return ZoomStep::in;
    if (text == "out") return ZoomStep::out;
    if (text == "reset") return ZoomStep::reset;
    return std::nullopt;
}

int next_zoom_percent(int percent, ZoomStep step) {
    switch (step) {
        case ZoomStep::reset:
            return kDefaultZoomPercent;
        case ZoomStep::in: {
            const auto above =
                std::upper_bound(kZoomPercents.begin(), kZoomPercents.end(), percent);
            return above == kZoomPercents.end() ? kZoomPercents.back() : *above;
        }
        case ZoomStep::out: {
            const auto at = std::lower_bound(kZoomPercents.begin(), kZoomPercents.end(), percent);
            return at == kZoomPercents.begin() ? kZoomPercents.front() : *(at - 1);
        }
    }
    return kDefaultZoomPercent;
}

int zoom_percent_from_text(std::string_view text) {
    int percent = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), percent);
    if (error != std::errc() || end != text.data() + text.size()) return kDefaultZoomPercent;
    return std::find(kZoomPercents.begin(), kZoomPercents.end(), percent) != kZoomPercents.end()
               ? percent
               : kDefaultZoomPercent;
}

}  // namespace velnor
