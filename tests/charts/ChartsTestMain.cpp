/*
 * Runs the chart tests inside a QApplication under the environment's locale.
 */
#include <clocale>

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
