// Both interval containers over dates in one translation unit: they must share one set of
// ICL traits for Date, or this file does not compile.

#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "date/Date.h"
#include "date/DateIcl.h"
#include "date/TimeDuration.h"
#include "domain/scheduling/ResourceUsage.h"
#include "presentation/charts/PolygonAmountCalculator.h"

namespace mw::presentation::test {
namespace {

using date::Date;
using domain::ResourceUsage;

static_assert(boost::icl::is_continuous<Date>::value && !boost::icl::is_discrete<Date>::value);
// In both maps the difference of two dates has to be a duration, neither a Date nor a plain
// number.
static_assert(std::is_same_v<DateRateMap::difference_type, date::TimeDuration>);
static_assert(std::is_same_v<ResourceUsage::UsageMap::difference_type, date::TimeDuration>);

Date Day(int day)
{
    return Date(2024, 3, day);
}

// closedUpper is true only for the piece that ends at the maximum date, since the first range
// added is closed at both ends.
struct Segment {
    Date lower;
    Date upper;
    bool closedUpper;
    double value;
};

// The two later ranges cut the zero range into five pieces, with 1 + 2 = 3 where they overlap.
// Pieces with the value 0 stay in this map, so it covers the whole span from minimum to maximum.
TEST(DateIclTest, UsageMapKeepsTheFullRangeInContinuousSegments)
{
    ResourceUsage::UsageMap map;
    map += std::make_pair(ResourceUsage::Interval::closed(Date::GetMinimum(), Date::GetMaximum()), 0.0);
    map += std::make_pair(ResourceUsage::Interval::right_open(Day(1), Day(3)), 1.0);
    map += std::make_pair(ResourceUsage::Interval::right_open(Day(2), Day(4)), 2.0);

    const std::vector<Segment> expected = {
        {Date::GetMinimum(), Day(1), false, 0.0}, {Day(1), Day(2), false, 1.0}, {Day(2), Day(3), false, 3.0},
        {Day(3), Day(4), false, 2.0},             {Day(4), Date::GetMaximum(), true, 0.0},
    };
    // The counts must agree first, because the loop advances the iterator once for each expected
    // piece and could otherwise run past the end.
    ASSERT_EQ(static_cast<std::size_t>(std::distance(map.begin(), map.end())), expected.size());
    auto it = map.begin();
    for (const Segment& segment : expected) {
        EXPECT_EQ(it->first.lower(), segment.lower);
        EXPECT_EQ(it->first.upper(), segment.upper);
        EXPECT_EQ(boost::icl::is_right_closed(it->first.bounds()), segment.closedUpper);
        EXPECT_EQ(it->second, segment.value);
        ++it;
    }
    // A continuous domain has no element count: an instant inside a segment is found.
    EXPECT_EQ(map(Day(2) + date::Hours(12)), 3.0);
    EXPECT_EQ(map(Day(4) - date::Seconds(1)), 2.0);
}

// From day 3 to day 4 the rates add up to 1 - 1 = 0 and the piece vanishes; the usage map above
// keeps its zeros. What remains is 1 from day 1 to 2, and 1 + 1 = 2 from day 2 to 3.
TEST(DateIclTest, RateMapAddsOverlapsAndDropsZeroRates)
{
    DateRateMap map;
    map += std::make_pair(DateInterval(Day(1), Day(3)), 1.0);
    map += std::make_pair(DateInterval(Day(2), Day(4)), 1.0);
    map += std::make_pair(DateInterval(Day(3), Day(4)), -1.0);

    ASSERT_EQ(std::distance(map.begin(), map.end()), 2);
    EXPECT_EQ(map.begin()->first, DateInterval(Day(1), Day(2)));
    EXPECT_EQ(map.begin()->second, 1.0);
    EXPECT_EQ(std::next(map.begin())->first, DateInterval(Day(2), Day(3)));
    EXPECT_EQ(std::next(map.begin())->second, 2.0);
}

// An empty or reversed interval has length zero: day 3 to day 1 gives 0 seconds, not minus 48
// hours.
TEST(DateIclTest, LengthAndDistanceAreDurations)
{
    struct Case {
        Date lower;
        Date upper;
        date::TimeDuration length;
    };
    const Case cases[] = {
        {Day(1), Day(3), date::Hours(48)},
        {Day(1), Day(1) + date::Seconds(1), date::Seconds(1)},
        {Day(1), Day(1), date::Seconds(0)},
        {Day(3), Day(1), date::Seconds(0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(boost::icl::length(DateInterval(c.lower, c.upper)), c.length) << c.lower << " " << c.upper;
        EXPECT_EQ(boost::icl::length(ResourceUsage::Interval::right_open(c.lower, c.upper)), c.length);
    }
    // The distance is the gap between the intervals, here day 2 to day 5, or 72 hours. Overlapping
    // intervals have none.
    EXPECT_EQ(boost::icl::distance(DateInterval(Day(1), Day(2)), DateInterval(Day(5), Day(6))), date::Hours(72));
    EXPECT_EQ(boost::icl::distance(DateInterval(Day(1), Day(3)), DateInterval(Day(2), Day(6))), date::Seconds(0));
}

}  // namespace
}  // namespace mw::presentation::test
