#include "engine_switches.h"

#include <gtest/gtest.h>

#include "case_name.h"

using velnor::shell::with_engine_switches;

namespace {

constexpr char kOwn[] = "--enable-aggressive-domstorage-flushing --process-per-site";

struct FlagsCase {
    const char* user;
    QByteArray expected;
};

class EngineSwitches : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(EngineSwitches, KeepTheUsersFlagsAfterTheProgramsOwn) {
    EXPECT_EQ(with_engine_switches(GetParam().user), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, EngineSwitches,
    ::testing::Values(
        FlagsCase{"", kOwn}, FlagsCase{"  ", kOwn},
        FlagsCase{"--disable-gpu", QByteArray(kOwn) + " --disable-gpu"},
        FlagsCase{" --disable-gpu \t --lang=de ", QByteArray(kOwn) + " --disable-gpu --lang=de"},
        // What a restarted program inherits from the one before it.
        FlagsCase{"--enable-aggressive-domstorage-flushing --process-per-site "
                  "--disable-gpu",
                  QByteArray(kOwn) + " --disable-gpu"},
        // A program switch that the user gave as well.
        FlagsCase{"--process-per-site --disable-gpu", QByteArray(kOwn) + " --disable-gpu"}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.user); });

TEST(EngineSwitchesApplied, TwiceIsOnce) {
    EXPECT_EQ(with_engine_switches(with_engine_switches("--disable-gpu")),
              with_engine_switches("--disable-gpu"));
}

}  // namespace
