/*
 * Pins down the numeric behaviour of Point and its free functions: equality, arithmetic, polar
 * setting, printing, distances, angles and projection onto a segment. The tests share no state;
 * the broader ones walk a local table of cases and print the points of a failing row. Results that
 * binary doubles hold exactly are compared with EXPECT_EQ, rounded ones with EXPECT_DOUBLE_EQ or
 * an absolute bound.
 */
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

#include "geometry/Point.h"
#include "utils/Numeric.h"

using namespace mw::geometry;

// The rows bracket the tolerance without fixing it: near zero an offset of 9e-10 is equal and 2e-9
// is not, near 1e6 the same holds for 5e-4 and 2e-3.
TEST(PointTest, EqualityIsTolerantPerCoordinate)
{
    struct Case {
        Point a, b;
        bool equal;
    };
    const Case cases[] = {
        {{1, 2}, {1 + 5e-10, 2 - 5e-10}, true},
        {{0, 0}, {-9e-10, 9e-10}, true},
        {{1, 2}, {1 + 1e-8, 2}, false},
        {{1, 2}, {1, 2 + 1e-8}, false},
        {{0, 0}, {2e-9, 0}, false},
        // The relative part of the tolerance grows with the coordinates.
        {{1e6, -1e6}, {1e6 + 5e-4, -1e6 - 5e-4}, true},
        {{1e6, 0}, {1e6 + 2e-3, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a << " vs " << c.b;
        // Swapped operands must agree, so a tolerance scaled by just one side's size would be
        // risky.
        EXPECT_EQ(c.b == c.a, c.equal) << c.b << " vs " << c.a;
        EXPECT_EQ(c.a != c.b, !c.equal) << c.a << " vs " << c.b;
    }
}

TEST(PointTest, ConstructionAndPairConversion)
{
    const Point origin;
    EXPECT_EQ(origin.x, 0.0);
    EXPECT_EQ(origin.y, 0.0);

    const Point fromPair(std::make_pair(1.5, -2.5));
    EXPECT_EQ(fromPair.x, 1.5);
    EXPECT_EQ(fromPair.y, -2.5);

    // Copy-initialisation compiles only with an implicit conversion.
    const std::pair<double, double> pair = Point(3.25, 4.5);
    EXPECT_EQ(pair.first, 3.25);
    EXPECT_EQ(pair.second, 4.5);
}

TEST(PointTest, ArithmeticIsComponentWise)
{
    // One point carries through the steps: (1, 2), (4, -3), (3, -4), (7.5, -10), (1.5, -2).
    Point p(1, 2);
    p += Point(3, -5);
    EXPECT_EQ(p.x, 4.0);
    EXPECT_EQ(p.y, -3.0);
    p -= Point(1, 1);
    EXPECT_EQ(p.x, 3.0);
    EXPECT_EQ(p.y, -4.0);
    p *= 2.5;
    EXPECT_EQ(p.x, 7.5);
    EXPECT_EQ(p.y, -10.0);
    p /= 5;
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, -2.0);

    // Division by zero must yield infinities signed like the coordinates. Both start nonzero
    // because 0 / 0 would give NaN.
    Point q(1, -1);
    q /= 0.0;
    EXPECT_TRUE(std::isinf(q.x) && q.x > 0);
    EXPECT_TRUE(std::isinf(q.y) && q.y < 0);

    // (4, 6) * 2 - (1, 1) = (7, 11), with the scalar once on the right and once on the left.
    const Point r = (Point(1, 2) + Point(3, 4)) * 2 - 0.5 * Point(2, 2);
    EXPECT_EQ(r.x, 7.0);
    EXPECT_EQ(r.y, 11.0);
    EXPECT_EQ((Point(3, 9) / 3).y, 3.0);
}

TEST(PointTest, SetPolarSetsAndReturnsThePoint)
{
    Point p(7, 7);
    Point& result = p.SetPolar(2, mw::utils::kPi / 2);
    EXPECT_EQ(&result, &p);
    // The cosine of the rounded pi / 2 is about 6e-17, not 0, and a comparison in units of last
    // place fails against 0.
    EXPECT_NEAR(p.x, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(p.y, 2.0);

    p.SetPolar(std::sqrt(2.0), -3 * mw::utils::kPi / 4);
    EXPECT_DOUBLE_EQ(p.x, -1.0);
    EXPECT_DOUBLE_EQ(p.y, -1.0);
}

TEST(PointTest, StreamOutputUsesTheStreamFormat)
{
    std::ostringstream plain;
    // A new stream takes the global locale, which could print a decimal comma.
    plain.imbue(std::locale::classic());
    plain << Point(1.5, -2);
    EXPECT_EQ(plain.str(), "(1.5, -2)");

    std::ostringstream precise;
    precise.imbue(std::locale::classic());
    precise << std::setprecision(3) << Point(3.14159, 2.71828);
    EXPECT_EQ(precise.str(), "(3.14, 2.72)");
}

TEST(PointTest, DistancesDotAndAngle)
{
    EXPECT_EQ(GetSquaredDistance(Point(1, 1), Point(4, 5)), 25.0);
    EXPECT_EQ(GetDistance(Point(1, 1), Point(4, 5)), 5.0);
    EXPECT_EQ(GetDistance(Point(-2, 3), Point(-2, 3)), 0.0);
    EXPECT_EQ(Dot(Point(2, 3), Point(4, -5)), -7.0);

    struct Case {
        Point from, to;
        double angle;
    };
    const double pi = mw::utils::kPi;
    // Straight left is +pi, not -pi; (1, 1) to (0, 0) has the direction (-1, -1), hence -3 * pi /
    // 4.
    const Case cases[] = {
        {{0, 0}, {1, 0}, 0},       {{0, 0}, {0, 2}, pi / 2},   {{0, 0}, {-1, 0}, pi},
        {{0, 0}, {0, -3}, -pi / 2}, {{1, 1}, {2, 2}, pi / 4},   {{1, 1}, {0, 0}, -3 * pi / 4},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(GetAngle(c.from, c.to), c.angle) << c.from << " -> " << c.to;
    }
}

TEST(PointTest, SegmentParameterAndClosestPoint)
{
    struct Case {
        Point p, a, b;
        double parameter;
        Point closest;
    };
    // The parameter is the projection's share of the segment, held within 0 and 1: for (1, 3) it
    // is 4 / 16 = 0.25, for (6, -1) 24 / 16 = 1.5 becomes 1.
    const Case cases[] = {
        {{1, 3}, {0, 0}, {4, 0}, 0.25, {1, 0}},
        {{2, 0}, {0, 0}, {4, 0}, 0.5, {2, 0}},     // on the segment: the point itself
        {{-2, 1}, {0, 0}, {4, 0}, 0.0, {0, 0}},    // before a
        {{6, -1}, {0, 0}, {4, 0}, 1.0, {4, 0}},    // beyond b
        {{2, 0}, {0, 0}, {2, 2}, 0.5, {1, 1}},
        {{5, 5}, {1, 1}, {1, 1}, 0.0, {1, 1}},     // a segment of length 0
        // Squared length 1e-10 counts as 0 by the tolerance, although p projects to b.
        {{1, 0}, {0, 0}, {1e-5, 0}, 0.0, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p << " on " << c.a << "-" << c.b);
        EXPECT_DOUBLE_EQ(GetSegmentParameter(c.p, c.a, c.b), c.parameter);
        const Point closest = GetClosestPointOnSegment(c.p, c.a, c.b);
        EXPECT_DOUBLE_EQ(closest.x, c.closest.x);
        EXPECT_DOUBLE_EQ(closest.y, c.closest.y);
    }
}

// The distance can't be rebuilt from GetClosestPointOnSegment: for the tiny segment that point is
// a, at distance 1, while 1 - 1e-5 is expected here.
TEST(PointTest, DistanceToSegment)
{
    struct Case {
        Point p, a, b;
        double distance;
    };
    const Case cases[] = {
        {{1, 3}, {0, 0}, {4, 0}, 3},        // perpendicular foot inside the segment
        {{7, 4}, {0, 0}, {4, 0}, 5},        // projection beyond b: distance to b
        {{-3, -4}, {0, 0}, {4, 0}, 5},      // projection before a: distance to a
        {{2, 0}, {0, 0}, {4, 0}, 0},
        {{0, 2}, {0, 0}, {2, 2}, std::sqrt(2.0)},
        {{4, 5}, {1, 1}, {1, 1}, 5},        // degenerate segment: distance to a
        // No tolerance here: a tiny segment still has its far end b.
        {{1, 0}, {0, 0}, {1e-5, 0}, 1 - 1e-5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p << " to " << c.a << "-" << c.b);
        EXPECT_DOUBLE_EQ(GetDistanceToSegment(c.p, c.a, c.b), c.distance);
        // Squaring the rounded root of 2 doesn't give exactly 2, so an absolute bound is used.
        EXPECT_NEAR(GetSquaredDistanceToSegment(c.p, c.a, c.b), c.distance * c.distance, 1e-12);
    }
}
