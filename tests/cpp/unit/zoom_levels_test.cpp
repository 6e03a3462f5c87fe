/*
 * Checks the fixed ladder of zoom percentages: moving along it, reading a stored percentage from
 * text, and reading the name of a move. Unusable stored text falls back to 100, while an unknown
 * move name gives no value, so the caller has to handle that case.
 */
#include "zoom_levels.h"

#include <gtest/gtest.h>

#include <string>

namespace velnor {
namespace {

struct StepCase {
    const char* name;
    int percent;
    ZoomStep step;
    int expected;
};

class ZoomSteps : public testing::TestWithParam<StepCase> {};

// The percentage passed in need not be a step itself. The next larger or smaller step is taken, so
// 95 goes in to 100 and out to 90, and no step is skipped.
TEST_P(ZoomSteps, GoOneLevelOnAndStayAtTheEnds) {
    EXPECT_EQ(next_zoom_percent(GetParam().percent, GetParam().step), GetParam().expected);
}

// Steps are unevenly spaced, as 75, 67 and 50 show, so adding a constant would not do. At 200 and
// 50 a further move returns the same value, and reset gives 100 from wherever it starts.
INSTANTIATE_TEST_SUITE_P(Levels, ZoomSteps,
                         testing::Values(StepCase{"InFromTheDefault", 100, ZoomStep::in, 110},
                                         StepCase{"OutFromTheDefault", 100, ZoomStep::out, 90},
                                         StepCase{"InFrom90", 90, ZoomStep::in, 100},
                                         StepCase{"OutFrom75", 75, ZoomStep::out, 67},
                                         StepCase{"OutFrom67", 67, ZoomStep::out, 50},
                                         StepCase{"InFrom175", 175, ZoomStep::in, 200},
                                         StepCase{"InStaysAt200", 200, ZoomStep::in, 200},
                                         StepCase{"OutStaysAt50", 50, ZoomStep::out, 50},
                                         StepCase{"ResetFrom200", 200, ZoomStep::reset, 100},
                                         StepCase{"InFromBetweenSteps", 95, ZoomStep::in, 100},
                                         StepCase{"OutFromBetweenSteps", 95, ZoomStep::out, 90}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
    const char* name;
    const char* text;
    int expected;
};

class KeptZoom : public testing::TestWithParam<TextCase> {};

// A number that is not a step is not rounded to a near one: "120" gives 100, not 110. The whole
// text must be the number, so "150%" is refused as well.
TEST_P(KeptZoom, IsOneOfTheStepsOrTheDefault) {
    EXPECT_EQ(zoom_percent_from_text(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, KeptZoom,
                         testing::Values(TextCase{"AStep", "150", 150},
                                         TextCase{"TheSmallest", "50", 50},
                                         TextCase{"NoStep", "120", 100}, TextCase{"Empty", "", 100},
                                         TextCase{"NotANumber", "big", 100},
                                         TextCase{"TrailingText", "150%", 100},
                                         TextCase{"Negative", "-50", 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// Matching is exact in letter case, and an empty name is not taken as a reset.
TEST(ZoomStepNames, AreTheThreeWordsOnly) {
    EXPECT_EQ(parse_zoom_step("in"), ZoomStep::in);
    EXPECT_EQ(parse_zoom_step("out"), ZoomStep::out);
    EXPECT_EQ(parse_zoom_step("reset"), ZoomStep::reset);
    EXPECT_EQ(parse_zoom_step("In"), std::nullopt);
    EXPECT_EQ(parse_zoom_step(""), std::nullopt);
}

}  // namespace
}  // namespace velnor
