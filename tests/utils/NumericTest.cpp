/*
 * Checks the numeric helpers: comparison within a tolerance, rounding, interpolation, angles and
 * random numbers. Most cases are plain calls with known results, while the random test starts
 * threads, because the sequence belongs to a thread and starts from the seed set beforehand.
 */
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "utils/Numeric.h"

using namespace mw::utils;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

TEST(NumericTest, AreEqualTolerances)
{
    struct Case {
        double a, b;
        bool expected;
    };
    // The tolerance grows with the values: at 1e12 a difference of 500 is a relative 5e-10 and
    // passes, while 2000 is 2e-9 and fails. Infinities need care, since inf - inf is NaN, yet
    // equal infinities must match, and a tolerance scaled by infinity must not accept 1e308.
    const Case cases[] = {
        {1.0, 1.0 + 1e-10, true}, {0.0, 2e-9, false},  {1e12, 1e12 + 500, true}, {1e12, 1e12 + 2000, false},
        {kNaN, kNaN, false},      {kInf, kInf, true},  {kInf, 1e308, false},     {-kInf, kInf, false},
        {0.0, -0.0, true},        {1.0, kNaN, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AreEqual(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
    EXPECT_TRUE(AreEqual(1.0, 1.05, 0.1, 0.1));
}

TEST(NumericTest, OrderingWithTolerance)
{
    // The left side is larger by 1e-12, which the tolerance absorbs; 0.9 below is too far away.
    EXPECT_TRUE(IsLessOrEqual(1.0, 1.0 - 1e-12));
    EXPECT_TRUE(IsGreaterOrEqual(1.0 - 1e-12, 1.0));
    EXPECT_FALSE(IsLessOrEqual(1.0, 0.9));
    EXPECT_FALSE(IsLessOrEqual(kNaN, 1.0));
    EXPECT_TRUE(IsLessOrEqual(-kInf, kInf));
}

TEST(NumericTest, Rounding)
{
    // Halves round away from zero, so 2.5 and -2.5 mirror each other.
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_EQ(RoundToInt(-2.5), -3);
    EXPECT_EQ(FloorToInt(-0.5), -1);
    EXPECT_EQ(CeilToInt(-0.5), 0);
    EXPECT_EQ(FloorToMultiple(7.9, 2), 6);
    EXPECT_EQ(CeilToMultiple(7.1, 2), 8);
    EXPECT_EQ(RoundToMultiple(1.3, 0.5), 1);
    // -7 / 5 is -1.4, which rounds to -1 and gives -5.
    EXPECT_EQ(RoundToMultiple(-7.0, 5), -5);
}

TEST(NumericTest, InterpolationAndAngles)
{
    EXPECT_DOUBLE_EQ(Lerp(2, 4, 0.25), 2.5);
    EXPECT_DOUBLE_EQ(InverseLerp(2, 4, 2.5), 0.25);
    EXPECT_DOUBLE_EQ(MapRange(5, 0, 10, 100, 200), 150);
    EXPECT_DOUBLE_EQ(DegreesToRadians(180), kPi);
    EXPECT_DOUBLE_EQ(RadiansToDegrees(kPi / 2), 90);
    EXPECT_DOUBLE_EQ(WrapToRange(370, 0, 360), 10);
    EXPECT_DOUBLE_EQ(WrapToRange(-10, 0, 360), 350);
    // The upper end is outside the range, so 360 wraps to 0.
    EXPECT_DOUBLE_EQ(WrapToRange(360, 0, 360), 0);
    EXPECT_TRUE(std::isinf(InverseLerp(1, 1, 2)));
}

TEST(NumericTest, RandomSequenceIsPerThreadAndFollowsTheSeed)
{
    // Set before the threads start, so both begin at the same point and draw the same hundred
    // numbers although they run side by side.
    SetRandomSeed(12345);
    auto draw = [] {
        std::vector<double> values;
        for (int i = 0; i < 100; ++i) {
            values.push_back(GetRandomNumber());
        }
        return values;
    };
    std::vector<double> first, second;
    std::thread a([&] { first = draw(); });
    std::thread b([&] { second = draw(); });
    a.join();
    b.join();
    EXPECT_EQ(first, second);
    for (double v : first) {
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
    // The first number for seed 12345, worked out from the MT19937 words
    // 3992670690 and 3823185381: ((3823185381 << 21) | (3992670690 >> 11)) * 2^-53.
    const double expected = static_cast<double>((3823185381ull << 21) | (3992670690ull >> 11)) * 0x1p-53;
    EXPECT_EQ(first[0], expected);

    std::vector<double> other;
    SetRandomSeed(1);
    std::thread c([&] { other = draw(); });
    c.join();
    EXPECT_NE(other, first);
}
