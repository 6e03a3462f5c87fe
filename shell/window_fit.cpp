#include "window_fit.h"

#include <algorithm>

namespace velnor::shell {
namespace {

int fit_one(int wanted, int minimum, int room) { return std::max(std::min(wanted, room), minimum); }

int centred_start(int start, int room, int length) {
    return start + std::max(0, (room - length) / 2);
}

}  // namespace

QSize fit_inner_size(QSize wanted, QSize minimum, const QRect& area, const QMargins& frame) {
    const QSize room = area.size().shrunkBy(frame);
    return {fit_one(wanted.width(), minimum.width(), room.width()),
            fit_one(wanted.height(), minimum.height(), room.height())};
}

WindowPlacement centred_fit(QSize wanted, QSize minimum, const QRect& area, const QMargins& frame) {
    const QSize inner = fit_inner_size(wanted, minimum, area, frame);
    const QSize outer = inner.grownBy(frame);
    return {{centred_start(area.x(), area.width(), outer.width()),
             centred_start(area.y(), area.height(), outer.height())},
            inner};
}

}  // namespace velnor::shell
