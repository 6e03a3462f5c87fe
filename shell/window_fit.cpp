/*
 * Computes a window's place from sizes alone, without touching a window. The frame is first taken
 * off the area, the minimum is fitted to what remains, the wanted size is fitted between the two,
 * and the framed result is centred.
 */
#include "window_fit.h"

#include <algorithm>

namespace velnor::shell {
namespace {

// The minimum is applied last, so it wins over the room.
int fit_one(int wanted, int minimum, int room) { return std::max(std::min(wanted, room), minimum); }

// With minimum 800 and floor 500, a room of 600 gives 600 and one of 400 gives 500. The inner min
// keeps the bounds in the order std::clamp requires.
int follow_room(int minimum, int floor, int room) {
    return std::clamp(room, std::min(floor, minimum), minimum);
}

int centred_start(int start, int room, int length) {
    return start + std::max(0, (room - length) / 2);
}

QSize fit_minimum(const SizeLimits& limits, QSize room) {
    return {follow_room(limits.minimum.width(), limits.floor.width(), room.width()),
            follow_room(limits.minimum.height(), limits.floor.height(), room.height())};
}

}  // namespace

WindowPlacement centred_fit(QSize wanted, const SizeLimits& limits, const QRect& area,
                            const QMargins& frame) {
    const QSize room = area.size().shrunkBy(frame);
    const QSize minimum = fit_minimum(limits, room);
    const QSize inner(fit_one(wanted.width(), minimum.width(), room.width()),
                      fit_one(wanted.height(), minimum.height(), room.height()));
    const QSize outer = inner.grownBy(frame);
    return {{centred_start(area.x(), area.width(), outer.width()),
             centred_start(area.y(), area.height(), outer.height())},
            inner,
            minimum};
}

}  // namespace velnor::shell
