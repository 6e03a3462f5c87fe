#include "window_fit.h"

#include <gtest/gtest.h>

#include "case_name.h"

using velnor::shell::centred_fit;
using velnor::shell::WindowPlacement;

namespace {

struct FitCase {
    const char* name;
    QSize wanted;
    QSize minimum;
    QRect area;
    QMargins frame;
    WindowPlacement expected;
};

class CentredFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(CentredFit, TakesTheWantedSizeWhereItFitsAndNeverLessThanTheMinimum) {
    const FitCase& c = GetParam();
    const WindowPlacement placed = centred_fit(c.wanted, c.minimum, c.area, c.frame);
    EXPECT_EQ(placed.inner_size, c.expected.inner_size);
    EXPECT_EQ(placed.frame_position, c.expected.frame_position);
}

const QSize kMain(1200, 800);
const QSize kMainMinimum(800, 600);
const QMargins kNoFrame;
const QMargins kTitleBar(1, 24, 1, 5);  // as a window manager draws it

INSTANTIATE_TEST_SUITE_P(
    Screens, CentredFit,
    ::testing::Values(
        FitCase{"room to spare",
                kMain,
                kMainMinimum,
                {0, 0, 1600, 1000},
                kNoFrame,
                {{200, 100}, kMain}},
        FitCase{"room to spare with a frame",
                kMain,
                kMainMinimum,
                {0, 0, 1600, 1000},
                kTitleBar,
                {{199, 85}, kMain}},
        FitCase{
            "exactly the size", kMain, kMainMinimum, {0, 0, 1200, 800}, kNoFrame, {{0, 0}, kMain}},
        FitCase{"1366 x 768 with a 33 px panel below",
                kMain,
                kMainMinimum,
                {0, 0, 1366, 735},
                kNoFrame,
                {{83, 0}, {1200, 735}}},
        FitCase{"1366 x 768 with a panel above, framed",
                kMain,
                kMainMinimum,
                {0, 33, 1366, 735},
                kTitleBar,
                {{82, 33}, {1200, 706}}},
        FitCase{"2400 x 1600 at twice the scale with a panel",
                kMain,
                kMainMinimum,
                {0, 0, 1200, 784},
                kNoFrame,
                {{0, 0}, {1200, 784}}},
        FitCase{
            "1024 x 600", kMain, kMainMinimum, {0, 0, 1024, 600}, kNoFrame, {{0, 0}, {1024, 600}}},
        FitCase{"smaller than the minimum: the title bar stays on screen",
                kMain,
                kMainMinimum,
                {0, 20, 800, 460},
                kTitleBar,
                {{0, 20}, {800, 600}}},
        FitCase{"second screen to the right",
                kMain,
                kMainMinimum,
                {1920, 0, 1920, 1050},
                kNoFrame,
                {{2280, 125}, kMain}},
        FitCase{"quick note, no minimum",
                {420, 320},
                {0, 0},
                {0, 0, 1366, 735},
                kNoFrame,
                {{473, 207}, {420, 320}}},
        FitCase{"fixed size keeps its size",
                {420, 320},
                {420, 320},
                {0, 0, 400, 300},
                kNoFrame,
                {{0, 0}, {420, 320}}}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.name); });

}  // namespace
