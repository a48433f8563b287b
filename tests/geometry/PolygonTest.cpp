#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/Polygon.h"

using namespace mw::geometry;

namespace {

const Polygon kSquare = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
const Polygon kClosedSquare = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};

// A "C" open to the right: bottom arm y in [0, 2], top arm y in [8, 10], both
// x in [0, 10], joined by the back x in [0, 2]. Area 100 - 8 * 6 = 52; its centroid
// ((20 * 5 + 20 * 5 + 12 * 1) / 52, 5) lies in the opening.
const Polygon kC = {{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 8}, {10, 8}, {10, 10}, {0, 10}};

Polygon Reversed(Polygon polygon)
{
    return Polygon(polygon.rbegin(), polygon.rend());
}

Polygon Closed(Polygon polygon)
{
    polygon.push_back(polygon.front());
    return polygon;
}

}  // namespace

TEST(PolygonTest, AreaIgnoresClosingAndOrientation)
{
    const Polygon unit = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    struct Case {
        Polygon polygon;
        double area;
    };
    const Case cases[] = {
        {unit, 1},
        {Closed(unit), 1},
        {Reversed(unit), 1},
        {Closed(Reversed(unit)), 1},
        {{{0, 0}, {6, 0}, {0, 3}}, 9},
        {kC, 52},
        {Reversed(kC), 52},
        {{{0, 0}, {1, 1}, {0, 0}}, 0},  // a closed ring of two distinct points
        {{{1, 1}, {2, 2}, {3, 3}}, 0},
        {{}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Area(c.polygon), c.area) << ::testing::PrintToString(c.polygon);
    }
}

TEST(PolygonTest, Centroid)
{
    struct Case {
        Polygon polygon;
        Point centroid;
    };
    const Case cases[] = {
        {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {1, 1}},
        {Reversed(Closed(kSquare)), {2, 2}},
        {{{0, 0}, {6, 0}, {0, 3}}, {2, 1}},
        {kC, {212.0 / 52.0, 5}},
        // No area: the first point.
        {{{1, 1}, {2, 2}, {3, 3}}, {1, 1}},
        {{{3, 1}, {5, 1}}, {3, 1}},
        {{{7, -2}}, {7, -2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Centroid(c.polygon), c.centroid) << ::testing::PrintToString(c.polygon);
    }

    // Far from the origin the result keeps the precision of a small polygon.
    const double o = 1e7;
    const Point far = Centroid({{o, o}, {o + 2, o}, {o + 2, o + 2}, {o, o + 2}});
    EXPECT_NEAR(far.x, o + 1, 1e-7);
    EXPECT_NEAR(far.y, o + 1, 1e-7);

    EXPECT_THROW(Centroid({}), std::runtime_error);
}

TEST(PolygonTest, IsInsideExcludesTheBoundary)
{
    struct Case {
        Point p;
        Polygon polygon;
        bool inside;
    };
    const Case cases[] = {
        {{2, 2}, kClosedSquare, true},
        {{2, 2}, kSquare, true},  // an open polygon counts as closed
        {{2, 2}, Reversed(kClosedSquare), true},
        {{3.9, 0.1}, kSquare, true},
        {{5, 2}, kClosedSquare, false},
        {{-1e-6, 2}, kClosedSquare, false},
        {{4, 2}, kClosedSquare, false},  // on an edge
        {{0, 4}, kSquare, false},        // on a vertex
        {{0, 2}, kSquare, false},        // on the closing edge of an open polygon
        {{1, 5}, kC, true},
        {{5, 1}, kC, true},
        {{5, 9}, Reversed(kC), true},
        {{5, 5}, kC, false},  // in the opening
        {{1, 1}, {{0, 0}, {6, 0}, {0, 3}}, true},
        {{2, 2}, {{0, 0}, {4, 4}, {0, 0}}, false},
        {{0, 0}, {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsInside(c.p, c.polygon), c.inside) << c.p << " in " << ::testing::PrintToString(c.polygon);
    }
}

TEST(PolygonTest, DistanceToPolygonAndNearestSegment)
{
    struct Case {
        Point p;
        Polygon polygon;
        double distance;
        std::size_t segment;
    };
    const Case cases[] = {
        {{1, 2}, kSquare, 0, 3},  // inside: 0, the nearest edge still reported
        {{1, 2}, kClosedSquare, 0, 3},
        {{6, 1}, kSquare, 2, 1},
        {{2, -3}, kClosedSquare, 3, 0},
        {{-1, 2}, kSquare, 1, 3},  // nearest to the closing edge of an open polygon
        {{2, 0}, kSquare, 0, 0},   // on the boundary
        // Equally near to edges 1 and 2: the lower index.
        {{5, 5}, kSquare, std::sqrt(2.0), 1},
        // In the opening of the C, 3 from edges 2, 3 and 4.
        {{5, 5}, kC, 3, 2},
        {{1, 1}, {{4, 5}}, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p << " to " << ::testing::PrintToString(c.polygon));
        std::size_t segment = std::numeric_limits<std::size_t>::max();
        EXPECT_DOUBLE_EQ(GetDistanceToPolygon(c.p, c.polygon, &segment), c.distance);
        EXPECT_EQ(segment, c.segment);
        EXPECT_DOUBLE_EQ(GetDistanceToPolygon(c.p, c.polygon, nullptr), c.distance);
    }
    EXPECT_THROW(GetDistanceToPolygon(Point(), {}, nullptr), std::runtime_error);
}

TEST(PolygonTest, LineIntersections)
{
    struct Expected {
        std::size_t segment;
        Point point;
    };
    struct Case {
        const char* name;
        Point a, b;
        Polygon polyline;
        bool sort;
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        {"across, by segment", {-1, 2}, {5, 2}, kClosedSquare, false, {{1, {4, 2}}, {3, {0, 2}}}},
        {"across, by distance", {-1, 2}, {5, 2}, kClosedSquare, true, {{3, {0, 2}}, {1, {4, 2}}}},
        {"backwards", {5, 2}, {-1, 2}, kClosedSquare, true, {{1, {4, 2}}, {3, {0, 2}}}},
        {"no closing segment", {-1, 2}, {5, 2}, kSquare, true, {{1, {4, 2}}}},
        {"through vertices, unsorted", {-1, -1}, {5, 5}, kClosedSquare, false,
         {{0, {0, 0}}, {1, {4, 4}}, {2, {4, 4}}, {3, {0, 0}}}},
        {"ends on an edge", {2, -2}, {2, 0}, kSquare, false, {{0, {2, 0}}}},
        {"inside only", {1, 1}, {3, 3}, kClosedSquare, true, {}},
        {"oblique", {0, 1}, {8, 5}, kClosedSquare, true, {{3, {0, 1}}, {1, {4, 3}}}},
        {"one point", {0, 0}, {5, 5}, {{1, 1}}, true, {}},
        {"empty", {0, 0}, {5, 5}, {}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = GetLineIntersections(c.a, c.b, c.polyline, c.sort);
        ASSERT_EQ(result.size(), c.expected.size());
        for (std::size_t i = 0; i < result.size(); ++i) {
            EXPECT_EQ(result[i].segment, c.expected[i].segment) << i;
            EXPECT_EQ(result[i].point, c.expected[i].point) << i;
        }
    }

    // A crossing through a vertex counts once when sorted; either segment may report it.
    const auto diagonal = GetLineIntersections({-1, -1}, {5, 5}, kClosedSquare, true);
    ASSERT_EQ(diagonal.size(), 2u);
    EXPECT_EQ(diagonal[0].point, Point(0, 0));
    EXPECT_TRUE(diagonal[0].segment == 0 || diagonal[0].segment == 3);
    EXPECT_EQ(diagonal[1].point, Point(4, 4));
    EXPECT_TRUE(diagonal[1].segment == 1 || diagonal[1].segment == 2);

    // A collinear overlap gives one entry at one end of the overlap.
    const auto along = GetLineIntersections({1, 0}, {3, 0}, kSquare, false);
    ASSERT_EQ(along.size(), 1u);
    EXPECT_EQ(along[0].segment, 0u);
    EXPECT_TRUE(along[0].point == Point(1, 0) || along[0].point == Point(3, 0)) << along[0].point;
}

TEST(PolygonTest, VisualCenter)
{
    struct Case {
        Polygon polygon;
        Point center;
    };
    const Case cases[] = {
        {{{0, 0}, {6, 0}, {0, 3}}, {2, 1}},  // convex: the centroid
        {kSquare, {2, 2}},
        {kClosedSquare, {2, 2}},
        // The centroid lies in the opening; the nearest boundary is the back of the C
        // at x = 2, and the ray through it crosses the back from x = 2 to x = 0.
        {kC, {1, 5}},
        {Reversed(kC), {1, 5}},
        {{{3, 4}, {8, 1}}, {3, 4}},
        {{{3, 4}}, {3, 4}},
    };
    for (const auto& c : cases) {
        const Point center = VisualCenter(c.polygon);
        EXPECT_NEAR(center.x, c.center.x, 1e-9) << ::testing::PrintToString(c.polygon);
        EXPECT_NEAR(center.y, c.center.y, 1e-9) << ::testing::PrintToString(c.polygon);
    }

    // The C turned by -90 degrees opens downwards, its back at y in [-2, 0]: the ray
    // from the centroid (5, -4.08) runs upwards through the back.
    Polygon turned;
    for (const Point& p : kC) {
        turned.emplace_back(p.y, -p.x);
    }
    const Point turnedCenter = VisualCenter(turned);
    EXPECT_NEAR(turnedCenter.x, 5, 1e-9);
    EXPECT_NEAR(turnedCenter.y, -1, 1e-9);
    EXPECT_TRUE(IsInside(turnedCenter, turned));

    try {
        VisualCenter({});
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "no visual center for empty polygon");
    }
}

TEST(PolygonTest, MakePolygonAroundLine)
{
    const Polygon straight = MakePolygonAroundLine({{1, 1, {0, 0}}, {1, 1, {10, 0}}});
    const Polygon expectedStraight = {{0, 1}, {10, 1}, {10, -1}, {0, -1}};
    EXPECT_EQ(straight, expectedStraight);

    // A left turn at (10, 0): the middle point is offset along the bisector (45 degrees),
    // without lengthening; the last point uses the direction of the last segment.
    // width1 goes to the -90 degree side, width2 to the +90 degree side.
    const double r = std::sqrt(2.0) / 2;
    const Polygon corner = MakePolygonAroundLine({{1, 2, {0, 0}}, {3, 4, {10, 0}}, {0.5, 5, {10, 10}}});
    const Polygon expectedCorner = {
        {0, 2}, {10 - 4 * r, 4 * r}, {5, 10}, {10.5, 10}, {10 + 3 * r, -3 * r}, {0, -1},
    };
    EXPECT_EQ(corner, expectedCorner) << ::testing::PrintToString(corner);

    EXPECT_TRUE(MakePolygonAroundLine({}).empty());
    EXPECT_TRUE(MakePolygonAroundLine({{1, 1, {3, 3}}}).empty());
}
