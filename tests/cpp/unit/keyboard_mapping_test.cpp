#include "services/global_shortcut/keyboard_mapping.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using velnor::shell::keycode_carrying;

namespace {

constexpr uint32_t kY = 'y', kUpperY = 'Y', kZ = 'z', kUpperZ = 'Z', kQ = 'q', kUpperQ = 'Q';
constexpr uint32_t kAt = '@', kEuro = 0x20ac;

// Three keys from keycode 24 (the keys of Q, Y and Z on a US keyboard), four keysyms each: the
// first group's plain and shifted level, then the second group's.
struct MappingCase {
    const char* name;
    std::vector<uint32_t> keysyms;
    uint32_t wanted;
    uint8_t keycode;
};

TEST(KeyboardMapping, FindsTheKeyThatCarriesAKeysymNow) {
    const std::vector<MappingCase> cases = {
        {"US: Z on its own key", {kQ, kUpperQ, 0, 0, kY, kUpperY, 0, 0, kZ, kUpperZ, 0, 0}, kZ, 26},
        {"German: Z where the US Y is",
         {kQ, kUpperQ, 0, 0, kZ, kUpperZ, 0, 0, kY, kUpperY, 0, 0},
         kZ,
         25},
        {"German: Y where the US Z is",
         {kQ, kUpperQ, 0, 0, kZ, kUpperZ, 0, 0, kY, kUpperY, 0, 0},
         kY,
         26},
        {"US then German: the first group's key",
         {kQ, kUpperQ, kQ, kUpperQ, kY, kUpperY, kZ, kUpperZ, kZ, kUpperZ, kY, kUpperY},
         kZ,
         26},
        {"German then US: the first group's key",
         {kQ, kUpperQ, kQ, kUpperQ, kZ, kUpperZ, kY, kUpperY, kY, kUpperY, kZ, kUpperZ},
         kZ,
         25},
        {"only on a shifted level", {kQ, kAt, 0, 0, kY, kUpperY, 0, 0, kZ, kUpperZ, 0, 0}, kAt, 24},
        {"on no key", {kQ, kUpperQ, 0, 0, kY, kUpperY, 0, 0, kZ, kUpperZ, 0, 0}, kEuro, 0},
        {"no keysym is never a key", {kQ, 0, 0, 0, kY, 0, 0, 0, kZ, 0, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keycode_carrying(c.keysyms, 4, 24, c.wanted), c.keycode);
    }
}

TEST(KeyboardMapping, AnEmptyMappingCarriesNothing) {
    EXPECT_EQ(keycode_carrying({}, 4, 8, kZ), 0);
    const std::vector<uint32_t> one_key = {kZ};
    EXPECT_EQ(keycode_carrying(one_key, 0, 8, kZ), 0);
}

}  // namespace
