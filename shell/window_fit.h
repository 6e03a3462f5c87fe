#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace velnor::shell {

// A top-level window's place: where its frame's top-left corner goes and the size of its inner
// area, in logical pixels.
struct WindowPlacement {
    QPoint frame_position;
    QSize inner_size;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The inner size a window takes in `area` (a screen's available area) with `frame` around it:
// `wanted` where the area holds it, else as much as the area holds, never below `minimum`.
[[nodiscard]] QSize fit_inner_size(QSize wanted, QSize minimum, const QRect& area,
                                   const QMargins& frame);

// That size, with the window centred in `area`, frame included. Where the area is too small even
// for the window's minimum, its top or left edge stays at the area's, so that the title bar can
// still be reached.
[[nodiscard]] WindowPlacement centred_fit(QSize wanted, QSize minimum, const QRect& area,
                                          const QMargins& frame);

}  // namespace velnor::shell
