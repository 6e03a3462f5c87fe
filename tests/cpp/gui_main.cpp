#include <gtest/gtest.h>

#include <QApplication>

// One QApplication for every GUI test, on the offscreen platform unless told otherwise
// (test discovery runs the binary without the test's environment).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
