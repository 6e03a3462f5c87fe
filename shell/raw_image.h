#pragma once

#include <QImage>

#include "default_icon.h"

namespace velnor::shell {

// A copy of the pixels as an image of their own; the raw image may borrow constant data.
[[nodiscard]] QImage image_of(const config::RawImage& raw);

}  // namespace velnor::shell
