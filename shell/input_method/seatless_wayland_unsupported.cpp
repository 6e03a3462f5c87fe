#include "seatless_wayland.h"

namespace velnor::shell {

void avoid_input_method_without_seat() {}

}  // namespace velnor::shell
