// GoogleTest's entry for the window tests: one QApplication for the whole run, on whatever
// platform QT_QPA_PLATFORM names (offscreen in CI).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
