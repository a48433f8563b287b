/*
 * Checks the functions that work on a QuantityIntervalMap, which maps half-open station ranges to
 * densities, the amount of a range being its density times its length. Most tests run a table of
 * small maps and compare the result with elements written as begin, end and density. Bad arguments
 * are reported in two ways, as a domain exception with a code or as a runtime error with a text,
 * and a helper for each turns the outcome into a value to compare. The tests share no state.
 */
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QuantityTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/tasks/QuantityIntervalMap.h"
#include "domain/tasks/Task.h"

namespace mw::domain::test {
namespace {

// Without a domain exception the test is marked as failed, and IS_NULL is returned just to have a
// value. Exceptions of other types pass through to the test framework.
ExceptionCode CodeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& error) {
        return error.GetCode();
    }
    ADD_FAILURE() << "no domain exception";
    return ExceptionCode::IS_NULL;
}

// The domain handler comes first, so such an exception gives a fixed text even if its type derives
// from std::runtime_error. A failed check can then not be confused with it.
std::string CheckTextOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception&) {
        return "domain exception";
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

TEST(QuantityIntervalMapTest, MakeMapValueChecksStationsBeforeAmount)
{
    struct Case {
        double from, to, amount;
        ExceptionCode code;
    };
    // The second case breaks both rules, with begin 10 after end 0 and amount -1, and must report
    // the stations. The last case shows that no tolerance applies to negative amounts.
    const Case cases[] = {
        {5, 5, 1, ExceptionCode::BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION},
        {10, 0, -1, ExceptionCode::BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION},
        {0, 10, -1, ExceptionCode::NEGATIVE},
        {0, 10, -1e-300, ExceptionCode::NEGATIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.to << " " << c.amount);
        EXPECT_EQ(CodeOf([&] { Task::MakeMapValue(c.from, c.to, c.amount); }), c.code);
    }
    EXPECT_EQ(CodeOf([] { Task::MakeInterval(5, 5); }),
              ExceptionCode::BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION);

    // The amount 10 is spread over 6 - 2 = 4 stations, which gives the density 2.5. Multiplying
    // back must return 10.
    const auto value = Task::MakeMapValue(2, 6, 10);
    EXPECT_EQ(value.first, QuantityInterval::right_open(2, 6));
    EXPECT_DOUBLE_EQ(value.second, 2.5);
    EXPECT_DOUBLE_EQ(GetAmount(value), 10);

    // A zero amount is an element of its own: the task covers the range without quantity.
    QuantityIntervalMap map;
    map.add(Task::MakeMapValue(0, 10, 0));
    EXPECT_TRUE(HasElements(map, {{0, 10, 0}}));
}

TEST(QuantityIntervalMapTest, AddingOverlapsSplitsAndSumsDensities)
{
    // MakeMap takes densities but MakeMapValue takes amounts: 20 over [5, 15) is added as density
    // 2, so the overlap [5, 10) becomes 1 + 2 = 3.
    QuantityIntervalMap map = MakeMap({{0, 10, 1}});
    map.add(Task::MakeMapValue(5, 15, 20));
    EXPECT_TRUE(HasElements(map, {{0, 5, 1}, {5, 10, 3}, {10, 15, 2}}));
    // Equal neighbours stay apart in a split map.
    map.add(Task::MakeMapValue(15, 20, 10));
    EXPECT_TRUE(HasElements(map, {{0, 5, 1}, {5, 10, 3}, {10, 15, 2}, {15, 20, 2}}));
}

TEST(QuantityIntervalMapTest, AmountAndCenter)
{
    struct Case {
        QuantityIntervalMap map;
        double amount;
        double center;
    };
    // The center is the mean of the element middles weighted by amount, as in (5 x 10 + 15 x 30) /
    // 40 = 12.5. With no amount to weigh, it is the middle of the whole range, 15 for 0 to 30, and
    // 0 for an empty map.
    const Case cases[] = {
        {MakeMap({}), 0, 0},
        {MakeMap({{0, 10, 0}, {20, 30, 0}}), 0, 15},
        {MakeMap({{0, 10, 1}, {10, 20, 3}}), 40, 12.5},
        // A gap without element counts nothing: (5 x 10 + 25 x 20) / 30.
        {MakeMap({{0, 10, 1}, {20, 30, 2}}), 30, 55.0 / 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.map));
        const auto [amount, center] = GetAmountAndCenter(c.map);
        EXPECT_DOUBLE_EQ(amount, c.amount);
        EXPECT_DOUBLE_EQ(center, c.center);
        EXPECT_DOUBLE_EQ(GetAmount(c.map), c.amount);
    }
}

TEST(QuantityIntervalMapTest, NonZeroEnds)
{
    // Zero densities at both ends are skipped, so the result is narrower than the covered range 0
    // to 20.
    const QuantityIntervalMap map = MakeMap({{0, 5, 0}, {5, 10, 2}, {10, 12, 1}, {12, 20, 0}});
    EXPECT_DOUBLE_EQ(GetBeginOfNonZero(map), 5);
    EXPECT_DOUBLE_EQ(GetEndOfNonZero(map), 12);
    // Densities within the tolerance of 0 count as none.
    const QuantityIntervalMap empty = MakeMap({{0, 5, 0}, {5, 10, 1e-12}});
    EXPECT_EQ(CheckTextOf([&] { GetBeginOfNonZero(empty); }), "GetBeginOfNonzero: no amount");
    // Here it matters that the call fails, not with which text.
    EXPECT_NE(CheckTextOf([&] { GetEndOfNonZero(empty); }), "no error");
}

TEST(QuantityIntervalMapTest, AmountStation)
{
    const QuantityIntervalMap map = MakeMap({{0, 10, 1}, {10, 20, 3}});
    struct Case {
        double amount;
        double station;
    };
    // Amounts are used up from the low end. For 25, the first element takes 10, and the other 15
    // at density 3 reach 5 stations further, to 15. An excess of 1e-10 over the total still counts
    // as the end, while 41 is refused.
    const Case cases[] = {{0, 0}, {5, 5}, {10, 10}, {25, 15}, {40, 20}, {40 + 1e-10, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_NEAR(GetAmountStation(map, c.amount), c.station, 1e-9);
    }
    EXPECT_EQ(CheckTextOf([&] { GetAmountStation(map, 41); }), "false");
}

TEST(QuantityIntervalMapTest, TransformKeepsEveryElementAmount)
{
    struct Case {
        QuantityIntervalMap map;
        double start, end;
        std::vector<Element> expected;
    };
    // Stations are scaled linearly and densities by the inverse factor. In the second case the
    // range shrinks from 20 to 10, so the densities 1 and 3 become 2 and 6. In the third it
    // doubles, and the gap [10, 20) becomes [-10, 10).
    const Case cases[] = {
        {MakeMap({{0, 10, 2}}), 100, 120, {{100, 120, 1}}},
        {MakeMap({{0, 10, 1}, {10, 20, 3}}), 10, 20, {{10, 15, 2}, {15, 20, 6}}},
        // A gap keeps its share of the stretched range.
        {MakeMap({{0, 10, 1}, {20, 30, 1}}), -30, 30, {{-30, -10, 0.5}, {10, 30, 0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.map));
        EXPECT_TRUE(HasElements(Transform(c.map, c.start, c.end), c.expected));
    }
    const QuantityIntervalMap map = MakeMap({{0, 10, 2}});
    // A reversed range gives a domain code, whereas a range that is empty within the tolerance
    // fails a check with a text.
    EXPECT_EQ(CodeOf([&] { Transform(map, 120, 100); }),
              ExceptionCode::BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION);
    EXPECT_EQ(CheckTextOf([&] { Transform(map, 5, 5 + 1e-12); }), "!utils::AreEqual(newStart, newEnd)");
    EXPECT_EQ(CheckTextOf([] { Transform(QuantityIntervalMap(), 0, 1); }), "!map.empty()");
}

TEST(QuantityIntervalMapTest, IntersectCutsAtBothEndsAndKeepsZeroDensities)
{
    const QuantityIntervalMap map = MakeMap({{0, 10, 0}, {10, 20, 2}});
    EXPECT_TRUE(HasElements(Intersect(map, 5, 15), {{5, 10, 0}, {10, 15, 2}}));
    // Ranges that merely touch the map share no station, because the end of each interval is
    // excluded.
    EXPECT_TRUE(Intersect(map, 20, 30).empty());
    EXPECT_TRUE(Intersect(map, -5, 0).empty());
}

// Where a is denser than b there is a surplus, where b is denser a deficit. A deficit within the
// margin of a surplus block is taken off that block, starting at the side where the deficit lies.
TEST(QuantityIntervalMapTest, NetIntervals)
{
    struct Case {
        const char* what;
        QuantityIntervalMap a;
        QuantityIntervalMap b;
        double margin;
        std::vector<Element> expected;
    };
    // In the third case the surplus is {0, 5, 2} and {5, 10, 1}, and the deficit [10, 15) has the
    // amount 5, which uses up exactly [5, 10). In the fifth, the gap from 4 to 10 is 6 and exceeds
    // the margin 5, so nothing is taken.
    const Case cases[] = {
        {"surplus only where a exceeds b", MakeMap({{0, 10, 2}}), MakeMap({{5, 15, 1}}), 0,
         {{0, 5, 2}, {5, 10, 1}}},
        {"equal densities cancel", MakeMap({{0, 10, 1}}), MakeMap({{0, 10, 1}}), 5, {}},
        {"a smaller deficit above eats the high end", MakeMap({{0, 10, 2}}), MakeMap({{5, 15, 1}}), 5,
         {{0, 5, 2}}},
        {"a smaller deficit below eats the low end", MakeMap({{10, 20, 1}}), MakeMap({{5, 10, 1}}), 5,
         {{15, 20, 1}}},
        {"a deficit beyond the margin stays", MakeMap({{10, 20, 1}}), MakeMap({{0, 4, 1}}), 5, {{10, 20, 1}}},
        {"a larger deficit takes the whole block", MakeMap({{0, 2, 1}}), MakeMap({{2, 10, 1}}), 3, {}},
        {"an equal deficit takes the whole block", MakeMap({{0, 2, 1}}), MakeMap({{2, 4, 1}}), 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(HasElements(NetIntervals(c.a, c.b, c.margin), c.expected));
    }
    // A negative margin is reported with the code for wrong stations.
    EXPECT_EQ(CodeOf([] { NetIntervals(MakeMap({{0, 10, 2}}), QuantityIntervalMap(), -1); }),
              ExceptionCode::BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION);
}

TEST(QuantityIntervalMapTest, OffsetNearbyDeficitConsumesTheDeficitFromTheWindowStart)
{
    // The block's amount 2 uses the first 2 of the deficit window [10, 20) (density 1).
    QuantityIntervalMap surplus = MakeMap({{0, 2, 1}});
    QuantityIntervalMap deficit = MakeMap({{10, 20, 1}});
    // Both maps are changed in place. The surplus is used up, and the deficit keeps its density 1
    // but loses [10, 12), which leaves an amount of 8.
    OffsetNearbyDeficit(surplus, deficit, 0, 2, 10, 20, false);
    EXPECT_TRUE(surplus.empty());
    EXPECT_TRUE(HasElements(deficit, {{12, 20, 1}}));
}

}  // namespace
}  // namespace mw::domain::test
