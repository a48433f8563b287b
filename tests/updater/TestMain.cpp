#include <clocale>

#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    QStandardPaths::setTestModeEnabled(true);
    // The dialog ends runs by quitting the application's event loop: it must not close with
    // the last window.
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
