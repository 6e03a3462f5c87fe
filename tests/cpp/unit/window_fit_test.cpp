/*
 * Checks the arithmetic that places a window in the free area of a screen. The wanted inner size
 * is cut to what the area leaves inside the window frame, but not below a lower limit, and the
 * framed window is then centred. The minimum size is lowered only along a side where the area
 * cannot hold it. Each case lists the inputs and the full placement expected for them.
 */
#include "window_fit.h"

#include <gtest/gtest.h>

#include "case_name.h"

using velnor::shell::centred_fit;
using velnor::shell::SizeLimits;
using velnor::shell::WindowPlacement;

namespace {

struct FitCase {
    const char* name;
    QSize wanted;
    // The usual minimum first, then the floor below which even a small screen may not push it.
    SizeLimits limits;
    // The part of the screen left free by panels, as x, y, width and height. Its corner need not
    // be 0,0, and positions are expected in the same coordinates.
    QRect area;
    QMargins frame;
    // Filled as frame position, inner size, inner minimum. The position is that of the frame's
    // corner, while the two sizes leave the frame out.
    WindowPlacement expected;
};

class CentredFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(CentredFit, TakesTheWantedSizeWhereItFitsAndLowersTheMinimumOnlyWhereTheAreaIsSmaller) {
    const FitCase& c = GetParam();
    const WindowPlacement placed = centred_fit(c.wanted, c.limits, c.area, c.frame);
    // With the title bar, an area of 1024 x 567 leaves 1024 - 2 by 567 - 29, so the wanted 1200 x
    // 800 becomes 1022 x 538.
    EXPECT_EQ(placed.inner_size, c.expected.inner_size);
    // The frame counts in centring: 1200 x 800 becomes 1202 x 829 outside, and in 1600 x 1000 that
    // gives x = 398 / 2 = 199 and y = 171 / 2, rounded down to 85. On the second screen the area's
    // own offset is added: 1920 + 720 / 2 = 2280.
    EXPECT_EQ(placed.frame_position, c.expected.frame_position);
    // Width and height are lowered separately: where 1022 x 538 fits, the minimum 800 x 600
    // becomes 800 x 538.
    EXPECT_EQ(placed.inner_minimum, c.expected.inner_minimum);
}

const QSize kMain(1200, 800);
const QSize kMainMinimum(800, 600);
// Equal minimum and floor, as some cases below use, mean that the minimum may not shrink at all.
const SizeLimits kMainLimits{kMainMinimum, {640, 400}};
// Default margins are zero on all sides, so frame and inner size coincide.
const QMargins kNoFrame;
// Left, top, right, bottom: 2 more in width and 29 more in height. The uneven sides make a mix-up
// of inner and outer sizes visible.
const QMargins kTitleBar(1, 24, 1, 5);  // as a window manager draws it

// When even the floor is too large, the window overflows to the right and below: in 600 x 360 at
// 0,20 the framed 642 x 429 would centre at a negative x, so the position stops at the area's
// corner and the title bar remains reachable. With the floor equal to the minimum, 1024 x 567
// still yields a height of 600. A fixed-size window likewise keeps 420 x 320 in an area of 400 x
// 300.
INSTANTIATE_TEST_SUITE_P(
    Screens, CentredFit,
    ::testing::Values(FitCase{"room to spare",
                              kMain,
                              kMainLimits,
                              {0, 0, 1600, 1000},
                              kNoFrame,
                              {{200, 100}, kMain, kMainMinimum}},
                      FitCase{"room to spare with a frame",
                              kMain,
                              kMainLimits,
                              {0, 0, 1600, 1000},
                              kTitleBar,
                              {{199, 85}, kMain, kMainMinimum}},
                      FitCase{"exactly the size",
                              kMain,
                              kMainLimits,
                              {0, 0, 1200, 800},
                              kNoFrame,
                              {{0, 0}, kMain, kMainMinimum}},
                      FitCase{"1366 x 768 with a 33 px panel below",
                              kMain,
                              kMainLimits,
                              {0, 0, 1366, 735},
                              kNoFrame,
                              {{83, 0}, {1200, 735}, kMainMinimum}},
                      FitCase{"1366 x 768 with a panel above, framed",
                              kMain,
                              kMainLimits,
                              {0, 33, 1366, 735},
                              kTitleBar,
                              {{82, 33}, {1200, 706}, kMainMinimum}},
                      FitCase{"2400 x 1600 at twice the scale with a panel",
                              kMain,
                              kMainLimits,
                              {0, 0, 1200, 784},
                              kNoFrame,
                              {{0, 0}, {1200, 784}, kMainMinimum}},
                      FitCase{"1024 x 600",
                              kMain,
                              kMainLimits,
                              {0, 0, 1024, 600},
                              kNoFrame,
                              {{0, 0}, {1024, 600}, kMainMinimum}},
                      FitCase{"1024 x 600 with a 33 px panel below, framed",
                              kMain,
                              kMainLimits,
                              {0, 0, 1024, 567},
                              kTitleBar,
                              {{0, 0}, {1022, 538}, {800, 538}}},
                      FitCase{"800 x 600 with a panel above, framed",
                              kMain,
                              kMainLimits,
                              {0, 33, 800, 567},
                              kTitleBar,
                              {{0, 33}, {798, 538}, {798, 538}}},
                      FitCase{"800 x 600 with a 48 px panel at the left",
                              kMain,
                              kMainLimits,
                              {48, 0, 752, 600},
                              kNoFrame,
                              {{48, 0}, {752, 600}, {752, 600}}},
                      FitCase{"smaller than the floor: the title bar stays on screen",
                              kMain,
                              kMainLimits,
                              {0, 20, 600, 360},
                              kTitleBar,
                              {{0, 20}, {640, 400}, {640, 400}}},
                      FitCase{"no floor: the minimum holds on a small screen",
                              kMain,
                              {kMainMinimum, kMainMinimum},
                              {0, 0, 1024, 567},
                              kNoFrame,
                              {{0, 0}, {1024, 600}, kMainMinimum}},
                      FitCase{"second screen to the right",
                              kMain,
                              kMainLimits,
                              {1920, 0, 1920, 1050},
                              kNoFrame,
                              {{2280, 125}, kMain, kMainMinimum}},
                      FitCase{"quick note, no minimum",
                              {420, 320},
                              {{0, 0}, {0, 0}},
                              {0, 0, 1366, 735},
                              kNoFrame,
                              {{473, 207}, {420, 320}, {0, 0}}},
                      FitCase{"fixed size keeps its size",
                              {420, 320},
                              {{420, 320}, {420, 320}},
                              {0, 0, 400, 300},
                              kNoFrame,
                              {{0, 0}, {420, 320}, {420, 320}}}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.name); });

}  // namespace
