#include "page_end/page_ends.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "case_name.h"

using velnor::shell::AfterPageEnd;
using velnor::shell::PageEnds;
using namespace std::chrono_literals;

namespace {

constexpr auto R = AfterPageEnd::Reload;
constexpr auto P = AfterPageEnd::ShowEndedPage;

// One step: an end of the page's process that many milliseconds after the start, answered as
// `expected`; or, with `try_again`, the user's "Try again" at that time.
struct Step {
    long long at_ms;
    AfterPageEnd expected = R;
    bool try_again = false;
};
Step end_at(long long at_ms, AfterPageEnd expected) { return {at_ms, expected, false}; }
Step try_again_at(long long at_ms) { return {at_ms, R, true}; }

struct EndsCase {
    const char* name;
    std::vector<Step> steps;
};

class PageEndCount : public ::testing::TestWithParam<EndsCase> {};

TEST_P(PageEndCount, ReloadsUntilThreeEndsFallWithinAMinuteAndThenWaitsForTheUser) {
    PageEnds ends;
    const auto start = PageEnds::Clock::time_point{} + 1000h;  // any steady clock reading
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("at " + std::to_string(step.at_ms) + " ms");
        const auto at = start + std::chrono::milliseconds(step.at_ms);
        if (step.try_again) {
            ends.reset();
            EXPECT_FALSE(ends.gave_up());
            continue;
        }
        EXPECT_EQ(ends.record(at), step.expected);
        EXPECT_EQ(ends.gave_up(), step.expected == P);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PageEndCount,
    ::testing::Values(
        EndsCase{"one end reloads", {end_at(0, R)}},
        EndsCase{"two ends at once reload", {end_at(0, R), end_at(1, R)}},
        EndsCase{"three quick ends give up", {end_at(0, R), end_at(500, R), end_at(1000, P)}},
        EndsCase{"the third end just inside the minute",
                 {end_at(0, R), end_at(30000, R), end_at(59999, P)}},
        EndsCase{"the third end a minute after the first",
                 {end_at(0, R), end_at(30000, R), end_at(60000, R)}},
        EndsCase{"ends a minute apart never give up",
                 {end_at(0, R), end_at(60000, R), end_at(120000, R), end_at(180000, R)}},
        EndsCase{"an old end falls out, two new ones and a third give up",
                 {end_at(0, R), end_at(30000, R), end_at(61000, R), end_at(62000, P)}},
        EndsCase{"once given up, a later end of the plain page shows it again",
                 {end_at(0, R), end_at(1, R), end_at(2, P), end_at(3, P), end_at(600000, P)}},
        EndsCase{"try again starts the count afresh",
                 {end_at(0, R), end_at(1, R), end_at(2, P), try_again_at(10), end_at(20, R),
                  end_at(30, R), end_at(40, P)}}),
    [](const testing::TestParamInfo<EndsCase>& info) {
        return velnor::test::case_name(info.index, info.param.name);
    });

}  // namespace
