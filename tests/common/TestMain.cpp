#include <clocale>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Qt takes the C library locale from the environment on Unix; do the same so
    // that number text that follows the locale fails the suite under LC_ALL=de_DE.
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
