/*
 * The tests drive a series of x/y points through insertion, lookup, removal and stacking, and pin
 * its edge cases with small hand-computed numbers. Inputs are mostly built with MakeSeries.
 * Results go through ExpectPoints when the y values matter and through GetXs when only the
 * surviving points do. Offsets of 1e-12 stand for an x that must still count as the same point,
 * and broken preconditions are expected as std::runtime_error. The tests share no state, so they
 * can run in any order.
 */
#include <cmath>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "utils/Series.h"

using namespace mw::utils;

namespace {

using Points = std::vector<Series::Point>;

// Points go in through Insert, so a list in any order ends up sorted and two nearly equal x values
// would merge into one point. Pass std::nullopt as defaultValue when a DefaultValue lookup must
// find nothing instead of 0.0.
Series MakeSeries(std::initializer_list<Series::Point> points, Fill fill = Fill::Linear,
                  std::optional<double> defaultValue = 0.0)
{
    Series series(fill, defaultValue);
    for (const auto& [x, y] : points) {
        series.Insert(x, y);
    }
    return series;
}

// The size is asserted first because a shorter series would be indexed past its end in the loop.
// ASSERT_EQ returns from this helper only, so the calling test carries on after a mismatch.
// Coordinates may differ by 4 ULPs.
void ExpectPoints(const Series& series, const Points& expected)
{
    ASSERT_EQ(series.GetSize(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(series.GetData()[i].first, expected[i].first) << "point " << i;
        EXPECT_DOUBLE_EQ(series.GetData()[i].second, expected[i].second) << "point " << i;
    }
}

std::vector<double> GetXs(const Series& series)
{
    std::vector<double> xs;
    for (const auto& point : series.GetData()) {
        xs.push_back(point.first);
    }
    return xs;
}

}  // namespace

// Looking up an empty series is not an error: it answers with the default value.
TEST(SeriesTest, NewSeriesHasDefaultFillAndZeroDefault)
{
    const Series series;
    EXPECT_TRUE(series.IsEmpty());
    EXPECT_EQ(series.GetFill(), Fill::DefaultValue);
    EXPECT_EQ(series.GetDefaultValue(), 0.0);
    EXPECT_EQ(series.GetInterpolatedAt(3), 0.0);
}

// The near-duplicates replace y but must leave the stored x alone. At 5, 1e-12 is over a thousand
// ULPs, so ExpectPoints would reject an x that had moved to 5 + 1e-12.
TEST(SeriesTest, InsertKeepsOrderAndReplacesNearX)
{
    Series series;
    series.Insert(5, 1);
    series.Insert(1, 2);
    series.Insert(9, 3);
    series.Insert(3, 4);
    series.Insert(5 + 1e-12, 7);
    series.Insert(9 - 1e-12, 8);
    ExpectPoints(series, {{1, 2}, {3, 4}, {5, 7}, {9, 8}});
}

TEST(SeriesTest, ValueAtAPointUnderEveryFill)
{
    for (Fill fill : {Fill::DefaultValue, Fill::Linear, Fill::Step}) {
        // Without a default value, Fill::DefaultValue has nothing of its own to return, so 3.0 and
        // 1.0 can come only from the points. The exact comparison also rules out interpolation,
        // which would give slightly less than 3 at 10 - 1e-12.
        const Series series = MakeSeries({{0, 1}, {10, 3}}, fill, std::nullopt);
        // Either side of a point counts, also beyond the last one where a line has no value.
        EXPECT_EQ(series.GetInterpolatedAt(10 - 1e-12), 3.0);
        EXPECT_EQ(series.GetInterpolatedAt(10 + 1e-12), 3.0);
        EXPECT_EQ(series.GetInterpolatedAt(-1e-12), 1.0);
    }
}

TEST(SeriesTest, InterpolationByFill)
{
    struct Case {
        Fill fill;
        std::optional<double> defaultValue;
        double x;
        std::optional<double> expected;
    };
    // On the line from (0, 1) to (10, 3), x = 2.5 gives 1 + 2 * 2.5 / 10 = 1.5, and outside the
    // points there is no value even though a default of 0.0 is set. Step holds the y of the last
    // point to the left without limit, but has nothing before the first. DefaultValue ignores the
    // points around x and returns its default inside and outside alike.
    const Case cases[] = {
        {Fill::Linear, 0.0, 2.5, 1.5},
        {Fill::Linear, 0.0, -1, std::nullopt},
        {Fill::Linear, 0.0, 11, std::nullopt},
        {Fill::Step, 0.0, 5, 1.0},
        {Fill::Step, 0.0, 1e9, 3.0},
        {Fill::Step, 0.0, -1, std::nullopt},
        {Fill::DefaultValue, 7.0, 5, 7.0},
        {Fill::DefaultValue, 7.0, -1, 7.0},
        {Fill::DefaultValue, 7.0, 11, 7.0},
        {Fill::DefaultValue, std::nullopt, 5, std::nullopt},
    };
    for (const auto& c : cases) {
        const Series series = MakeSeries({{0, 1}, {10, 3}}, c.fill, c.defaultValue);
        EXPECT_EQ(series.GetInterpolatedAt(c.x), c.expected) << "fill " << static_cast<int>(c.fill) << " x " << c.x;
    }
    // (0, 0)-(10, 10): the line itself.
    EXPECT_DOUBLE_EQ(MakeSeries({{0, 0}, {10, 10}}).GetInterpolatedAt(2.5).value(), 2.5);
}

TEST(SeriesTest, InvalidFillFailsTheCheck)
{
    // Building the series must not throw, since this line is outside the EXPECT_THROW. The bad
    // fill is noticed at the lookup, where 5 lies away from both points and the fill has to
    // decide.
    const Series series = MakeSeries({{0, 1}, {10, 3}}, static_cast<Fill>(3));
    EXPECT_THROW(series.GetInterpolatedAt(5), std::runtime_error);
}

TEST(SeriesTest, NearestIndex)
{
    const Series series = MakeSeries({{0, 1}, {10, 3}, {20, 5}});
    struct Case {
        double x;
        std::size_t expected;
    };
    // A tie goes to the lower index: 5 is equally far from 0 and 10 and yields 0, and 15 yields 1.
    // An x outside the points is answered with the first or last index.
    const Case cases[] = {
        {5, 0}, {5.1, 1}, {-3, 0}, {10 + 1e-12, 1}, {14.9, 1}, {15, 1}, {15.1, 2}, {100, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(series.GetNearestIndex(c.x), c.expected) << c.x;
    }
    EXPECT_EQ(series.GetNearest(18).second, 5.0);
}

TEST(SeriesTest, NearestIndexOfEmptySeriesFails)
{
    try {
        Series().GetNearestIndex(1);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The message is the text of the failed condition itself, so rewording that condition
        // changes what this test must expect.
        EXPECT_STREQ(e.what(), "!m_data.empty()");
    }
}

TEST(SeriesTest, RemoveAndBounds)
{
    Series series = MakeSeries({{0, 1}, {1, 1}, {2, 1}});
    EXPECT_TRUE(series.Remove(1 + 1e-12));
    EXPECT_FALSE(series.Remove(1));
    EXPECT_FALSE(series.Remove(0.5));
    EXPECT_EQ(GetXs(series), (std::vector<double>{0, 2}));
    // UpperBound is strict: from 0 it skips the point at 0 and lands on 2, as 1 has been removed.
    // From the last point it gives end(), which must not be dereferenced.
    EXPECT_EQ(series.UpperBound(0)->first, 2.0);
    EXPECT_EQ(series.UpperBound(2), series.GetData().end());
}

TEST(SeriesTest, RemoveRange)
{
    struct Case {
        std::optional<double> from, to;
        bool fromInclusive, toInclusive;
        std::vector<double> remaining;
    };
    // An empty bound leaves that side open. With 1 to 3 both exclusive only the point at 2 goes,
    // while 0.5 to 3.5 takes 1, 2 and 3, because the flags matter only when a bound falls on a
    // point.
    const Case cases[] = {
        {1, 3, true, true, {0, 4, 5}},
        {1, 3, false, false, {0, 1, 3, 4, 5}},
        {1, 3, false, true, {0, 1, 4, 5}},
        {0.5, 3.5, false, false, {0, 4, 5}},
        {std::nullopt, 2, true, false, {2, 3, 4, 5}},
        {4, std::nullopt, false, true, {0, 1, 2, 3, 4}},
        {std::nullopt, std::nullopt, true, true, {}},
        {2, 2, true, true, {0, 1, 3, 4, 5}},
        // Both ends exclusive at a point: nothing lies between.
        {2, 2, false, false, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        Series series = MakeSeries({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
        series.RemoveRange(c.from, c.to, c.fromInclusive, c.toInclusive);
        // An open bound is printed as -1, which no case uses as a real bound.
        EXPECT_EQ(GetXs(series), c.remaining) << c.from.value_or(-1) << ".." << c.to.value_or(-1);
    }
    Series series = MakeSeries({{0, 0}});
    // Reversed bounds are refused, not treated as an empty range.
    EXPECT_THROW(series.RemoveRange(3, 1, true, true), std::runtime_error);
}

TEST(SeriesTest, RemoveBeforeAndAfter)
{
    // The calls run on one series, so each expectation starts from what the previous call left.
    // With false the point at the bound stays, with true it goes: RemoveBefore(1, false) drops
    // only 0, and RemoveBefore(2, true) then drops 1 and 2.
    Series series = MakeSeries({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    series.RemoveBefore(1, false);
    EXPECT_EQ(GetXs(series), (std::vector<double>{1, 2, 3, 4}));
    series.RemoveBefore(2, true);
    EXPECT_EQ(GetXs(series), (std::vector<double>{3, 4}));
    series.RemoveAfter(4, false);
    EXPECT_EQ(GetXs(series), (std::vector<double>{3, 4}));
    series.RemoveAfter(4, true);
    EXPECT_EQ(GetXs(series), (std::vector<double>{3}));
}

TEST(SeriesTest, StackSinglePointInsideALine)
{
    Series series = MakeSeries({{0, 1}, {10, 1}});
    // The new point at 5 gets 1 from the line plus its own 2. A single point has no line value at
    // 0 or 10, so both ends stay at 1.
    series.Stack(MakeSeries({{5, 2}}));
    ExpectPoints(series, {{0, 1}, {5, 3}, {10, 1}});
}

TEST(SeriesTest, StackInterpolatesWithTheReceivingSidesFill)
{
    // This side is linear, the other a step: the other's points get this side's value
    // by step (0 between 0 and 10), this side's point at 10 gets the other's by line.
    const Series lines = MakeSeries({{0, 0}, {10, 10}}, Fill::Linear);
    const Series steps = MakeSeries({{2, 1}, {6, 3}, {12, 5}}, Fill::Step);
    const Series sum = lines + steps;
    // At 10 the other side's line from (6, 3) to (12, 5) gives 3 + 2 * 4 / 6, added to this side's
    // 10. The point at 12 keeps its 5: it lies past this side's last point, where nothing is added
    // although a step lookup would return 10.
    ExpectPoints(sum, {{0, 0}, {2, 1}, {6, 3}, {10, 10 + 3 + 4.0 / 3}, {12, 5}});
    EXPECT_EQ(sum.GetFill(), Fill::Linear);
    ExpectPoints(lines, {{0, 0}, {10, 10}});
}

// The point at 5 gets this side's value by the other's linear fill, 2 + 1 = 3. The point at 10
// looks the other way with DefaultValue and no default, so it stays 1, where a line would have
// added 3.
TEST(SeriesTest, StackWithEmptyDefaultAddsNothing)
{
    Series series = MakeSeries({{0, 1}, {10, 1}}, Fill::DefaultValue, std::nullopt);
    series.Stack(MakeSeries({{5, 2}, {15, 4}}, Fill::Linear));
    ExpectPoints(series, {{0, 1}, {5, 3}, {10, 1}, {15, 4}});
    EXPECT_EQ(series.GetFill(), Fill::DefaultValue);
    EXPECT_EQ(series.GetDefaultValue(), std::nullopt);
}

// A shared x must give one point holding the sum, not two points or a sum counted twice. At 5 the
// other line contributes 2 + 0.5 * 1 = 2.5.
TEST(SeriesTest, StackSumsPointsAtTheSameX)
{
    Series series = MakeSeries({{0, 1}, {5, 1}, {10, 1}});
    series.Stack(MakeSeries({{0, 2}, {10, 3}}));
    ExpectPoints(series, {{0, 3}, {5, 3.5}, {10, 4}});
}

// An empty receiver takes over the fill and default value along with the points. In the opposite
// direction, stacking an empty series leaves the points as they were.
TEST(SeriesTest, StackOntoEmptyCopiesTheOther)
{
    Series series;
    series.Stack(MakeSeries({{1, 2}, {3, 4}}, Fill::Step, 9.0));
    ExpectPoints(series, {{1, 2}, {3, 4}});
    EXPECT_EQ(series.GetFill(), Fill::Step);
    EXPECT_EQ(series.GetDefaultValue(), 9.0);

    Series unchanged = MakeSeries({{1, 2}, {3, 4}});
    unchanged.Stack(Series());
    ExpectPoints(unchanged, {{1, 2}, {3, 4}});
}

// The gap between 1 and 2 belongs to neither line, so no y value changes, whichever side comes
// first.
TEST(SeriesTest, StackDisjointSeriesKeepsTheirPoints)
{
    Series after = MakeSeries({{0, 1}, {1, 1}});
    after.Stack(MakeSeries({{2, 5}, {3, 6}}));
    ExpectPoints(after, {{0, 1}, {1, 1}, {2, 5}, {3, 6}});

    Series before = MakeSeries({{2, 5}, {3, 6}});
    before.Stack(MakeSeries({{0, 1}, {1, 1}}));
    ExpectPoints(before, {{0, 1}, {1, 1}, {2, 5}, {3, 6}});
}

// At the shared x the sum is 1 + 3 = 4. A lone point has no reach to either side, so 7 keeps its 4
// and, below, 3 and 5 keep theirs.
TEST(SeriesTest, StackOntoASinglePoint)
{
    Series series = MakeSeries({{5, 1}});
    series.Stack(MakeSeries({{5, 3}, {7, 4}}));
    ExpectPoints(series, {{5, 4}, {7, 4}});

    Series single = MakeSeries({{5, 1}});
    single.Stack(MakeSeries({{3, 2}}));
    ExpectPoints(single, {{3, 2}, {5, 1}});
}

TEST(SeriesTest, StackWithNaNFailsTheCheck)
{
    Series series = MakeSeries({{0, 1}, {10, 1}});
    Series other;
    // A NaN compares false with every number and so has no place in the order. Inserting it into
    // an empty series is still accepted, and the failure is expected from Stack.
    other.Insert(std::numeric_limits<double>::quiet_NaN(), 1);
    EXPECT_THROW(series.Stack(other), std::runtime_error);
}
