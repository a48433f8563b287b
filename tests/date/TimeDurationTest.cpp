/*
 * Checks TimeDuration, a wrapper around Boost's posix_time duration, from construction to text.
 * Exact results are compared as ticks, which are microseconds here, so rounding cannot hide behind
 * the coarser getters. Three precisions matter: the factories round to whole seconds, scaling
 * works in milliseconds, and sums and text keep microseconds. The invalid and infinite constants
 * are shared by the tests and never changed.
 */
#include <limits>
#include <sstream>
#include <string>

#include <boost/date_time/posix_time/posix_time_duration.hpp>
#include <boost/numeric/conversion/converter_policies.hpp>
#include <gtest/gtest.h>

#include "DateTestUtils.h"
#include "date/TimeDuration.h"

namespace mw::date {
namespace {

namespace pt = boost::posix_time;

// Default construction gives not-a-date-time, which is different from a zero duration.
const TimeDuration kInvalid;
const TimeDuration kPlusInfinity{pt::time_duration(pt::pos_infin)};
const TimeDuration kMinusInfinity{pt::time_duration(pt::neg_infin)};

// Bypasses the factories, which round to whole seconds, so that tests can reach single
// microseconds.
TimeDuration Micro(long long microseconds)
{
    return TimeDuration(pt::microseconds(microseconds));
}

TEST(TimeDurationTest, FactoriesRoundHalfAwayFromZero)
{
    struct Case {
        TimeDuration duration;
        long long expectedMicroseconds;
    };
    // Rounding comes after conversion to seconds: Minutes(0.01) is 0.6 s and becomes 1 s, while
    // Hours(0.0001) is 0.36 s and becomes 0.
    const Case cases[] = {
        {Seconds(2.5), 3'000'000},         {Seconds(-2.5), -3'000'000}, {Seconds(0.5), 1'000'000},
        {Seconds(-0.5), -1'000'000},       {Seconds(0.49), 0},          {Seconds(7), 7'000'000},
        {Minutes(0.01), 1'000'000},        {Minutes(-1.5), -90'000'000}, {Hours(0.0001), 0},
        {Hours(1.5), 5'400'000'000},       {Hours(-0.5), -1'800'000'000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.duration.GetDuration().ticks(), c.expectedMicroseconds);
    }
    // Values too large for the tick count turn into an infinity of the same sign instead of
    // wrapping, and NaN gives an invalid duration.
    EXPECT_EQ(Seconds(std::numeric_limits<long long>::max()), kPlusInfinity);
    EXPECT_EQ(Seconds(-1e30), kMinusInfinity);
    EXPECT_FALSE(Seconds(std::numeric_limits<double>::quiet_NaN()).IsValid());
}

TEST(TimeDurationTest, PartsTruncateTowardZero)
{
    EXPECT_EQ(Micro(-1'500'000).GetTotalSeconds(), -1);
    EXPECT_EQ(Micro(1'999'999).GetTotalSeconds(), 1);

    const TimeDuration minus = -(Hours(1) + Minutes(30) + Seconds(15));
    // Each part carries the sign, so -01:30:15 splits into -1, -30 and -15.
    EXPECT_EQ(minus.GetHours(), -1);
    EXPECT_EQ(minus.GetMinutes(), -30);
    EXPECT_EQ(minus.GetSeconds(), -15);
    EXPECT_EQ(Hours(100).GetHours(), 100);
    EXPECT_EQ(Minutes(59.9).GetHours(), 0);
}

TEST(TimeDurationTest, HoursBeyondIntThrowNumericOverflow)
{
    // One more than the largest int. This many hours still fit a 64-bit count of microseconds, so
    // the failure comes from narrowing the result in GetHours.
    const TimeDuration many(pt::hours(2'147'483'648LL));
    try {
        many.GetHours();
        FAIL() << "no exception";
    } catch (const boost::numeric::positive_overflow& e) {
        EXPECT_STREQ(e.what(), "bad numeric conversion: positive overflow");
    }
    EXPECT_THROW(TimeDuration(pt::hours(-2'147'483'649LL)).GetHours(), boost::numeric::negative_overflow);
    EXPECT_EQ(TimeDuration(pt::hours(2'147'483'647LL)).GetHours(), 2'147'483'647);
}

TEST(TimeDurationTest, ScalingWorksOnWholeMilliseconds)
{
    struct Case {
        long long microseconds;
        double factor;
        bool divide;
        long long expectedMicroseconds;
    };
    // The duration is cut to whole milliseconds, scaled, and rounded to a whole millisecond: 3,000
    // microseconds * 0.5 is 1.5 ms and ends as 2,000 microseconds.
    const Case cases[] = {
        {3'000, 0.5, false, 2'000},    // 1.5 ms rounds away from zero
        {-3'000, 0.5, false, -2'000},
        {1'500, 1.0, false, 1'000},    // the sub-millisecond part is dropped first
        {10'000'000, 4.0, true, 2'500'000},
        {1'000, 3.0, true, 0},         // 0.333 ms
        {7'200'000'000, 0.25, false, 1'800'000'000},
    };
    for (const auto& c : cases) {
        TimeDuration duration = Micro(c.microseconds);
        if (c.divide) {
            duration /= c.factor;
        } else {
            duration *= c.factor;
        }
        EXPECT_EQ(duration.GetDuration().ticks(), c.expectedMicroseconds) << c.microseconds << " " << c.factor;
    }
    EXPECT_EQ(Hours(2) * 1.5, Hours(3));
    EXPECT_EQ(Hours(3) / 2.0, Minutes(90));
}

TEST(TimeDurationTest, SpecialValuesFollowBoostRules)
{
    const TimeDuration zero = Seconds(0);
    EXPECT_FALSE(kInvalid.IsValid());
    EXPECT_FALSE(kPlusInfinity.IsValid());
    EXPECT_TRUE(zero.IsValid());

    EXPECT_TRUE(kInvalid == TimeDuration());
    EXPECT_FALSE(kInvalid == zero);
    // An invalid duration has no order: all four comparisons are false, so !(a < b) does not imply
    // a >= b.
    EXPECT_FALSE(kInvalid < zero);
    EXPECT_FALSE(kInvalid > zero);
    EXPECT_FALSE(kInvalid >= zero);
    EXPECT_FALSE(kInvalid <= zero);
    EXPECT_TRUE(kMinusInfinity < Hours(-1e6));
    EXPECT_TRUE(Hours(1e6) < kPlusInfinity);
    EXPECT_TRUE(Seconds(-1) <= Seconds(-1));
    EXPECT_TRUE(Seconds(1) >= Seconds(0));

    EXPECT_EQ(-kPlusInfinity, kMinusInfinity);
    EXPECT_EQ(-kMinusInfinity, kPlusInfinity);
    EXPECT_EQ(-kInvalid, kInvalid);
    EXPECT_EQ(-Seconds(5), Seconds(-5));

    EXPECT_EQ(kPlusInfinity + Hours(1), kPlusInfinity);
    EXPECT_EQ(Hours(1) - kPlusInfinity, kMinusInfinity);
    // Infinities that cancel out have no defined result and give the invalid duration, while a
    // finite operand leaves an infinity as it is.
    EXPECT_EQ(kPlusInfinity + kMinusInfinity, kInvalid);
    EXPECT_EQ(kPlusInfinity - kPlusInfinity, kInvalid);
    EXPECT_EQ(kInvalid + Hours(1), kInvalid);
    EXPECT_EQ(Hours(1) + Minutes(30) - Seconds(1), Seconds(5399));
}

TEST(TimeDurationTest, IsNegative)
{
    struct Case {
        TimeDuration duration;
        bool negative;
    };
    // One microsecond below zero already counts as negative, though GetTotalSeconds would truncate
    // it to 0. Minus infinity is negative too, even though IsValid is false for infinities.
    const Case cases[] = {
        {Seconds(-1), true},  {Micro(-1), true},     {Seconds(0), false},        {Seconds(1), false},
        {kInvalid, false},    {kPlusInfinity, false}, {kMinusInfinity, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.duration.IsNegative(), c.negative) << c.duration;
    }
}

TEST(TimeDurationTest, StreamTextIsBoostDefaultAndLocaleFree)
{
    struct Case {
        TimeDuration duration;
        const char* text;
    };
    // A fraction is written with six digits and only when it is not zero. Hours have at least two
    // digits and are not split into days.
    const Case cases[] = {
        {-Minutes(90), "-01:30:00"},
        {Hours(100), "100:00:00"},
        {Hours(12345), "12345:00:00"},
        {Micro(1'500'000), "00:00:01.500000"},
        {Micro(-1'500'000), "-00:00:01.500000"},
        {Micro(1), "00:00:00.000001"},
        {Seconds(0), "00:00:00"},
        {kInvalid, "not-a-date-time"},
        {kPlusInfinity, "+infinity"},
        {kMinusInfinity, "-infinity"},
    };
    for (const auto& c : cases) {
        std::ostringstream stream;
        stream << c.duration;
        EXPECT_EQ(stream.str(), c.text);
        // With this punctuation a plain number 12345 would be written as 12.345, so equal text
        // shows that the stream's locale is ignored.
        EXPECT_EQ(test::WriteWithGermanNumbers(c.duration), c.text);
    }
}

}  // namespace
}  // namespace mw::date
