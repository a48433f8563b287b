#include <clocale>

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "dock/WindowStack.h"

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    QStandardPaths::setTestModeEnabled(true);
    // Widgets need the application object before anything else.
    QApplication application(argc, argv);
    // The window stack must see every window shown from the start.
    mw::dock::WindowStack::GetInstance();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
