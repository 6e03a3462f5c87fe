#pragma once

namespace velnor::shell {

// Qt 6.4's Wayland input method uses the compositor's seat without checking that there is one:
// on a compositor without any (a headless one with no keyboard) the first focused text field
// crashes the program. Before the application object exists, and only when nobody chose an
// input method (QT_IM_MODULE) and Qt will draw on Wayland, this asks the compositor and, where
// it has no seat, turns the input method off: there is no keyboard to type with anyway.
void avoid_input_method_without_seat();

}  // namespace velnor::shell
