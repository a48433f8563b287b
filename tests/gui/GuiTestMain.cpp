#include <clocale>

#include <QApplication>

#include <gtest/gtest.h>

#include "presentation/RegisterClasses.h"

int main(int argc, char** argv)
{
    // Qt takes the C library locale from the environment on Unix; so does the suite, so
    // that number text that follows the locale fails it under LC_ALL=de_DE.
    std::setlocale(LC_ALL, "");
    // Widgets need the application object before anything else; the persistent classes
    // are registered once, as the program's start does.
    QApplication application(argc, argv);
    mw::presentation::RegisterClasses();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
