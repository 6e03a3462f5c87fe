/*
 * Keeps the icon's pixels in constant data, so the returned view stays valid.
 */
#include "default_icon.h"

namespace velnor::config {
namespace {

constexpr uint8_t kPixels[] = {
#include "default_icon_pixels.inc"
};
// That is 4096 bytes; pixel data of another size stops the build.
static_assert(sizeof kPixels == 32 * 32 * 4);

}  // namespace

RawImage default_window_icon() { return {kPixels, 32, 32}; }

}  // namespace velnor::config
