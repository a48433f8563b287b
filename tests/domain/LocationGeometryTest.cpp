/*
 * Checks how a location's outline, stations and map coordinates follow from its centerline, a map
 * from station to point, and its width. The outline is computed from those two until an edit of
 * its points marks it as custom, and clearing that mark computes it again. Tests build a location
 * in one transaction, edit it in others and compare points within a tolerance. Where an edit is
 * refused, the state after the rollback is part of the result.
 */
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LocationTestUtils.h"
#include "signals/Signal.h"

namespace mw::domain::test {
namespace {

using geometry::Point;
using Centerline = Location::Centerline;
using Outline = Location::Outline;

const double kPi = std::acos(-1.0);
const double kHalfDiagonal = 5.0 / std::sqrt(2.0);  // offset 5 at 45 degrees

// Ten stations per map unit, so a mix-up of stations and map distances shows: station 250 lies at
// x = 25.
const Centerline kStraight{{0.0, {0.0, 0.0}}, {1000.0, {100.0, 0.0}}};
// A right turn to the left: east for 100, then north for 100, one station per map unit.
const Centerline kBend{{0.0, {0.0, 0.0}}, {100.0, {100.0, 0.0}}, {200.0, {100.0, 100.0}}};

class LocationGeometryTest : public LocationTestBase {
protected:
    // Width and centerline go in within one transaction, and the returned reference is used after
    // it has ended. Each call makes a further location, so cases in a loop don't share geometry.
    Location& MakeLocation(const Centerline& centerline, double width = 10.0)
    {
        return InTransaction([&]() -> Location& {
            Location& location = NewLocation();
            location.width.Set(width);
            location.centerline.Set(centerline);
            return location;
        });
    }
};

// The outline follows the left side with rising stations and comes back along the right side, each
// point half the width away from its centerline point. A line of two or more points thus gives
// twice as many outline points.
TEST_F(LocationGeometryTest, ComputedOutlineFollowsCenterlineAndWidth)
{
    struct Case {
        const char* name;
        Centerline centerline;
        double width;
        Outline expected;
    };
    // A single point has no direction, so it becomes a square with the width as its side: 10
    // around (100, 50) spans x from 95 to 105 and y from 45 to 55. Width 0 keeps all four points,
    // in coinciding pairs, instead of giving an empty outline. At the bend both points are 5 from
    // (100, 0), about (96.46, 3.54) and (103.54, -3.54).
    const std::vector<Case> cases{
        {"empty", {}, 10.0, {}},
        {"one point", {{7.0, {100.0, 50.0}}}, 10.0, {{95, 45}, {105, 45}, {105, 55}, {95, 55}}},
        {"straight", kStraight, 10.0, {{0, 5}, {100, 5}, {100, -5}, {0, -5}}},
        {"width 0", kStraight, 0.0, {{0, 0}, {100, 0}, {100, 0}, {0, 0}}},
        // The inner point is offset along the bisector, not lengthened at the bend.
        {"bend",
         kBend,
         10.0,
         {{0, 5},
          {100 - kHalfDiagonal, kHalfDiagonal},
          {95, 100},
          {105, 100},
          {100 + kHalfDiagonal, -kHalfDiagonal},
          {0, -5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Location& location = MakeLocation(c.centerline, c.width);
        EXPECT_FALSE(location.customPolygon());
        EXPECT_TRUE(PointsNear(location.polygon(), c.expected, 1e-9));
        EXPECT_NO_THROW(location.CheckObject());
    }
}

TEST_F(LocationGeometryTest, CoordinateAtStationInterpolatesAndClamps)
{
    // A marker that differs from the real directions in the table. It shows that the output
    // argument stays untouched at and beyond the last station, where no segment follows, while a
    // station before the start still reports the first segment's direction.
    const double unwritten = 99.0;
    struct Case {
        const char* name;
        const Centerline* centerline;
        double station;
        Point expected;
        double direction;
    };
    const std::vector<Case> cases{
        {"inside", &kStraight, 250.0, {25, 0}, 0.0},
        {"before the start", &kStraight, -50.0, {0, 0}, 0.0},
        {"after the end", &kStraight, 2000.0, {100, 0}, unwritten},
        {"the last station", &kStraight, 1000.0, {100, 0}, unwritten},
        {"inner point takes the next segment", &kBend, 100.0, {100, 0}, kPi / 2},
        {"second segment", &kBend, 150.0, {100, 50}, kPi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Location& location = MakeLocation(*c.centerline);
        double direction = unwritten;
        const Point point = location.GetCoordinateAtStation(c.station, &direction);
        EXPECT_NEAR(point.x, c.expected.x, 1e-9);
        EXPECT_NEAR(point.y, c.expected.y, 1e-9);
        EXPECT_NEAR(direction, c.direction, 1e-12);
    }
}

TEST_F(LocationGeometryTest, CoordinateWithoutCenterlineIsTheOutlineCentreOrAnError)
{
    Location& location = InTransaction([&]() -> Location& { return NewLocation(); });
    EXPECT_EQ(InternalErrorOf([&] { location.GetCoordinateAtStation(0.0); }),
              "unable to get coordinates for empty location");
    // For this square the mean of the corners, the middle of the bounds and the centre of area are
    // all (5, 5), so the test leaves open which of them is computed.
    InTransaction([&] { location.SetPolygonPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); });
    double direction = 99.0;
    const Point centre = location.GetCoordinateAtStation(5.0, &direction);
    EXPECT_NEAR(centre.x, 5.0, 1e-9);
    EXPECT_NEAR(centre.y, 5.0, 1e-9);
    EXPECT_EQ(direction, 99.0);
}

// The station is interpolated at the nearest point of the line, clamped to its ends. For (120, 50)
// on the bend the second segment is 20 away and the first about 53.9, so the foot is (100, 50) and
// the station 100 + 50 = 150.
TEST_F(LocationGeometryTest, StationAtCoordinateProjectsOntoTheNearestSegment)
{
    struct Case {
        const char* name;
        const Centerline* centerline;
        Point point;
        double expected;
    };
    const Centerline single{{42.0, {5.0, 5.0}}};
    const Centerline empty;
    const std::vector<Case> cases{
        {"beside the line", &kStraight, {30, 7}, 300.0},
        {"beyond the start", &kStraight, {-10, 3}, 0.0},
        {"beyond the end", &kStraight, {150, -20}, 1000.0},
        {"nearer the second segment", &kBend, {120, 50}, 150.0},
        {"one point", &single, {-100, 7}, 42.0},
        {"no centerline", &empty, {3, 3}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(MakeLocation(*c.centerline).GetStationAtCoordinate(c.point), c.expected, 1e-9);
    }
}

// The result is the part of the outline between two cuts across the centerline, and outline points
// inside the span are kept. A zero width and a span that is empty, reversed or off the line give
// no points; reversed stations are not swapped.
TEST_F(LocationGeometryTest, PolygonBetweenStationsCutsTheOutline)
{
    // Hand-worked crossings of the bend's outline (see kBend): the cuts at station 50 are
    // vertical at x = 50, those at station 150 horizontal at y = 50.
    const double upperInner = 5.0 - (5.0 - kHalfDiagonal) * 50.0 / (100.0 - kHalfDiagonal);
    // On the second leg's left edge x falls from 96.46 to 95 while y rises from 3.54 to 100, so x
    // is about 95.76 at y = 50. The two outer values are measured from the corner (103.54, -3.54)
    // and come to about 104.29 and -4.29.
    const double leftInner = (100.0 - kHalfDiagonal) - (5.0 - kHalfDiagonal) * (50.0 - kHalfDiagonal) / (100.0 - kHalfDiagonal);
    const double rightOuter = (100.0 + kHalfDiagonal) + (5.0 - kHalfDiagonal) * (50.0 + kHalfDiagonal) / (100.0 + kHalfDiagonal);
    const double lowerOuter = -kHalfDiagonal - (5.0 - kHalfDiagonal) * (50.0 + kHalfDiagonal) / (100.0 + kHalfDiagonal);
    struct Case {
        const char* name;
        const Centerline* centerline;
        double width;
        double from;
        double to;
        Outline expected;
    };
    // The ends are pulled in by 0.01 stations. At ten stations per map unit that is 0.001, hence x
    // = 0.001 and 99.999 in the first case.
    const std::vector<Case> cases{
        {"whole straight line, kept 0.01 inside the ends",
         &kStraight,
         10.0,
         0.0,
         1000.0,
         {{0.001, 5}, {99.999, 5}, {99.999, -5}, {0.001, -5}}},
        {"around a bend",
         &kBend,
         10.0,
         50.0,
         150.0,
         {{50, upperInner},
          {100 - kHalfDiagonal, kHalfDiagonal},
          {leftInner, 50},
          {rightOuter, 50},
          {100 + kHalfDiagonal, -kHalfDiagonal},
          {50, lowerOuter}}},
        {"width 0", &kStraight, 0.0, 0.0, 1000.0, {}},
        {"before the line", &kStraight, 10.0, -500.0, -100.0, {}},
        {"after the line", &kStraight, 10.0, 1500.0, 2000.0, {}},
        {"reversed", &kStraight, 10.0, 600.0, 400.0, {}},
        {"empty span", &kStraight, 10.0, 500.0, 500.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Location& location = MakeLocation(*c.centerline, c.width);
        EXPECT_TRUE(PointsNear(location.GetPolygonBetweenStations(c.from, c.to), c.expected, 1e-9));
    }

    // Without centerline the whole (custom) outline comes back.
    Location& drawn = InTransaction([&]() -> Location& {
        Location& location = NewLocation();
        location.SetPolygonPoints({{0, 0}, {4, 0}, {4, 4}});
        return location;
    });
    EXPECT_TRUE(PointsNear(drawn.GetPolygonBetweenStations(1.0, 2.0), {{0, 0}, {4, 0}, {4, 4}}, 0.0));
}

TEST_F(LocationGeometryTest, CustomOutlineSurvivesCenterlineAndWidthUntilSwitchedBack)
{
    Location& location = MakeLocation(kStraight);
    InTransaction([&] { location.AddPolygonPoint(50.0, 20.0); });
    EXPECT_TRUE(location.customPolygon());
    const Outline custom{{0, 5}, {100, 5}, {100, -5}, {0, -5}, {50, 20}};
    EXPECT_TRUE(PointsNear(location.polygon(), custom, 1e-9));

    // For a computed outline this edit would move the sides out to 15 from the line and add a pair
    // of points. The unchanged outline shows that the custom flag holds back the recomputation.
    InTransaction([&] {
        location.width.Set(30.0);
        location.SetCenterlinePoint(500.0, 50.0, 50.0);
    });
    EXPECT_TRUE(PointsNear(location.polygon(), custom, 1e-9));

    // Clearing the flag recomputes at once from the current centerline and width, including what
    // changed while the outline was custom. Three centerline points give the six outline points
    // below.
    InTransaction([&] { location.customPolygon.Set(false); });
    const Centerline expectedLine{{0.0, {0, 0}}, {500.0, {50, 50}}, {1000.0, {100, 0}}};
    EXPECT_EQ(location.centerline(), expectedLine);
    EXPECT_TRUE(PointsNear(location.polygon(), location.CalculatePolygon(expectedLine), 0.0));
    EXPECT_EQ(location.polygon().size(), 6u);

    // Takes back only the last transaction. The points must return together with the flag, or the
    // computed outline would be left marked as custom.
    Undo();
    EXPECT_TRUE(location.customPolygon());
    EXPECT_TRUE(PointsNear(location.polygon(), custom, 1e-9));
}

TEST_F(LocationGeometryTest, SettingAnEqualCenterlinePointSignalsNothing)
{
    Location& location = MakeLocation(kStraight);
    signals::Observer observer;
    int centerlineSignals = 0;
    int polygonSignals = 0;
    location.centerline.GetChangedSignal().Connect(observer, [&] { ++centerlineSignals; });
    location.polygon.GetChangedSignal().Connect(observer, [&] { ++polygonSignals; });

    InTransaction([&] { location.SetCenterlinePoint(1000.0, 100.0 + 1e-12, 0.0); });
    EXPECT_EQ(centerlineSignals, 0);
    EXPECT_EQ(polygonSignals, 0);

    InTransaction([&] { location.SetCenterlinePoint(1000.0, 100.0, 10.0); });
    EXPECT_EQ(centerlineSignals, 1);
    EXPECT_EQ(polygonSignals, 1);
    EXPECT_EQ(location.centerline().at(1000.0), Point(100.0, 10.0));

    // The distance from (0, 0) to (30, 40) is 50, which is added to station 0. At the line's own
    // rate of ten stations per unit the point would land at 500, so finding it at 50 shows that
    // this rate is not applied.
    InTransaction([&] { location.InsertCenterlinePoint(1, 30.0, 40.0); });
    // After the point at position 0, at its station plus the map distance 50.
    EXPECT_EQ(location.centerline().at(50.0), Point(30.0, 40.0));
}

// Inserting accepts the size itself as an index, which appends, while setting and removing must
// stay below it. A centerline point cannot go in at 0, because its station is derived from the
// point before it.
TEST_F(LocationGeometryTest, PointIndexesOutsideTheirRangeFailTheInternalCheck)
{
    Location& location = MakeLocation(kStraight);  // 2 centerline points, 4 outline points
    struct Case {
        const char* name;
        std::function<void(Location&)> edit;
        bool fails;
    };
    const std::vector<Case> cases{
        {"insert centerline at 0", [](Location& l) { l.InsertCenterlinePoint(0, 1, 1); }, true},
        {"insert centerline past the end", [](Location& l) { l.InsertCenterlinePoint(3, 1, 1); }, true},
        {"insert centerline at the end", [](Location& l) { l.InsertCenterlinePoint(2, 100, 10); }, false},
        {"insert outline at -1", [](Location& l) { l.InsertPolygonPoint(-1, 1, 1); }, true},
        {"insert outline past the end", [](Location& l) { l.InsertPolygonPoint(5, 1, 1); }, true},
        {"insert outline at the end", [](Location& l) { l.InsertPolygonPoint(4, 1, 1); }, false},
        {"remove outline at -1", [](Location& l) { l.RemovePolygonPoint(-1); }, true},
        {"remove outline at the size", [](Location& l) { l.RemovePolygonPoint(4); }, true},
        {"remove outline at 0", [](Location& l) { l.RemovePolygonPoint(0); }, false},
        {"set outline at the size", [](Location& l) { l.SetPolygonPoint(4, 1, 1); }, true},
        {"set outline at -1", [](Location& l) { l.SetPolygonPoint(-1, 1, 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Centerline lineBefore = location.centerline();
        const Outline outlineBefore = location.polygon();
        const std::string error = InternalErrorOf([&] { InTransaction([&] { c.edit(location); }); });
        EXPECT_EQ(!error.empty(), c.fails) << error;
        if (c.fails) {
            // The transaction rolled back: nothing changed.
            EXPECT_EQ(location.centerline(), lineBefore);
            EXPECT_EQ(location.polygon(), outlineBefore);
        }
        // The indexes in the table assume 2 centerline and 4 outline points, so successful edits
        // must be reset. After the append the outline has 5 points, and removing index 4 would
        // then succeed.
        InTransaction([&] {
            location.centerline.Set(kStraight);
            location.customPolygon.Set(false);
        });
    }
}

// NaN compares false with every number, so a bare test for a width below 0 would let it through.
// Refused widths report NEGATIVE even when NaN or infinite. All cases share one location, so each
// refusal must also leave it as it was.
TEST_F(LocationGeometryTest, PositionsAndWidthsThatAreNotFiniteAreRefused)
{
    const double nan = std::nan("");
    const double inf = INFINITY;
    Location& location = MakeLocation(kStraight);
    struct Case {
        const char* name;
        std::function<void(Location&)> edit;
        ExceptionCode code;
    };
    const std::vector<Case> cases{
        {"NaN width", [&](Location& l) { l.width.Set(nan); }, ExceptionCode::NEGATIVE},
        {"infinite width", [&](Location& l) { l.width.Set(inf); }, ExceptionCode::NEGATIVE},
        {"negative width", [&](Location& l) { l.width.Set(-1.0); }, ExceptionCode::NEGATIVE},
        {"NaN station", [&](Location& l) { l.SetCenterlinePoint(nan, 1, 1); }, ExceptionCode::INVALID_GEOMETRY},
        {"NaN centerline x", [&](Location& l) { l.SetCenterlinePoint(5, nan, 1); }, ExceptionCode::INVALID_GEOMETRY},
        {"infinite centerline key",
         [&](Location& l) { l.centerline.Set(Centerline{{inf, {0, 0}}}); },
         ExceptionCode::INVALID_GEOMETRY},
        {"NaN outline point", [&](Location& l) { l.AddPolygonPoint(1, nan); }, ExceptionCode::INVALID_GEOMETRY},
        {"NaN remap", [&](Location& l) { l.RemapCoordinates(nan, 10); }, ExceptionCode::INVALID_GEOMETRY},
        {"equal remap", [&](Location& l) { l.RemapCoordinates(10, 10 + 1e-12); },
         ExceptionCode::BEGIN_STATION_EQUAL_TO_END_STATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DomainErrorOf([&] { InTransaction([&] { c.edit(location); }); }), c.code);
        EXPECT_EQ(location.width(), 10.0);
        EXPECT_EQ(location.centerline(), kStraight);
        EXPECT_FALSE(location.customPolygon());
    }
}

// The end points get the two arguments, and the point between is placed by map distance, not by
// its old station. It lies 30 of 100 units along, so it gets 500 - 400 * 0.3 = 380; its old
// halfway station would have given 300.
TEST_F(LocationGeometryTest, RemapSpreadsStationsByMapDistance)
{
    const Centerline line{{0.0, {0, 0}}, {10.0, {30, 0}}, {20.0, {100, 0}}};
    Location& location = MakeLocation(line);
    InTransaction([&] { location.RemapCoordinates(500.0, 100.0); });
    const Centerline expected{{100.0, {100, 0}}, {380.0, {30, 0}}, {500.0, {0, 0}}};
    // The loop below steps an iterator alongside the expected map, so a shorter centerline would
    // take it past the end.
    ASSERT_EQ(location.centerline().size(), 3u);
    auto it = location.centerline().begin();
    for (const auto& [station, point] : expected) {
        EXPECT_NEAR(it->first, station, 1e-9);
        EXPECT_EQ(it->second, point);
        ++it;
    }
    EXPECT_TRUE(PointsNear(location.polygon(), location.CalculatePolygon(location.centerline()), 0.0));

    Location& empty = MakeLocation({});
    EXPECT_EQ(InternalErrorOf([&] { InTransaction([&] { empty.RemapCoordinates(0.0, 1.0); }); }),
              "distances.size() == old.size()");
}

/// `xml` with the one occurrence of `from` replaced by `to`.
std::string ReplaceOnce(std::string xml, const std::string& from, const std::string& to)
{
    const auto at = xml.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // If nothing was found, npos + 1 wraps to 0 and this search repeats the first one, so only the
    // check above fails. These are EXPECT checks because ASSERT returns without a value, which a
    // function returning a string cannot do.
    EXPECT_EQ(xml.find(from, at + 1), std::string::npos) << from;
    if (at != std::string::npos) {
        xml.replace(at, from.size(), to);
    }
    return xml;
}

// The saved text holds a custom outline of five points. Once its flag reads false, the stored
// points must give way to four computed ones, 6 from the line for width 12.
TEST_F(LocationGeometryTest, ReadingRecomputesTheOutlineAndRepairsNumbersThatAreNotFinite)
{
    Location& location = MakeLocation(kStraight, 12.0);
    InTransaction([&] { location.AddPolygonPoint(50.0, 20.0); });
    const std::string xml = SaveXml();
    const std::string custom = R"(<customPolygon type="bool">true</customPolygon>)";
    const std::string computed = R"(<customPolygon type="bool">false</customPolygon>)";
    const std::string width = R"(<width type="double">12</width>)";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> edits;
        double width;
        Outline outline;
    };
    // On reading, a width that is NaN or negative becomes 0 instead of being refused as the setter
    // does. The outline is computed after that repair, so both sides lie on the line.
    const std::vector<Case> cases{
        {"outline not custom", {{custom, computed}}, 12.0, {{0, 6}, {100, 6}, {100, -6}, {0, -6}}},
        {"width not a number",
         {{custom, computed}, {width, R"(<width type="double">nan</width>)"}},
         0.0,
         {{0, 0}, {100, 0}, {100, 0}, {0, 0}}},
        {"negative width", {{custom, computed}, {width, R"(<width type="double">-3</width>)"}}, 0.0,
         {{0, 0}, {100, 0}, {100, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string crafted = xml;
        for (const auto& [from, to] : c.edits) {
            crafted = ReplaceOnce(crafted, from, to);
        }
        Project& reread = OpenXml(crafted);
        const auto locations = reread.GetLocations(true);
        ASSERT_EQ(locations.size(), 1u);
        EXPECT_EQ(locations.front()->width(), c.width);
        EXPECT_FALSE(locations.front()->customPolygon());
        EXPECT_TRUE(PointsNear(locations.front()->polygon(), c.outline, 1e-9));
        EXPECT_NO_THROW(reread.GetManager().GetObjectManager().CheckObjects());
    }
}

}  // namespace
}  // namespace mw::domain::test
