#include <cstdint>
#include <limits>
#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <gtest/gtest.h>

#include "date/Date.h"
#include "date/DateConversion.h"

namespace mw::date {
namespace {

namespace pt = boost::posix_time;
namespace greg = boost::gregorian;

TEST(DateConversionTest, TickCountsAreTheStoredForm)
{
    struct Case {
        pt::ptime time;
        std::int64_t ticks;
    };
    const Case cases[] = {
        {pt::ptime(greg::date(2000, 1, 1)), 211'813'488'000'000'000},
        {pt::ptime(greg::date(2000, 1, 1), pt::microseconds(1)), 211'813'488'000'000'001},
        {pt::ptime(pt::neg_infin), std::numeric_limits<std::int64_t>::min()},
        {pt::ptime(pt::pos_infin), std::numeric_limits<std::int64_t>::max()},
        {pt::ptime(pt::not_a_date_time), 0x7FFF'FFFF'FFFF'FFFE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToTickCount(c.time), c.ticks);
        EXPECT_EQ(ToTickCount(TimeFromTickCount(c.ticks)), c.ticks);
    }
    EXPECT_EQ(TimeFromTickCount(211'813'488'000'000'000), Date::GetMinimum().GetTime());

    EXPECT_EQ(ToTickCount(pt::time_duration(pt::minutes(-1))), -60'000'000);
    EXPECT_EQ(ToTickCount(pt::time_duration(pt::not_a_date_time)), 0x7FFF'FFFF'FFFF'FFFE);
    EXPECT_EQ(DurationFromTickCount(1'500'000), pt::milliseconds(1500));
    EXPECT_TRUE(DurationFromTickCount(std::numeric_limits<std::int64_t>::min()).is_neg_infinity());
}

TEST(DateConversionTest, IsoTextRoundTrips)
{
    const pt::ptime base(greg::date(2024, 3, 5), pt::hours(7) + pt::minutes(30));
    struct Case {
        pt::ptime time;
        const char* text;
    };
    const Case cases[] = {
        {base, "2024-03-05T07:30:00"},
        {base + pt::milliseconds(250), "2024-03-05T07:30:00.250000"},
        {base + pt::microseconds(1), "2024-03-05T07:30:00.000001"},
        {pt::ptime(greg::date(2099, 12, 31), pt::seconds(86'399)), "2099-12-31T23:59:59"},
        {pt::ptime(greg::date(1999, 1, 9)), "1999-01-09T00:00:00"},
        {pt::ptime(pt::not_a_date_time), ""},
        {pt::ptime(pt::pos_infin), "+inf"},
        {pt::ptime(pt::neg_infin), "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToIsoString(c.time), c.text);
        const pt::ptime parsed = ParseIsoString(c.text);
        EXPECT_EQ(ToTickCount(parsed), ToTickCount(c.time)) << c.text;
    }
    EXPECT_ANY_THROW(ParseIsoString("yesterday"));
}

TEST(DateConversionTest, DurationTextRoundTrips)
{
    struct Case {
        pt::time_duration duration;
        const char* text;
    };
    const Case cases[] = {
        {pt::minutes(90), "01:30:00"},
        {pt::minutes(-30), "-00:30:00"},
        {pt::hours(100), "100:00:00"},
        {pt::milliseconds(1500), "00:00:01.500000"},
        {pt::milliseconds(-1500), "-00:00:01.500000"},
        {pt::seconds(0), "00:00:00"},
        {pt::time_duration(pt::not_a_date_time), ""},
        {pt::time_duration(pt::pos_infin), "+inf"},
        {pt::time_duration(pt::neg_infin), "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToDurationString(c.duration), c.text);
        EXPECT_EQ(ToTickCount(ParseDurationString(c.text)), ToTickCount(c.duration)) << c.text;
    }
    EXPECT_ANY_THROW(ParseDurationString("long"));
}

TEST(DateConversionTest, ClampedDatesNeverLeaveTheRange)
{
    struct Case {
        pt::ptime time;
        Date expected;
    };
    const Case cases[] = {
        {pt::ptime(greg::date(1999, 12, 31), pt::seconds(86'399)), Date::GetMinimum()},
        {pt::ptime(greg::date(1400, 1, 1)), Date::GetMinimum()},
        {pt::ptime(pt::neg_infin), Date::GetMinimum()},
        {pt::ptime(greg::date(2100, 1, 1)), Date::GetMaximum()},
        {pt::ptime(greg::date(9999, 12, 31)), Date::GetMaximum()},
        {pt::ptime(pt::pos_infin), Date::GetMaximum()},
        {pt::ptime(pt::not_a_date_time), Date()},
        {pt::ptime(greg::date(2050, 6, 1), pt::hours(5)), Date(2050, 6, 1, 5, 0, 0)},
        {pt::ptime(greg::date(2000, 1, 1)), Date::GetMinimum()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToClampedDate(c.time), c.expected) << ToIsoString(c.time);
    }
}

}  // namespace
}  // namespace mw::date
