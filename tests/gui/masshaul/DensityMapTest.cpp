/*
 * Checks how density maps are built, queried, turned into stacked polygon outlines and carried
 * onto a location axis. Maps are written as lists of (from, to, value) segments, so expected
 * results can be read straight from the test. The polygon tests lay amounts on a base map and
 * compare outline points, polygon counts or the texts of failed checks. The scene tests need a
 * shown axis first: a fixture creates locations, makes one of them or a layout active, shows the
 * axis, and only then converts station densities to x densities.
 */
#include <optional>
#include <string>
#include <vector>

#include <QPolygonF>

#include <gtest/gtest.h>

#include "../graphics/AxisTestView.h"
#include "GuiTestUtils.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/tasks/Chunk.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/masshaul/DensityMap.h"
#include "presentation/charts/LocationLayout.h"

namespace mw::gui {
namespace {

using Interval = DensityMap::interval_type;
using Points = std::vector<QPointF>;

// Segments are added with +=, so overlapping ones sum their values. A segment of value 0 stays in
// the map as covered ground, which differs from a gap: later tests expect 0.0 inside such a
// segment and no value in a gap.
DensityMap MakeMap(std::initializer_list<std::tuple<double, double, double>> segments)
{
    DensityMap map;
    for (const auto& [from, to, value] : segments) {
        map += std::make_pair(Interval::right_open(from, to), value);
    }
    return map;
}

Points PointsOf(const QPolygonF& polygon)
{
    return Points(polygon.begin(), polygon.end());
}

// Returns the text of a std::exception, or a fixed phrase when nothing was thrown, so a check that
// fails to fire shows up as a text mismatch. Exceptions of other types pass through.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

TEST(MakePolygonsTest, ARectangleIsClosedTopLeftTopRightBottomRightBottomLeft)
{
    // The amount 0.1 stands on the base 0.05, so the rectangle spans y 0.05 to 0.15. The first
    // point is repeated to close the outline. QPointF compares approximately, which absorbs the
    // rounding of 0.05 + 0.1.
    const auto polygons = MakePolygons(MakeMap({{0.2, 0.4, 0.1}}), MakeMap({{0.0, 1.0, 0.05}}));
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(PointsOf(polygons[0]),
              Points({{0.2, 0.05}, {0.4, 0.05}, {0.4, 0.15}, {0.2, 0.15}, {0.2, 0.05}}));
}

TEST(MakePolygonsTest, AnAmountOverSeveralBaseStepsStandsOnEachOfThem)
{
    // The base steps cut the amount into four pieces. At height 0.1 they cover y 0..0.1,
    // 0.05..0.15, 0.12..0.22 and 0.08..0.18, so each overlaps the next. At height 0.01 they cover
    // 0..0.01, 0.05..0.06, 0.12..0.13 and 0.08..0.09, and none meet.
    const DensityMap base = MakeMap({{0.0, 0.2, 0.0}, {0.2, 0.3, 0.05}, {0.3, 0.5, 0.12}, {0.5, 1.0, 0.08}});
    const auto polygons = MakePolygons(MakeMap({{0.1, 0.6, 0.1}}), base);
    // Each piece meets its neighbour in y, so all four form one outline that steps with the
    // base: the tops from left to right, then the bottoms back.
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(PointsOf(polygons[0]), Points({{0.1, 0.0},
                                             {0.2, 0.0},
                                             {0.2, 0.05},
                                             {0.3, 0.05},
                                             {0.3, 0.12},
                                             {0.5, 0.12},
                                             {0.5, 0.08},
                                             {0.6, 0.08},
                                             {0.6, 0.18},
                                             {0.5, 0.18},
                                             {0.5, 0.22},
                                             {0.3, 0.22},
                                             {0.3, 0.15},
                                             {0.2, 0.15},
                                             {0.2, 0.1},
                                             {0.1, 0.1},
                                             {0.1, 0.0}}));
    // One polygon per piece when the same amount is thin enough to leave gaps between them.
    EXPECT_EQ(MakePolygons(MakeMap({{0.1, 0.6, 0.01}}), base).size(), 4u);
}

TEST(MakePolygonsTest, NeighboursJoinOnlyWhenTheyTouchInXAndMeetInY)
{
    struct Case {
        const char* name;
        DensityMap base;
        DensityMap amounts;
        std::size_t polygons;
    };
    // A piece covers y from the base value to base plus amount. In the first case that is 0..0.1
    // beside 0.3..0.4, hence two polygons; with a base step of 0.1 it is 0..0.1 beside 0.1..0.2,
    // hence one. In x, a gap of 1e-10 still counts as touching.
    const Case cases[] = {
        // A base step higher than the amount leaves a vertical gap between the pieces.
        {"gap in y", MakeMap({{0.0, 0.5, 0.0}, {0.5, 1.0, 0.3}}), MakeMap({{0.2, 0.8, 0.1}}), 2},
        // Exactly the amount's height: the pieces touch at one corner.
        {"touching in y", MakeMap({{0.0, 0.5, 0.0}, {0.5, 1.0, 0.1}}), MakeMap({{0.2, 0.8, 0.1}}), 1},
        {"overlapping in y", MakeMap({{0.0, 1.0, 0.0}}), MakeMap({{0.2, 0.5, 0.1}, {0.5, 0.8, 0.3}}), 1},
        {"apart in x", MakeMap({{0.0, 1.0, 0.0}}), MakeMap({{0.1, 0.2, 0.1}, {0.3, 0.4, 0.1}}), 2},
        {"within tolerance in x", MakeMap({{0.0, 1.0, 0.0}}),
         MakeMap({{0.1, 0.2, 0.1}, {0.2 + 1e-10, 0.4, 0.1}}), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakePolygons(c.amounts, c.base).size(), c.polygons) << c.name;
    }
}

TEST(MakePolygonsTest, TheChecksNameWhatTheBaseFailsToCover)
{
    struct Case {
        const char* name;
        DensityMap base;
        DensityMap amounts;
        std::string message;
    };
    // The messages are compared in full and contain the text of the failed condition, so rewording
    // a condition in MakePolygons changes the expected string here. The base with a gap passes
    // both range checks, since 0..1 encloses 0.2..0.4, and fails only when a base interval is
    // looked up for the amount.
    const Case cases[] = {
        {"empty base", DensityMap(), MakeMap({{0.2, 0.4, 0.1}}), "GetIntervalContainerStart: Empty intervals"},
        {"base starts later", MakeMap({{0.3, 1.0, 0.0}}), MakeMap({{0.2, 0.4, 0.1}}),
         "mw::utils::GetIntervalContainerStart(base) <= mw::utils::GetIntervalContainerStart(amounts)"},
        {"base ends earlier", MakeMap({{0.0, 0.3, 0.0}}), MakeMap({{0.2, 0.4, 0.1}}),
         "mw::utils::GetIntervalContainerEnd(base) >= mw::utils::GetIntervalContainerEnd(amounts)"},
        {"base with a gap", MakeMap({{0.0, 0.1, 0.0}, {0.5, 1.0, 0.0}}), MakeMap({{0.2, 0.4, 0.1}}),
         "iBase != base.end()"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageOf([&] { MakePolygons(c.amounts, c.base); }), c.message) << c.name;
    }
}

TEST(MakePolygonsTest, EmptyAmountsGiveNoPolygonsWhateverTheBase)
{
    // Empty amounts have to return before the base is examined: an empty base throws as soon as
    // there is an amount to place.
    EXPECT_TRUE(MakePolygons(DensityMap(), DensityMap()).empty());
    EXPECT_TRUE(MakePolygons(DensityMap(), MakeMap({{0.0, 1.0, 0.0}})).empty());
}

TEST(DensityMapTest, SegmentsAddTheirAmountPerStationAndKeepZeros)
{
    domain::ChunkVector segments(3);
    segments[0].cellStart = 100.0;
    segments[0].cellEnd = 200.0;
    segments[0].amount = 500.0;
    // Worked from high to low stations.
    segments[1].cellStart = 300.0;
    segments[1].cellEnd = 150.0;
    segments[1].amount = 300.0;
    segments[2].cellStart = 400.0;
    segments[2].cellEnd = 500.0;
    segments[2].amount = 0.0;
    // The first chunk gives 500 / 100 = 5 per station. The second runs backwards over 150 stations
    // and gives 300 / 150 = 2, not a negative density. They overlap on 150..200, where 5 + 2 = 7.
    // The empty chunk still leaves 400..500 in the map.
    const DensityMap map = MakeDensityMap(segments);
    EXPECT_EQ(map, MakeMap({{100, 150, 5.0}, {150, 200, 7.0}, {200, 300, 2.0}, {400, 500, 0.0}}));

    // A chunk of zero length has no stations to spread its amount over, so it adds nothing instead
    // of dividing by zero.
    domain::ChunkVector point(1);
    point[0].cellStart = point[0].cellEnd = 250.0;
    point[0].amount = 100.0;
    EXPECT_TRUE(MakeDensityMap(point).empty());
}

TEST(DensityMapTest, TheMaximumIsNeverBelowZero)
{
    EXPECT_EQ(GetMaximumValue(DensityMap()), 0.0);
    EXPECT_EQ(GetMaximumValue(MakeMap({{0, 1, -3.0}, {1, 2, -1.0}})), 0.0);
    EXPECT_EQ(GetMaximumValue(MakeMap({{0, 1, 2.0}, {1, 2, 4.5}, {2, 3, 1.0}})), 4.5);
}

TEST(DensityMapTest, ValuesAtPointsCountTheOpenEndBeforeAGap)
{
    const DensityMap map = MakeMap({{0.1, 0.3, 2.0}, {0.3, 0.4, 0.0}, {0.6, 0.8, 1.0}});
    struct Case {
        double x;
        std::optional<double> value;
    };
    // At 0.3 the following interval wins, so the value is 0.0 and not 2.0. At 0.4 and 0.8 nothing
    // follows directly, so the open end still belongs to the interval before it. The tolerance
    // there accepts 5e-10 but not 1e-6, and a point 1e-6 before a start has no value.
    const Case cases[] = {{0.1, 2.0},       {0.2, 2.0},         {0.3, 0.0}, {0.4, 0.0},  {0.4 + 5e-10, 0.0},
                          {0.4 + 1e-6, {}}, {0.5, {}},          {0.8, 1.0}, {0.05, {}},  {0.9, {}},
                          {0.6, 1.0},       {0.6 - 1e-6, {}}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetValueAt(map, c.x), c.value) << c.x;
    }
    EXPECT_EQ(GetValueAt(DensityMap(), 0.5), std::nullopt);
}

TEST(DensityMapTest, TheNearestPositiveXPrefersTheHigherSideOnATie)
{
    const DensityMap map = MakeMap({{0.0, 0.25, 1.0}, {0.25, 0.5, 0.0}, {0.5, 0.6, -1.0}, {0.75, 1.0, 2.0}});
    struct Case {
        double x;
        std::optional<double> nearest;
    };
    // Positive over [0, 0.25) and [0.75, 1): the gap between runs from 0.25 to 0.75.
    const Case cases[] = {{0.1, 0.1}, {-1.0, 0.0}, {2.0, 1.0}, {0.3, 0.25}, {0.7, 0.75}, {0.5, 0.75}};
    for (const Case& c : cases) {
        // From 0.3 the end at 0.25 is nearer than 0.75. From 0.5 both are 0.25 away and the higher
        // one is returned. The result can be the open end of a positive interval, where the map
        // itself holds 0.
        const std::optional<double> nearest = FindNearestPositive(map, c.x);
        ASSERT_TRUE(nearest.has_value()) << c.x;
        EXPECT_NEAR(*nearest, *c.nearest, 1e-12) << c.x;
    }
    EXPECT_EQ(FindNearestPositive(MakeMap({{0.1, 0.2, 0.0}, {0.3, 0.4, -1.0}}), 0.2), std::nullopt);
    EXPECT_EQ(GetPositivePart(map), MakeMap({{0.0, 0.25, 1.0}, {0.75, 1.0, 2.0}}));
}

class SceneDensityMapTest : public test::GuiTest {
protected:
    // The first coordinate of each point is the station, so the line runs from station `from` to
    // station `to` with a matching length. The pointer is dereferenced right after InTransaction,
    // which relies on the callback having run by then.
    domain::Location& NewLine(const std::string& name, double from, double to)
    {
        domain::Location* location = nullptr;
        InTransaction([&] {
            location = &domain::test::CreateStraightLocation(Project(), name, {from, 0.0, 0.0}, {to, to - from, 0.0});
        });
        return *location;
    }
    // Makes the given location or layout active before the axis is constructed and shown. The view
    // is then set to x 0..1, the range in which the tests state their expected positions.
    LocationAxis& ShowAxis(domain::Object* active)
    {
        InTransaction([&] {
            presentation::FindSettings(Project())->timeLocationViewSettings()->activeLocation.Set(active);
        });
        auto* axis = new LocationAxis(m_view);
        m_view.Show(axis, nullptr, QSize(800, 300));
        m_view.ShowRange(0.0, 1.0);
        return *axis;
    }

    test::AxisTestView m_view;
};

TEST_F(SceneDensityMapTest, AmountsSpreadEvenlyOverTheStretchesThatShowThem)
{
    domain::Location& main = NewLine("Main", 0, 100);
    domain::Location& side = NewLine("Side", 0, 20);
    presentation::LocationLayout* root = nullptr;
    InTransaction([&] {
        // Each layout is announced with NotifyCreated before a child is built on it. The side has
        // no stack station and sits at station 50 of its parent, which splits the main line there.
        root = new presentation::LocationLayout(*presentation::FindSettings(Project()));
        root->NotifyCreated();
        auto* mainLayout = new presentation::LocationLayout(*root, main);
        mainLayout->NotifyCreated();
        auto* sideLayout = new presentation::LocationLayout(*mainLayout, side);
        sideLayout->NotifyCreated();
        sideLayout->stackStation.Set(std::nullopt);
        sideLayout->stationParent.Set(50.0);
    });
    const LocationAxis& axis = ShowAxis(root);
    // Main 0..50, the side, main 50..100 over 120 station units. Stations 25 to 75 hold
    // 2 per station, 100 in all, shown over x 25/120..50/120 and 70/120..95/120.
    const DensityMap scene = MakeSceneDensityMap(axis, main, MakeMap({{25, 75, 2.0}}), 3.0);
    ASSERT_EQ(std::distance(scene.begin(), scene.end()), 2);
    const double width = 50.0 / 120.0;
    double total = 0.0;
    for (const auto& [interval, value] : scene) {
        // The two stretches are 25 units each, together 50 / 120 of the axis. The density is 100 /
        // (50 / 120) = 240, times the factor 3 = 720 in both stretches, and the area under them
        // comes back to 100 * 3 = 300.
        EXPECT_NEAR(value, 100.0 / width * 3.0, 1e-9);
        total += (interval.upper() - interval.lower()) * value;
    }
    EXPECT_NEAR(total, 300.0, 1e-9);
    EXPECT_NEAR(scene.begin()->first.lower(), 25.0 / 120.0, 1e-12);
    EXPECT_NEAR(scene.rbegin()->first.upper(), 95.0 / 120.0, 1e-12);
}

TEST_F(SceneDensityMapTest, StationsOffTheAxisCarryNothing)
{
    domain::Location& main = NewLine("Main", 1000, 3000);
    domain::Location& other = NewLine("Other", 0, 10);
    const LocationAxis& axis = ShowAxis(&main);
    // A station interval is shown only when both its ends are on the axis; the whole 500 of
    // 1000..1500 lands on x 0..0.25.
    const DensityMap scene =
        MakeSceneDensityMap(axis, main, MakeMap({{500, 900, 1.0}, {1000, 1500, 1.0}, {4000, 5000, 1.0}}), 1.0);
    ASSERT_EQ(std::distance(scene.begin(), scene.end()), 1);
    EXPECT_NEAR(scene.begin()->first.lower(), 0.0, 1e-12);
    EXPECT_NEAR(scene.begin()->first.upper(), 0.25, 1e-12);
    EXPECT_NEAR(scene.begin()->second, 500.0 / 0.25, 1e-9);
    // The other location is not on this axis at all, so even an interval within its own stations
    // yields an empty map.
    EXPECT_TRUE(MakeSceneDensityMap(axis, other, MakeMap({{0, 10, 1.0}}), 1.0).empty());
}

}  // namespace
}  // namespace mw::gui
