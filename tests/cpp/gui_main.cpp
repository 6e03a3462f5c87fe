#include <gtest/gtest.h>

#include <QApplication>

// One QApplication for every GUI test, on the offscreen platform.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
