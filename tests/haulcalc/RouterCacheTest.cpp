/*
 * Checks the routes that a RouterCache finds for a date over two roads whose only link is open for
 * part of the time. The fixture builds the network in one transaction, and each test then makes
 * its own cache over that project, with flags for following the schedule and for ignoring limits,
 * and an interval that sets how finely dates are told apart. Distances are chosen so that a wrong
 * date, limit or break changes whether a route exists at all. One test holds the cache against
 * HaulPartRouter, which has to give the same routes.
 */
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "CalculatorTestUtils.h"
#include "TaskTimingTestUtils.h"
#include "date/Date.h"
#include "domain/locations/HaulPartRouter.h"
#include "domain/scheduling/UsageBreak.h"
#include "haulcalc/RouterCache.h"

namespace mw::haulcalc::test {
namespace {

using domain::test::At;

/// Road A (two-way) and road B, joined only by a ramp from A 1000 to B 0 (length 50)
/// that is open while its timing task runs: Monday 4 March 2024 12:00 to Wednesday 6
/// March 12:00. B has a break over [400, 600] that is always in force.
class RouterCacheTest : public CalculatorTest {
protected:
    RouterCacheTest()
    {
        InTransaction([this] {
            a = &NewLocation("A");
            b = &NewLocation("B");
            ramp = &NewIntersection(*a, 1000, *b, 0, 50);
            works = &NewTask(*sand, *a, 0, 10, 10);
            works->SetMustHaul(false);
            works->constraintType.Set(domain::Task::ConstraintType::MUST_START_ON);
            works->constraintDate.Set(At(2024, 3, 4, 12));
            works->startTime.Set(At(2024, 3, 4, 12));
            works->finishTime.Set(At(2024, 3, 6, 12));
            ramp->timingTask.Set(works);
            auto* closed = new domain::UsageBreak(*b);
            closed->NotifyCreated();
            closed->startStation.Set(400.0);
            closed->endStation.Set(600.0);
        });
    }

    domain::Location* a = nullptr;
    domain::Location* b = nullptr;
    domain::Intersection* ramp = nullptr;
    domain::Task* works = nullptr;
};

TEST_F(RouterCacheTest, TheNetworkOfEachDate)
{
    // The dates in the cases rest on this finish. Had it moved from the value set in the fixture,
    // they would fail for a reason that has nothing to do with the cache.
    ASSERT_EQ(works->finishTime(), At(2024, 3, 6, 12));
    // With Day the ramp counts as open for every day its task touches: from 4 March 12:00 to 6
    // March 12:00 becomes from 4 March 00:00 up to 7 March 00:00.
    RouterCache cache(GetProject(), true, false, date::Interval::Day);
    struct Case {
        const char* label;
        date::Date date;
        double toStation;
        std::optional<double> distance;
    };
    // From A 200: to B 300 over the ramp is 800 + 50 + 300; B 700 lies behind the break.
    const Case cases[] = {
        {"before the ramp opens", At(2024, 3, 3, 23, 59), 300, std::nullopt},
        {"the day of its start, from midnight", At(2024, 3, 4), 300, 1150},
        {"the last day, to its end", At(2024, 3, 6, 23, 59), 300, 1150},
        {"the day after", At(2024, 3, 7), 300, std::nullopt},
        {"no date: every intersection", date::Date(), 300, 1150},
        {"the break is in force at every date", At(2024, 3, 5), 700, std::nullopt},
        {"and without a date", date::Date(), 700, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<RouteResult> result = cache.FindRoute(*a, 200, *b, c.toStation, c.date, nullptr, nullptr, nullptr);
        ASSERT_EQ(result.has_value(), c.distance.has_value());
        if (c.distance) {
            EXPECT_NEAR(result->distance, *c.distance, 1e-9);
            EXPECT_EQ(result->cost, result->distance);
            // One passage over the ramp puts it in the route twice, once with true and once with
            // false, while its length of 50 is counted once.
            EXPECT_EQ(result->route, (Haul::Route{{ramp, true}, {ramp, false}}));
        }
    }
    // The outer limits belong to the set, so its four dates bound three periods: closed, open,
    // closed. The break adds no date, as it never changes.
    const std::set<date::Date> expected{date::Date::GetMinimum(), At(2024, 3, 4), At(2024, 3, 7),
                                        date::Date::GetMaximum()};
    EXPECT_EQ(cache.GetChangeDates(), expected);
}

TEST_F(RouterCacheTest, SplitHaulPartsAreMeasuredAsTheNewHaulDialogMeasures)
{
    // The add-haul dialog's cache: the schedule's network at the haul's start, no limits.
    RouterCache cache(GetProject(), true, true, date::Interval::Second);
    domain::HaulPartRouter parts(GetProject());
    domain::Task* cut = nullptr;
    domain::Task* fill = nullptr;
    InTransaction([this, &cut, &fill] {
        cut = &NewTask(*sand, *a, 100, 300, 200);
        fill = &NewTask(*embankment, *b, 200, 400, 200);
        cut->offset.Set(4.0);
        fill->offset.Set(6.0);
        // Both distances that occur, 1150 over the ramp and 700 along A, exceed this limit, so a
        // side that applied it would find no route.
        GetProject().maximumHaulDistance.Set(100.0);
    });
    // With Second the ramp opens and closes at the exact time, so the dates lie a minute before
    // and right at each end.
    const date::Date dates[] = {At(2024, 3, 4, 11, 59), At(2024, 3, 4, 12), At(2024, 3, 6, 11, 59),
                                At(2024, 3, 6, 12), date::Date()};
    for (const date::Date& date : dates) {
        for (const auto& [to, toStation] : {std::pair{b, 300.0}, std::pair{b, 700.0}, std::pair{a, 900.0}}) {
            // For the target on A the cut is its own destination, so both routers also get the
            // same task at both ends.
            domain::Task& destination = to == b ? *fill : *cut;
            SCOPED_TRACE(testing::Message() << date << " to " << toStation);
            const std::optional<RouteResult> expected =
                cache.FindRoute(*a, 200, *to, toStation, date, cut, &destination, sand);
            const domain::Router::Result found = parts.Find(*cut, 200, destination, toStation, sand, date);
            // This has to stop the test on a difference, because the block below reads both
            // results after testing only one of them.
            ASSERT_EQ(found.has_value(), expected.has_value());
            if (expected) {
                EXPECT_NEAR(found->first, expected->distance, 1e-9);
                EXPECT_EQ(found->second, expected->route);
            }
        }
    }
}

TEST_F(RouterCacheTest, EqualObjectSetsShareOneRouter)
{
    RouterCache cache(GetProject(), true, false, date::Interval::Day);
    const date::Date dates[] = {At(2024, 3, 1), At(2024, 3, 10), At(2024, 3, 5), At(2024, 3, 4, 3)};
    // The ramp is closed on 1 and 10 March, so both dates share a router. 5 March needs a second
    // one, and 4 March 03:00 reuses it, since that whole day counts as open.
    const std::size_t routers[] = {1, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        cache.FindRoute(*a, 0, *a, 100, dates[i], nullptr, nullptr, nullptr);
        EXPECT_EQ(cache.GetRouterCount(), routers[i]) << i;
    }
}

TEST_F(RouterCacheTest, WithoutScheduleEveryObjectIsInForce)
{
    // Without the schedule the ramp's timing task is left out of account, so no date changes the
    // network.
    RouterCache cache(GetProject(), false, false, date::Interval::Day);
    EXPECT_TRUE(cache.GetChangeDates().empty());
    EXPECT_TRUE(cache.FindRoute(*a, 200, *b, 300, date::Date(), nullptr, nullptr, nullptr));
}

TEST_F(RouterCacheTest, LimitsApplyUnlessIgnored)
{
    // The limit lies between the two distances asked for: 700 along A passes in both rounds, 1150
    // over the ramp only when limits are ignored.
    InTransaction([this] { GetProject().maximumHaulDistance.Set(1000.0); });
    for (const bool ignore : {false, true}) {
        RouterCache cache(GetProject(), false, ignore, date::Interval::Second);
        EXPECT_EQ(cache.FindRoute(*a, 200, *b, 300, date::Date(), nullptr, nullptr, sand).has_value(), ignore);
        EXPECT_TRUE(cache.FindRoute(*a, 200, *a, 900, date::Date(), nullptr, nullptr, sand).has_value());
    }
}

}  // namespace
}  // namespace mw::haulcalc::test
