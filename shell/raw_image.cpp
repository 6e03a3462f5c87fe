#include "raw_image.h"

namespace velnor::shell {

QImage image_of(const config::RawImage& raw) {
    return QImage(raw.rgba.data(), static_cast<int>(raw.width), static_cast<int>(raw.height),
                  static_cast<int>(raw.width * 4), QImage::Format_RGBA8888)
        .copy();
}

}  // namespace velnor::shell
