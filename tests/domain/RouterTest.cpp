/*
 * Checks the routes, lengths and haul statuses that Router and HaulChecker find over a small
 * network of locations joined by intersections. The first fixture builds the network, and a
 * derived one adds a road, materials and tasks. Early tests compare with distances worked out by
 * hand from stations and crossing lengths, first between stations, then between locations and
 * tasks, with usage breaks, limits and broken numbers. Later ones use a fresh Router for each pair
 * as the yardstick for a router that answers many pairs, on the fixed network and on a random one.
 */
#include <cfloat>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HaulTestUtils.h"
#include "domain/locations/HaulChecker.h"
#include "domain/locations/Router.h"
#include "domain/scheduling/UsageBreak.h"

namespace mw::domain::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// A: two-way, 0..2000. B: low to high only. C: two-way. D: no intersections.
/// I1 joins A 1000 and B 0 (length 50, both ways); I2 leads from B 800 to C 200 (length 30,
/// one way). E has a loop from 100 to 900 of length 100 (one way), F one as long as the
/// stretch it spans (800).
class RouterTest : public HaulTestBase {
protected:
    // The order of the two ends matters: the first location and station are the from side, the
    // next two the to side, and the last flag allows travel both ways.
    RouterTest()
    {
        InTransaction([&] {
            a = &NewLocation("A");
            b = &NewLocation("B", Location::Direction::LOW_TO_HIGH);
            c = &NewLocation("C");
            d = &NewLocation("D");
            e = &NewLocation("E");
            f = &NewLocation("F");
            i1 = &NewIntersection(*a, 1000, *b, 0, 50, true);
            i2 = &NewIntersection(*b, 800, *c, 200, 30, false);
            loop = &NewIntersection(*e, 100, *e, 900, 100, false);
            longLoop = &NewIntersection(*f, 100, *f, 900, 800, false);
        });
    }

public:
    // Public because the case tables name these members as &RouterTest::a, which C++ refuses for
    // protected members even inside a derived test.
    Location* a = nullptr;
    Location* b = nullptr;
    Location* c = nullptr;
    Location* d = nullptr;
    Location* e = nullptr;
    Location* f = nullptr;
    Intersection* i1 = nullptr;
    Intersection* i2 = nullptr;
    Intersection* loop = nullptr;
    Intersection* longLoop = nullptr;
};

// One row of the station table. An empty distance means that no route may be found; the route is
// then empty as well and not compared.
struct StationCase {
    const char* label;
    Location* RouterTest::*from;
    double fromStation;
    Location* RouterTest::*to;
    double toStation;
    bool ignoreDirections;
    std::optional<double> distance;
    /// (intersection, side) as member pointers of the fixture.
    std::vector<std::pair<Intersection* RouterTest::*, bool>> route;
};

// Compares presence first, then length and path. The fatal check leaves just this helper, so the
// calling test goes on with its next row; it also protects the reads of result below.
void ExpectRoute(const Router::Result& result, const std::optional<double>& distance, const Route& route,
                 const std::string& label)
{
    SCOPED_TRACE(label);
    ASSERT_EQ(result.has_value(), distance.has_value());
    if (distance) {
        EXPECT_NEAR(result->first, *distance, 1e-9);
        EXPECT_EQ(result->second, route);
    }
}

TEST_F(RouterTest, StationToStationRoutesFollowDirectionsAndCrossings)
{
    // The first row adds up as 800 along A, 50 across, 800 along B, 30 across and 300 along C,
    // 1980 in all. The loop on E saves 700 of the 1000, giving 300. The one on F costs exactly
    // what it saves, and on such a tie the plain road without crossings must win.
    const StationCase cases[] = {
        {"across all three", &RouterTest::a, 200, &RouterTest::c, 500, false, 1980,
         {{&RouterTest::i1, true}, {&RouterTest::i1, false}, {&RouterTest::i2, true}, {&RouterTest::i2, false}}},
        {"one-way intersection back", &RouterTest::c, 500, &RouterTest::a, 200, false, std::nullopt, {}},
        {"into the one-way location", &RouterTest::a, 200, &RouterTest::b, 100, false, 950,
         {{&RouterTest::i1, true}, {&RouterTest::i1, false}}},
        {"against the one-way location", &RouterTest::b, 500, &RouterTest::a, 200, false, std::nullopt, {}},
        {"against it, directions ignored", &RouterTest::b, 500, &RouterTest::a, 200, true, 1350,
         {{&RouterTest::i1, false}, {&RouterTest::i1, true}}},
        {"along a two-way location", &RouterTest::a, 300, &RouterTest::a, 100, false, 200, {}},
        {"backwards on a one-way location", &RouterTest::b, 500, &RouterTest::b, 100, false, std::nullopt, {}},
        {"backwards, directions ignored", &RouterTest::b, 500, &RouterTest::b, 100, true, 400, {}},
        {"same station on a one-way location", &RouterTest::b, 300, &RouterTest::b, 300, false, 0, {}},
        {"beyond the last end", &RouterTest::a, 2000, &RouterTest::c, 500, false, 2180,
         {{&RouterTest::i1, true}, {&RouterTest::i1, false}, {&RouterTest::i2, true}, {&RouterTest::i2, false}}},
        {"location without intersections", &RouterTest::d, 100, &RouterTest::d, 900, false, 800, {}},
        {"only one side has intersections", &RouterTest::a, 100, &RouterTest::d, 50, false, std::nullopt, {}},
        {"short loop is listed", &RouterTest::e, 0, &RouterTest::e, 1000, false, 300,
         {{&RouterTest::loop, true}, {&RouterTest::loop, false}}},
        {"one-way loop is not taken backwards", &RouterTest::e, 1000, &RouterTest::e, 0, false, 1000, {}},
        {"loop as long as the stretch is not listed", &RouterTest::f, 0, &RouterTest::f, 1000, false, 1000, {}},
    };
    for (const StationCase& row : cases) {
        // A router of its own for each row, so that directions ignored in one row do not carry
        // over to the next.
        Router router(GetProject(), false);
        if (row.ignoreDirections) {
            router.SetIgnoreDirections();
        }
        Route expected;
        for (const auto& [intersection, side] : row.route) {
            // Resolves the member pointer against this test's fixture, giving the actual
            // intersection that the router should report.
            expected.emplace_back(this->*intersection, side);
        }
        ExpectRoute(router.GetRoute(*(this->*row.from), row.fromStation, *(this->*row.to), row.toStation),
                    row.distance, expected, row.label);
    }
}

TEST_F(RouterTest, EndToEndAndLocationToLocationRoutes)
{
    Router router(GetProject(), false);
    // An intersection end to itself gives no route, unlike a station to itself, which gives a
    // route of length 0.
    EXPECT_FALSE(router.GetRoute(Router::RC(i1, true), Router::RC(i1, true)));
    // Starts on A's side of i1 and ends on C's side of i2: 50 across, 800 along B, 30 across.
    ExpectRoute(router.GetRoute(Router::RC(i1, true), Router::RC(i2, false)), 880,
                {{i1, true}, {i1, false}, {i2, true}, {i2, false}}, "end to end");
    // Travel along both end locations is free: only what lies between counts.
    ExpectRoute(router.GetRoute(*a, *c), 880, {{i1, true}, {i1, false}, {i2, true}, {i2, false}}, "A to C");
    // The only crossing between B and C leads towards C.
    EXPECT_FALSE(router.GetRoute(*c, *a));

    Router ignoring(GetProject(), false);
    ignoring.SetIgnoreDirections();
    // The same 880 as from A to C, with the crossings in reverse order and each one entered from
    // its to side.
    ExpectRoute(ignoring.GetRoute(*c, *a), 880, {{i2, false}, {i2, true}, {i1, false}, {i1, true}}, "C to A");
}

TEST_F(RouterTest, UsageBreaksCloseTheirStretch)
{
    InTransaction([&] {
        // Lies between i1 at B 0 and i2 at B 800, so it cuts the only way from A to C.
        auto* onB = new UsageBreak(*b);
        onB->NotifyCreated();
        onB->startStation.Set(300.0);
        onB->endStation.Set(400.0);
        // Reversed: blocks nothing.
        auto* reversed = new UsageBreak(*c);
        reversed->NotifyCreated();
        reversed->startStation.Set(700.0);
        reversed->endStation.Set(600.0);
    });
    struct Case {
        const char* label;
        Location* RouterTest::*from;
        double fromStation;
        Location* RouterTest::*to;
        double toStation;
        std::optional<double> distance;
    };
    // The end station 400 itself is closed, while 400.5 is open: 399.5 up to B 800, 30 across and
    // 300 along C make 729.5. The reversed break on C spans the stretch of the last row, which
    // still costs its plain 200.
    const Case cases[] = {
        {"before the break", &RouterTest::a, 200, &RouterTest::b, 200, 1050},
        {"through the break", &RouterTest::a, 200, &RouterTest::c, 500, std::nullopt},
        {"inside the break", &RouterTest::a, 200, &RouterTest::b, 350, std::nullopt},
        {"on its end station", &RouterTest::a, 200, &RouterTest::b, 400, std::nullopt},
        {"just after it", &RouterTest::b, 400.5, &RouterTest::c, 500, 729.5},
        {"reversed break", &RouterTest::c, 500, &RouterTest::c, 700, 200},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        // The second argument makes the router take in the project's usage breaks.
        Router router(GetProject(), true);
        const Router::Result result =
            router.GetRoute(*(this->*row.from), row.fromStation, *(this->*row.to), row.toStation);
        ASSERT_EQ(result.has_value(), row.distance.has_value());
        if (row.distance) {
            EXPECT_NEAR(result->first, *row.distance, 1e-9);
        }
    }

    Router without(GetProject(), false);
    // The same trip as "through the break", so it is the break alone that closes it there.
    ASSERT_TRUE(without.GetRoute(*a, 200, *c, 500));
    Router with(GetProject(), true);
    try {
        // The router holds the breaks made above, so this kind of query must be refused. The
        // expected message is the text of the failed condition and changes if that member is
        // renamed.
        with.GetRoute(*a, *c);
        FAIL() << "a location-to-location query needs a router without usage breaks";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "m_usageBreaks.empty()");
    }
}

TEST_F(RouterTest, TaskToTaskRouteRunsFromStretchEdgeToStretchEdgeWithOffsetsAndLimits)
{
    Task* source = nullptr;
    Task* destination = nullptr;
    InTransaction([&] {
        Material& cut = NewMaterial("Earth");
        Material& fill = NewMaterial("Fill");
        // Fill accepts the cut's material, so the two tasks form a possible haul.
        fill.AddOrUpdateSource(cut, 1.0);
        source = &NewTask(cut, *a, 0, 400, 400);
        destination = &NewTask(fill, *c, 400, 600, 200);
    });
    {
        // 600 along A outside the source's stretch, 880 between, 200 along C up to the
        // destination's stretch.
        Router router(GetProject(), false);
        const Router::Result result = router.GetRoute(*source, *destination, nullptr, false);
        ASSERT_TRUE(result);
        EXPECT_NEAR(result->first, 1680, 1e-9);
        EXPECT_EQ(result->second, (Route{{i1, true}, {i1, false}, {i2, true}, {i2, false}}));
    }
    InTransaction([&] {
        source->offset.Set(10.0);
        destination->offset.Set(5.0);
        // The limit lies between the bare 1680 and the 1695 with both offsets, so the pair is
        // refused only if offsets count towards the limit.
        GetProject().maximumHaulDistance.Set(std::optional<double>(1690.0));
    });
    Router router(GetProject(), false);
    EXPECT_FALSE(router.GetRoute(*source, *destination, nullptr, false));
    // The last argument true leaves the limits aside and returns the full length, 1680 + 10 + 5.
    const Router::Result unlimited = router.GetRoute(*source, *destination, nullptr, true);
    ASSERT_TRUE(unlimited);
    EXPECT_NEAR(unlimited->first, 1695, 1e-9);

    // One task on both ends adds no offset.
    Router same(GetProject(), false);
    // Source has an offset of 10, which would make this 210 if it were added for a task at both
    // ends.
    const Router::Result along = same.GetHaulRoute(*a, 100, *a, 300, source, source, nullptr, false);
    ASSERT_TRUE(along);
    EXPECT_NEAR(along->first, 200, 1e-9);
}

TEST_F(RouterTest, OneRouterAnswersASeriesOfTaskPairsAsFreshRoutersDo)
{
    // The router keeps its graph between pairs and only brings in the new free stretches;
    // a stretch over all of one-way B opens it both ways, which changes the edges too.
    std::vector<Task*> sources;
    std::vector<Task*> destinations;
    InTransaction([&] {
        Material& cut = NewMaterial("Earth");
        Material& fill = NewMaterial("Fill");
        fill.AddOrUpdateSource(cut, 1.0);
        sources = {&NewTask(cut, *a, 0, 400, 400), &NewTask(cut, *c, 300, 500, 200), &NewTask(cut, *b, 300, 400, 100)};
        // The second destination covers B from i1's end at 0 to i2's at 800, which is the stretch
        // that opens B both ways. The destination at B 100 to 200 comes later and must find B
        // one-way again.
        destinations = {&NewTask(fill, *c, 400, 600, 200), &NewTask(fill, *b, 0, 800, 800),
                        &NewTask(fill, *a, 1200, 1500, 300), &NewTask(fill, *b, 100, 200, 100)};
    });
    Router shared(GetProject(), false);
    int routes = 0;
    // The second round asks every pair again once the shared router has seen all the others, so
    // anything left over from an earlier pair shows up as a difference.
    for (int round = 0; round < 2; ++round) {
        for (Task* source : sources) {
            for (Task* destination : destinations) {
                Router fresh(GetProject(), false);
                // Limits are ignored on both routers; what is compared is the search itself.
                const Router::Result expected = fresh.GetRoute(*source, *destination, nullptr, true);
                const Router::Result result = shared.GetRoute(*source, *destination, nullptr, true);
                // Stops the test at the first mismatch and keeps the reads below valid. The round
                // in the message tells a first answer from a repeated one.
                ASSERT_EQ(result.has_value(), expected.has_value()) << round;
                if (expected) {
                    EXPECT_NEAR(result->first, expected->first, 1e-9) << round;
                    EXPECT_EQ(result->second, expected->second) << round;
                    ++routes;
                }
            }
        }
    }
    // Some pairs have a route and some have none (C leads nowhere).
    EXPECT_GT(routes, 0);
    // Three sources, four destinations and two rounds make 24 queries.
    EXPECT_LT(routes, 24);
}

TEST_F(RouterTest, SmallestSetLimitDecides)
{
    Task* source = nullptr;
    Task* destination = nullptr;
    Material* hauled = nullptr;
    Material* fill = nullptr;
    InTransaction([&] {
        hauled = &NewMaterial("Earth");
        fill = &NewMaterial("Fill");
        fill->AddOrUpdateSource(*hauled, 1.0);
        source = &NewTask(*hauled, *a, 0, 100, 100);
        destination = &NewTask(*fill, *c, 300, 400, 100);
    });
    using Limit = std::optional<double>;
    // Limits in the order source, destination, project, hauled material, destination material. The
    // code names the limit that decided: 1 to 3 for the first three, 4 for either material, and 0
    // when none is exceeded.
    struct Case {
        Limit sourceLimit, destinationLimit, projectLimit, materialLimit, destinationMaterialLimit;
        double distance;
        int code;
    };
    // On equal limits of 500 the project's code 3 wins over the source's 1. An excess of
    // 0.0000000001 is tolerated, one of 0.1 is not. In the last row 125 is within the source's 130
    // but over the 120 of the destination's material, hence 4.
    const Case cases[] = {
        {{}, {}, {}, {}, {}, 600, 0},
        {500, {}, 500, {}, {}, 600, 3},
        {500, {}, {}, {}, {}, 500.0000000001, 0},
        {500, {}, {}, {}, {}, 500.1, 1},
        {400, 300, {}, {}, {}, 350, 2},
        {{}, {}, 200, 100, {}, 150, 4},
        {130, {}, {}, {}, 120, 125, 4},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.distance);
        // Sets all five limits each time, empty ones included, so nothing remains from the row
        // before.
        InTransaction([&] {
            source->maximumHaulDistance.Set(row.sourceLimit);
            destination->maximumHaulDistance.Set(row.destinationLimit);
            GetProject().maximumHaulDistance.Set(row.projectLimit);
            hauled->maximumHaulDistance.Set(row.materialLimit);
            fill->maximumHaulDistance.Set(row.destinationMaterialLimit);
        });
        EXPECT_EQ(CheckMaximumHaulDistance(row.distance, GetProject(), source, destination, hauled), row.code);
    }
}

TEST_F(RouterTest, NonFiniteNumbersTakeNoPart)
{
    InTransaction([&] {
        // A shortcut with a broken length and one with a broken station: both must be
        // left out instead of spoiling the search.
        NewIntersection(*a, 500, *c, 500, 1, true).length.Assign(kNaN);
        NewIntersection(*a, 400, *c, 450, 1, true).stationFrom.Assign(kNaN);
        // Lies on the stretch of A that the route must drive, and has an end but no usable start.
        // It must close nothing.
        auto* broken = new UsageBreak(*a);
        broken->NotifyCreated();
        broken->startStation.Assign(kNaN);
        broken->endStation.Assign(900.0);
    });
    // Built with usage breaks, so that the broken break is read as well.
    Router router(GetProject(), true);
    ExpectRoute(router.GetRoute(*a, 200, *c, 500), 1980, {{i1, true}, {i1, false}, {i2, true}, {i2, false}},
                "around the broken shortcuts");
    // A start station that is not a number gives no route rather than an error.
    EXPECT_FALSE(router.GetRoute(*a, kNaN, *c, 500));
    router.AddStationSpan(*a, kNaN, 800);
    ExpectRoute(router.GetRoute(*a, 200, *c, 500), 1980, {{i1, true}, {i1, false}, {i2, true}, {i2, false}},
                "a broken station span is ignored");
}

TEST_F(RouterTest, TaskStretchStaysPassableInsideAUsageBreak)
{
    Task* inside = nullptr;
    Task* below = nullptr;
    Task* beyond = nullptr;
    InTransaction([&] {
        Location& g = NewLocation("G");
        Location& h = NewLocation("H");
        // The first crossing leaves G at 350, inside both the break and the task's stretch; the
        // next leaves at 800, beyond the break.
        NewIntersection(g, 350, h, 0, 10, false);
        NewIntersection(g, 800, *c, 100, 10, false);
        auto* closed = new UsageBreak(g);
        closed->NotifyCreated();
        closed->startStation.Set(300.0);
        closed->endStation.Set(400.0);
        Material& cut = NewMaterial("Earth");
        Material& fill = NewMaterial("Fill");
        fill.AddOrUpdateSource(cut, 1.0);
        inside = &NewTask(cut, g, 320, 380, 60);
        below = &NewTask(fill, h, 0, 100, 100);
        // Its stretch covers C 100, where the crossing from G 800 arrives, so the closed part of G
        // between 380 and 400 is all that stands in the way.
        beyond = &NewTask(fill, *c, 0, 200, 100);
    });
    Router router(GetProject(), true);
    // Out through the intersection end inside the stretch: only the crossing costs.
    const Router::Result out = router.GetRoute(*inside, *below, nullptr, true);
    ASSERT_TRUE(out);
    EXPECT_NEAR(out->first, 10, 1e-9);
    // The stretch does not open the rest of the break.
    EXPECT_FALSE(router.GetRoute(*inside, *beyond, nullptr, true));
}

/// A one-way road G (high to low) reached from A 1500 at G 100 (length 10, both ways), and
/// left at G 900 for C 900 (length 10, one way): a fill spread over G from 100 to 900 can
/// be reached only by driving up its own stretch, which its free stretch allows.
class TaskDistancesTest : public RouterTest {
protected:
    // The RouterTest constructor has run by now, so the locations a to e used here exist.
    TaskDistancesTest()
    {
        InTransaction([&] {
            g = &NewLocation("G", Location::Direction::HIGH_TO_LOW);
            NewIntersection(*a, 1500, *g, 100, 10, true);
            NewIntersection(*g, 900, *c, 900, 10, false);
            earth = &NewMaterial("Earth");
            clay = &NewMaterial("Clay");
            fill = &NewMaterial("Fill");
            fill->AddOrUpdateSource(*earth, 1.0);
            rockFill = &NewMaterial("Rock fill");
            rockFill->AddOrUpdateSource(*clay, 1.0);
            Material& gravel = NewMaterial("Gravel");
            Material& plant = NewMaterial("Plant");
            // The plant takes earth and yields gravel, which fill accepts too, so the project also
            // holds a material chain of two steps.
            plant.AddOrUpdateRefining(*earth, gravel, 1.0);
            fill->AddOrUpdateSource(gravel, 1.0);
            cutA = &NewTask(*earth, *a, 0, 400, 400);
            cutC = &NewTask(*earth, *c, 300, 500, 200);
            cutE = &NewTask(*earth, *e, 0, 50, 50);
            cutG = &NewTask(*earth, *g, 500, 600, 100);
            fillA = &NewTask(*fill, *a, 600, 1000, 400);
            fillB = &NewTask(*fill, *b, 300, 400, 100);
            fillG = &NewTask(*fill, *g, 100, 900, 800);
            fillG->offset.Set(5.0);
            fillD = &NewTask(*fill, *d, 0, 100, 100);
            fillE = &NewTask(*fill, *e, 950, 1000, 50);
            farFill = &NewTask(*fill, *b, 500, 600, 100);
            // Far below the 1150 that the haul from cutA needs, so this fill is reachable but over
            // its limit.
            farFill->maximumHaulDistance.Set(std::optional<double>(100.0));
            rock = &NewTask(*rockFill, *a, 1600, 1800, 200);
            // This task and the next are not kept in members; they join the test that walks all
            // tasks of the project.
            NewTask(plant, *b, 600, 700, 100);
            NewTask(*fill, *c, 0, 100, 100);
        });
    }

public:
    // Public for the same reason as in the base fixture: the case table takes pointers to these
    // members.
    Location* g = nullptr;
    Material* earth = nullptr;
    Material* clay = nullptr;
    Material* fill = nullptr;
    Material* rockFill = nullptr;
    Task* cutA = nullptr;
    Task* cutC = nullptr;
    Task* cutE = nullptr;
    Task* cutG = nullptr;
    Task* fillA = nullptr;
    Task* fillB = nullptr;
    Task* fillG = nullptr;
    Task* fillD = nullptr;
    Task* fillE = nullptr;
    Task* farFill = nullptr;
    Task* rock = nullptr;
};

TEST_F(TaskDistancesTest, OneSearchFromATaskGivesEachPartnerItsOwnRouteAndStatus)
{
    struct Case {
        const char* label;
        Task* TaskDistancesTest::*source;
        Task* TaskDistancesTest::*destination;
        HaulStatus status;
        std::optional<double> distance;
    };
    // A distance is expected even where the haul is refused by a limit or by the material; it is
    // missing only for NoRoute. For example, farFill needs 600 along A, 50 across and 500 up B,
    // 1150 in all.
    const Case cases[] = {
        // Between the stretches' edges, 200 along A.
        {"same location", &TaskDistancesTest::cutA, &TaskDistancesTest::fillA, HaulStatus::Ok, 200},
        // 600 along A, 50 across, 300 up B.
        {"across an intersection", &TaskDistancesTest::cutA, &TaskDistancesTest::fillB, HaulStatus::Ok, 950},
        // 1100 along A, 10 across, up G inside the fill's stretch, and its offset.
        {"the fill's stretch opens its one-way road", &TaskDistancesTest::cutA, &TaskDistancesTest::fillG,
         HaulStatus::Ok, 1115},
        // 50 to the loop, 100 over it, 50 beyond.
        {"over a loop", &TaskDistancesTest::cutE, &TaskDistancesTest::fillE, HaulStatus::Ok, 200},
        // 400 down G outside the cut, 10 across, 500 along A up to the fill.
        {"down a one-way road", &TaskDistancesTest::cutG, &TaskDistancesTest::fillA, HaulStatus::Ok, 910},
        {"one-way crossings lead nowhere", &TaskDistancesTest::cutC, &TaskDistancesTest::fillB,
         HaulStatus::NoRoute, std::nullopt},
        {"a road without intersections", &TaskDistancesTest::cutA, &TaskDistancesTest::fillD, HaulStatus::NoRoute,
         std::nullopt},
        {"over the fill's limit", &TaskDistancesTest::cutA, &TaskDistancesTest::farFill,
         HaulStatus::DestinationMaxDistanceExceeded, 1150},
        {"a fill that does not take earth", &TaskDistancesTest::cutA, &TaskDistancesTest::rock,
         HaulStatus::NotSuitable, 1200},
    };
    // One checker serves every row, so its answers must not depend on the rows asked before.
    HaulChecker checker(GetProject());
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        const Task& source = *(this->*row.source);
        const Task& destination = *(this->*row.destination);
        // Compared exactly, without a tolerance: the lengths are whole numbers, which a double
        // adds without rounding.
        const std::pair<HaulStatus, std::optional<double>> expected(row.status, row.distance);
        EXPECT_EQ(checker.GetHaulStatus(source, destination, nullptr), expected);
        // The flag tells whether the first task is the source. Asking from the source's side and
        // from the destination's side must both give the answer of the single query above.
        EXPECT_EQ(checker.GetHaulStatuses(source, {&destination}, true), std::vector{expected});
        EXPECT_EQ(checker.GetHaulStatuses(destination, {&source}, false), std::vector{expected});
    }
}

TEST_F(TaskDistancesTest, EveryPairComesOutAsARouteOfItsOwnToTheLastBit)
{
    std::vector<const Task*> tasks;
    // The list serves as both sides, so pairs that make no sensible haul and each task paired with
    // itself are included.
    for (const Task* task : GetProject().GetTasks(true)) {
        tasks.push_back(task);
    }
    int routes = 0;
    for (const bool taskIsSource : {true, false}) {
        for (const Task* task : tasks) {
            Router router(GetProject(), false);
            // One call answers for all partners, and entry i belongs to tasks[i].
            const std::vector<std::optional<double>> distances = router.GetTaskDistances(*task, tasks, taskIsSource);
            ASSERT_EQ(distances.size(), tasks.size());
            for (std::size_t i = 0; i < tasks.size(); ++i) {
                // With the flag false the single task is the destination and the list holds the
                // sources, so the ends swap for the reference query.
                const Task& source = taskIsSource ? *task : *tasks[i];
                const Task& destination = taskIsSource ? *tasks[i] : *task;
                Router fresh(GetProject(), false);
                const Router::Result expected = fresh.GetRoute(source, destination, nullptr, true);
                SCOPED_TRACE(::testing::Message() << taskIsSource << " " << task->GetName() << " " << i);
                ASSERT_EQ(distances[i].has_value(), expected.has_value());
                if (expected) {
                    // Exact equality on purpose: the shared search must give the very same double
                    // as a search for one pair.
                    EXPECT_EQ(*distances[i], expected->first);
                    ++routes;
                }
            }
        }
    }
    // Some pairs have a route and some have none.
    EXPECT_GT(routes, 0);
    // Two directions over all ordered pairs are the upper bound; staying below it proves that
    // missing routes were compared too.
    EXPECT_LT(routes, static_cast<int>(2 * tasks.size() * tasks.size()));
}

// Based directly on HaulTestBase, so the hand-made network of RouterTest does not mix with the
// random one.
class TaskDistancesNetworkTest : public HaulTestBase {};

TEST_F(TaskDistancesNetworkTest, OnARandomNetworkEveryPairComesOutAsARouteOfItsOwn)
{
    // One-way roads and crossings, loops, ends at one station and overlapping stretches, on
    // whole numbers so that every sum is exact.
    std::mt19937 random(89);
    // Gives a whole number from 0 to count - 1, so pick(10) is a valid index into the ten
    // locations.
    const auto pick = [&random](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    std::vector<Task*> tasks;
    InTransaction([&] {
        std::vector<Location*> locations;
        const Location::Direction directions[] = {Location::Direction::TWO_WAY, Location::Direction::LOW_TO_HIGH,
                                                  Location::Direction::HIGH_TO_LOW};
        for (int k = 0; k < 10; ++k) {
            locations.push_back(&NewLocation("L" + std::to_string(k), directions[pick(3)]));
        }
        for (int k = 0; k < 24; ++k) {
            // Stations run from 0 to 1000 in steps of 50 and lengths from 0 to 190 in steps of 10.
            // Both ends may fall on one location, which makes a loop, and a crossing may cost
            // nothing.
            NewIntersection(*locations[pick(10)], 50.0 * pick(21), *locations[pick(10)], 50.0 * pick(21),
                                    10.0 * pick(20), pick(2) == 0);
        }
        Material& earth = NewMaterial("Earth");
        for (int k = 0; k < 30; ++k) {
            const double from = 50.0 * pick(20);
            // A stretch is 50 to 300 long and may end as far out as 1250, beyond the last possible
            // crossing at 1000.
            Task& task = NewTask(earth, *locations[pick(10)], from, from + 50.0 * (1 + pick(6)), 100);
            // Half of the picks give an offset of 5 and the rest none, so the offset handling is
            // compared as well.
            task.offset.Set(5.0 * pick(2));
            tasks.push_back(&task);
        }
    });
    const std::vector<const Task*> partners(tasks.begin(), tasks.end());
    int routes = 0;
    for (const bool taskIsSource : {true, false}) {
        for (const Task* task : partners) {
            // One router per task and direction answers for all 30 partners, while each reference
            // route below gets a router of its own.
            Router router(GetProject(), false);
            const std::vector<std::optional<double>> distances =
                router.GetTaskDistances(*task, partners, taskIsSource);
            for (std::size_t i = 0; i < partners.size(); ++i) {
                Router fresh(GetProject(), false);
                const Router::Result expected = taskIsSource ? fresh.GetRoute(*task, *partners[i], nullptr, true)
                                                             : fresh.GetRoute(*partners[i], *task, nullptr, true);
                ASSERT_EQ(distances[i].has_value(), expected.has_value()) << taskIsSource << " " << i;
                if (expected) {
                    EXPECT_EQ(*distances[i], expected->first) << taskIsSource << " " << i;
                    ++routes;
                }
            }
        }
    }
    // Out of 1800 queries (two directions, 30 by 30 tasks) more than 100 must have a route, or the
    // comparison would mostly match missing routes with each other.
    EXPECT_GT(routes, 100);
}

}  // namespace
}  // namespace mw::domain::test
