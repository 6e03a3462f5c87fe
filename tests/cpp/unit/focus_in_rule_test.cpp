#include "services/global_shortcut/focus_in_rule.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using velnor::shell::focus_moved_in;

namespace {

constexpr std::array<const char*, 8> kDetails = {
    "Ancestor",         "Virtual", "Inferior",    "Nonlinear",
    "NonlinearVirtual", "Pointer", "PointerRoot", "None"};

// Which FocusIn into one of the program's windows ends a hold: each mode with the answer for
// every detail, in the order of kDetails (the X protocol's numbers 0 to 7).
TEST(FocusInRule, OnlyTheKeyboardFocusMovingInEndsAHold) {
    const struct {
        const char* mode_name;
        uint8_t mode;
        std::array<bool, 8> ends_hold;
    } modes[] = {
        {"Normal", XCB_NOTIFY_MODE_NORMAL, {true, true, true, true, true, false, false, false}},
        // The hold's own grab starting and ending: the focus stays where it was.
        {"Grab", XCB_NOTIFY_MODE_GRAB, {false, false, false, false, false, false, false, false}},
        {"Ungrab",
         XCB_NOTIFY_MODE_UNGRAB,
         {false, false, false, false, false, false, false, false}},
        // The window manager moves the focus while the hold's grab is on.
        {"WhileGrabbed",
         XCB_NOTIFY_MODE_WHILE_GRABBED,
         {true, true, true, true, true, false, false, false}},
    };
    static_assert(XCB_NOTIFY_DETAIL_ANCESTOR == 0 && XCB_NOTIFY_DETAIL_NONE == 7);
    for (const auto& m : modes) {
        for (uint8_t detail = 0; detail < kDetails.size(); ++detail) {
            SCOPED_TRACE(std::string(m.mode_name) + " " + kDetails[detail]);
            EXPECT_EQ(focus_moved_in(m.mode, detail), m.ends_hold[detail]);
        }
    }
}

}  // namespace
