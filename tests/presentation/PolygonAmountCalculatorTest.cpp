/*
 * Checks how an amount of work at a location becomes rates over time, limited to a set of areas.
 * The fixture makes two materials, of which only the first gets a coefficient, and its helpers
 * build outlined locations, a road with stations and map polygons, each inside a transaction. A
 * test constructs a calculator from the project, the coefficients and the areas, lets it add to a
 * Data object, and then integrates the rate map and looks at its interval bounds. Data accumulates
 * over calls, so a fresh one is needed wherever a single result is to be checked.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PresentationTestUtils.h"
#include "date/Date.h"
#include "date/TimeDuration.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "presentation/charts/PolygonAmountCalculator.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::presentation::test {
namespace {

using date::Date;
using domain::Location;
using geometry::Point;
using Calculator = PolygonAmountCalculator;

const Date kDay0(2020, 3, 1);
// The offset goes through seconds at 86400 to the day, so fractions work: Day(0.5) is 43200
// seconds after kDay0.
Date Day(double days)
{
    return kDay0 + date::Seconds(days * 86400.0);
}

/// The amount a rate map holds: Σ rate x length of its intervals in seconds.
double Total(const DateRateMap& series)
{
    double total = 0.0;
    for (const auto& [interval, rate] : series) {
        // The rates are per second, so the length must be in seconds too: 200 spread over Day(0)
        // to Day(10) is a rate of 200 / 864000, and multiplying by 864000 gives the 200 back.
        total += rate * static_cast<double>(interval.upper().ToTimeT() - interval.lower().ToTimeT());
    }
    return total;
}

// The corners go round the rectangle in order, starting at (x1, y1), so the edges don't cross and
// the area is (x2 - x1) * (y2 - y1).
std::vector<Point> Rectangle(double x1, double y1, double x2, double y2)
{
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

class PolygonAmountCalculatorTest : public PresentationTest {
protected:
    // Both materials belong to the fixture's project. Only m_material enters Coefficients, which
    // leaves m_other as the material that has to be passed over.
    PolygonAmountCalculatorTest()
    {
        InTransaction([&] {
            m_material = new domain::Material(static_cast<domain::Object&>(GetProject()));
            m_material->NotifyCreated();
            m_other = new domain::Material(static_cast<domain::Object&>(GetProject()));
            m_other->NotifyCreated();
        });
    }

    /// A location with an outline only (no centerline): its work spreads evenly.
    Location& NewOutlined(const std::vector<Point>& outline, domain::Object* parent = nullptr)
    {
        // The return type is spelled out because a lambda that returns *location would otherwise
        // deduce a value and copy the object instead of handing on a reference.
        return InTransaction([&]() -> Location& {
            auto* location = parent != nullptr ? new Location(*parent) : new Location(GetProject());
            location->NotifyCreated();
            location->SetCustomPolygon(true);
            location->SetPolygonPoints(outline);
            return *location;
        });
    }

    /// A road along y = 5 whose stations are the x coordinates from -10 to 110, with the
    /// outline [-10, 110] x [0, 10].
    Location& NewRoad()
    {
        Location& road = NewOutlined(Rectangle(-10, 0, 110, 10));
        InTransaction([&] {
            // The arguments are the station and then the point. With the station equal to x, an
            // area over x 40 to 60 covers exactly the stations 40 to 60.
            road.SetCenterlinePoint(-10, -10, 5);
            road.SetCenterlinePoint(110, 110, 5);
        });
        return road;
    }

    // The polygon is made under the map view's settings, not under the project's locations. The
    // calculator takes such polygons and locations alike in its set of areas.
    Polygon& NewMapPolygon(const std::vector<Point>& points)
    {
        return InTransaction([&]() -> Polygon& {
            auto* polygon = new Polygon(points, *GetSettings().mapViewSettings());
            polygon->NotifyCreated();
            return *polygon;
        });
    }

    // A material that has no key here isn't counted. For m_material the coefficient multiplies the
    // amount, so 100 at 2.0 gives 200.
    Calculator::MaterialMap Coefficients(double coefficient) const { return {{m_material, coefficient}}; }

    domain::Material* m_material = nullptr;
    domain::Material* m_other = nullptr;
};

// The share is the part of the location's plane area that lies in the union of the areas. For
// "half inside", x 50 to 100 of 0 to 100 is 500 of 1000, so 100 * 2 * 0.5 = 100.
TEST_F(PolygonAmountCalculatorTest, AmountsAreSharedByPlaneAreaInsideTheAreas)
{
    // The stretch [0, 100] x [0, 10] (area 1000) of an outlined location.
    Location& stretch = NewOutlined(Rectangle(0, 0, 100, 10));
    struct Case {
        const char* label;
        std::vector<std::vector<Point>> areas;
        double expected;  // of an amount 100 at coefficient 2
    };
    const Case cases[] = {
        {"no areas: everything counts", {}, 200},
        {"half inside", {Rectangle(50, -10, 150, 20)}, 100},
        // A triangle over x 0..100 with apex (0, 10): inside it half of the stretch.
        {"triangle", {{{0, 0}, {100, 0}, {0, 10}}}, 100},
        // [60, 100] x [0, 10] is 400, its overlap with [40, 80] x [0, 10] counted once: 600.
        {"overlapping areas count once", {Rectangle(40, -5, 80, 15), Rectangle(60, -5, 120, 15)}, 120},
        {"outside every area", {Rectangle(200, 0, 300, 10)}, 0},
        {"covering the whole stretch", {Rectangle(-1, -1, 101, 11)}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Calculator::AreaSet areas;
        for (const auto& points : c.areas) {
            areas.insert(&NewMapPolygon(points));
        }
        // The calculator receives the areas when it is constructed, so the set has to be filled
        // before this point.
        const Calculator calculator(GetProject(), Coefficients(2.0), areas);
        Calculator::Data data;
        // The last argument asks for even work and is false here, yet the single interval still
        // has to run from Day(0) to Day(10), because this location has no centerline to work
        // along.
        calculator.Calculate(data, stretch, *m_material, 100.0, 0, 100, Day(0), Day(10), false);
        EXPECT_NEAR(Total(data.series), c.expected, 1e-6);
        EXPECT_NEAR(Total(data.seriesByMaterial[m_material]), c.expected, 1e-6);
        if (c.expected > 0) {
            // Without a centerline the work is spread over the whole time.
            ASSERT_EQ(std::distance(data.series.begin(), data.series.end()), 1);
            EXPECT_EQ(data.series.begin()->first.lower(), Day(0));
            EXPECT_EQ(data.series.begin()->first.upper(), Day(10));
        } else {
            // A share of zero must add nothing at all, not an interval with a zero rate.
            EXPECT_TRUE(data.series.empty());
        }
    }
}

// The same share can be placed in time in two ways. Along the stations, the work is in the area
// only while it passes there; evenly, the area's share is spread over the whole period. The total
// is 20 both ways, since 200 of the stretch's 1000 area units lie in the middle polygon.
TEST_F(PolygonAmountCalculatorTest, WorkAlongTheStationsIsCountedWhenItPassesTheArea)
{
    Location& road = NewRoad();
    Polygon& middle = NewMapPolygon(Rectangle(40, -5, 60, 15));
    Polygon& everything = NewMapPolygon(Rectangle(-50, -50, 150, 50));
    struct Case {
        const char* label;
        Polygon* area;
        bool evenly;
        Date from, to;
        double amount;
    };
    const Case cases[] = {
        // Stations 40 to 60 of a stretch 0 to 100 worked over days 0 to 10: days 4 to 6.
        {"along the stations", &middle, false, Day(4), Day(6), 20},
        {"evenly", &middle, true, Day(0), Day(10), 20},
        {"first share covers the stretch", &everything, false, Day(0), Day(10), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Calculator calculator(GetProject(), Coefficients(1.0), {c.area});
        Calculator::Data data;
        calculator.Calculate(data, road, *m_material, 100.0, 0, 100, Day(0), Day(10), c.evenly);
        // A fatal check, because the next lines dereference begin(), which an empty map doesn't
        // allow.
        ASSERT_EQ(std::distance(data.series.begin(), data.series.end()), 1);
        EXPECT_EQ(data.series.begin()->first.lower(), c.from);
        EXPECT_EQ(data.series.begin()->first.upper(), c.to);
        EXPECT_NEAR(Total(data.series), c.amount, 1e-6);
    }
}

// A location used as an area brings its descendants with it. Work at the area or below it counts
// in full, whatever the outlines say, while work at other locations is measured against the
// outlines of the whole subtree.
TEST_F(PolygonAmountCalculatorTest, AreaLocationsCountTheirWholeSubtreeWithoutGeometry)
{
    Location& area = NewOutlined(Rectangle(0, 0, 10, 10));
    // With an empty outline there is nothing to intersect, so the full 30 can only come from its
    // place below the area.
    Location& below = NewOutlined({}, &area);
    Location& elsewhere = NewOutlined(Rectangle(500, 500, 600, 600));
    // A location below the area lying outside its outline still counts for it in full.
    Location& inside = NewOutlined(Rectangle(1000, 0, 1010, 10), &below);
    // Half of it lies on the outline of `inside`, which is part of the area's shape.
    Location& crossing = NewOutlined(Rectangle(1005, 0, 1015, 10));
    const Calculator calculator(GetProject(), Coefficients(1.0), {&area});
    struct Case {
        const char* label;
        const Location* location;
        double expected;
    };
    // The outline of `crossing` covers x 1005 to 1015 and that of `inside` ends at 1010, so 5 of
    // 10 units overlap and 30 * 0.5 = 15 remains.
    const Case cases[] = {{"the area", &area, 30}, {"child without geometry", &below, 30},
                          {"grandchild", &inside, 30}, {"unrelated", &elsewhere, 0},
                          {"crossing an outline below the area", &crossing, 15}};
    for (const Case& c : cases) {
        Calculator::Data data;
        calculator.Calculate(data, *c.location, *m_material, 30.0, 0, 100, Day(1), Day(2), false);
        EXPECT_NEAR(Total(data.series), c.expected, 1e-6) << c.label;
    }
}

TEST_F(PolygonAmountCalculatorTest, SkippedAmountsAndDateFallbacks)
{
    Location& stretch = NewOutlined(Rectangle(0, 0, 100, 10));
    const Calculator calculator(GetProject(), Coefficients(2.0), {});
    const Date projectStart = GetProject().startTime();
    struct Case {
        const char* label;
        const domain::Material* material;
        double amount;
        Date start, finish;
        double expected;
        Date from, to;
    };
    // Amounts that are negative or as small as 1e-10 are dropped. Reversed dates are swapped, and
    // an empty or half-known period becomes one second, which keeps the rate finite while the
    // total stays 10 * 2 = 20.
    const Case cases[] = {
        {"uncounted material", m_other, 10, Day(0), Day(1), 0, {}, {}},
        {"zero amount", m_material, 1e-10, Day(0), Day(1), 0, {}, {}},
        {"negative amount", m_material, -5, Day(0), Day(1), 0, {}, {}},
        {"reversed dates", m_material, 10, Day(1), Day(0), 20, Day(0), Day(1)},
        {"start equals finish: one second", m_material, 10, Day(3), Day(3), 20, Day(3), Day(3) + date::Seconds(1)},
        {"both dates invalid: the project start", m_material, 10, Date(), Date(), 20, projectStart,
         projectStart + date::Seconds(1)},
        {"finish invalid", m_material, 10, Day(2), Date(), 20, Day(2), Day(2) + date::Seconds(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Calculator::Data data;
        calculator.Calculate(data, stretch, *c.material, c.amount, 0, 100, c.start, c.finish, true);
        EXPECT_NEAR(Total(data.series), c.expected, 1e-9);
        if (c.expected > 0) {
            ASSERT_EQ(std::distance(data.series.begin(), data.series.end()), 1);
            EXPECT_EQ(data.series.begin()->first.lower(), c.from);
            EXPECT_EQ(data.series.begin()->first.upper(), c.to);
        } else {
            EXPECT_TRUE(data.series.empty());
            // A skipped amount mustn't leave an empty entry for its material either.
            EXPECT_TRUE(data.seriesByMaterial.empty());
        }
    }
    // Overlapping contributions add their rates.
    Calculator::Data data;
    // Each call spreads 20 over two days, and the periods share the day from Day(1) to Day(2). The
    // map therefore splits into three one-day intervals, of which the middle one has twice the
    // rate, 2 * 20 / 172800, and the total is 40.
    calculator.Calculate(data, stretch, *m_material, 10, 0, 100, Day(0), Day(2), true);
    calculator.Calculate(data, stretch, *m_material, 10, 0, 100, Day(1), Day(3), true);
    ASSERT_EQ(std::distance(data.series.begin(), data.series.end()), 3);
    EXPECT_NEAR(std::next(data.series.begin())->second, 2 * 20.0 / (2 * 86400.0), 1e-15);
    EXPECT_NEAR(Total(data.series), 40, 1e-9);
}

// An amount at points is not divided among them: if one point lies in the area or on its edge, the
// whole 3 * 2 = 6 counts, and once only. The point (11, 5) is one unit past the edge at x = 10, so
// that case gives 0.
TEST_F(PolygonAmountCalculatorTest, AmountsAtPointsGoToTheFirstAreaTouched)
{
    Polygon& area = NewMapPolygon(Rectangle(0, 0, 10, 10));
    struct Case {
        const char* label;
        bool withArea;
        std::vector<Point> points;
        double expected;
    };
    const Case cases[] = {
        {"no areas", false, {{500, 500}}, 6},
        {"one end inside", true, {{500, 500}, {5, 5}}, 6},
        {"on the boundary", true, {{10, 3}}, 6},
        {"outside", true, {{500, 500}, {11, 5}}, 0},
    };
    for (const Case& c : cases) {
        Calculator::AreaSet areas;
        if (c.withArea) {
            areas.insert(&area);
        }
        const Calculator calculator(GetProject(), Coefficients(2.0), areas);
        Calculator::Data data;
        calculator.CalculateAtPoints(data, *m_material, 3.0, c.points, Day(0), Day(1));
        EXPECT_NEAR(Total(data.series), c.expected, 1e-9) << c.label;
        // A second Data keeps this check apart from the result above. The material has no
        // coefficient, so nothing may be added even where the point lies inside the area.
        Calculator::Data other;
        calculator.CalculateAtPoint(other, *m_other, 3.0, c.points.back(), Day(0), Day(1));
        EXPECT_TRUE(other.series.empty()) << c.label;
    }
}

}  // namespace
}  // namespace mw::presentation::test
