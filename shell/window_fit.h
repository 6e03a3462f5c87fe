#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace velnor::shell {

// How small a window's inner area may be made: `minimum` where the screen holds it; where the
// screen's available area is smaller, the minimum follows the area down to `floor`, the least the
// page still shows whole. A `floor` equal to `minimum` keeps the minimum on every screen.
struct SizeLimits {
    QSize minimum;
    QSize floor;
};

// A top-level window's place: where its frame's top-left corner goes, the size of its inner area
// and the least size the user may make it, in logical pixels.
struct WindowPlacement {
    QPoint frame_position;
    QSize inner_size;
    QSize inner_minimum;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The window in `area` (a screen's available area) with `frame` around it: `wanted` where the
// area holds it, else as much as the area holds, never below the minimum that follows the area;
// centred in the area, frame included. Where the area is too small even for the floor, its top or
// left edge stays at the area's, so that the title bar can still be reached.
[[nodiscard]] WindowPlacement centred_fit(QSize wanted, const SizeLimits& limits, const QRect& area,
                                          const QMargins& frame);

}  // namespace velnor::shell
