#include "window_icon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <vector>

#include "default_icon.h"

using velnor::shell::program_window_icon;

namespace {

TEST(ProgramWindowIcon, HoldsTheDefaultIconAndEveryInstalledSizeOnce) {
    const QIcon icon = program_window_icon(velnor::config::default_window_icon());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{32, 32}, {128, 128}, {256, 256}, {48, 48}}));
    // The 256-pixel file is named as the 128-pixel one at twice the density; here it is 256 wide.
    EXPECT_EQ(icon.pixmap(QSize(256, 256)).devicePixelRatio(), 1.0);
    // The 32-pixel one is the default icon's pixels: opaque orange where the pencil is not.
    const QImage small = icon.pixmap(QSize(32, 32)).toImage();
    EXPECT_EQ(small.size(), QSize(32, 32));
    EXPECT_EQ(small.pixelColor(4, 16), QColor(241, 90, 36));
}

}  // namespace
