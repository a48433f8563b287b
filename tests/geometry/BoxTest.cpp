/*
 * Checks the rectangle type: how its constructors order the corners, when it counts as having no
 * area, and how two boxes intersect. A box may keep its corners in reverse order, so the cases for
 * emptiness and intersection include such boxes as well as ordered ones.
 */
#include <gtest/gtest.h>

#include "geometry/Box.h"

using mw::geometry::Box;
using mw::geometry::Point;

namespace {

// Compares exactly, without a tolerance, which suits boxes whose coordinates are only copied or
// picked by minimum and maximum and never calculated.
void ExpectCorners(const Box& box, const Point& min, const Point& max)
{
    EXPECT_EQ(box.GetMin().x, min.x);
    EXPECT_EQ(box.GetMin().y, min.y);
    EXPECT_EQ(box.GetMax().x, max.x);
    EXPECT_EQ(box.GetMax().y, max.y);
}

}  // namespace

TEST(BoxTest, ConstructorsNormaliseOnlyWhenAsked)
{
    ExpectCorners(Box(), {0, 0}, {0, 0});
    ExpectCorners(Box(Point(2, 3), Point(1, 5), true), {1, 3}, {2, 5});
    ExpectCorners(Box(Point(2, 3), Point(1, 5), false), {2, 3}, {1, 5});
    ExpectCorners(Box(2, 3, 1, 5, true), {1, 3}, {2, 5});
    ExpectCorners(Box(2, 3, 1, 5, false), {2, 3}, {1, 5});
    // Each coordinate is ordered on its own.
    ExpectCorners(Box(0, 5, 3, 1, true), {0, 1}, {3, 5});
    ExpectCorners(Box(-1, -2, 3, 4, true), {-1, -2}, {3, 4});

    // Normalized returns an ordered copy and leaves the box itself as it was. The accessors return
    // references to the members, not copies, so their addresses match.
    const Box box(4, 4, 1, 1, false);
    ExpectCorners(box.Normalized(), {1, 1}, {4, 4});
    ExpectCorners(box, {4, 4}, {1, 1});
    EXPECT_EQ(&box.GetMin(), &box.min);
    EXPECT_EQ(&box.GetMax(), &box.max);
}

// Zero width or zero height is enough to be empty; a box need not be a single point.
TEST(BoxTest, IsEmptyWhenWithoutArea)
{
    struct Case {
        Box box;
        bool empty;
    };
    const Case cases[] = {
        {Box(), true},
        {Box(0, 0, 0, 5, false), true},
        {Box(1, 1, 3, 1, false), true},
        {Box(2, 2, 2, 2, false), true},
        {Box(0, 0, 2, 3, false), false},
        {Box(2, 3, 1, 5, false), false},  // corners in either order span the same rectangle
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.box.IsEmpty(), c.empty) << c.box.min << " " << c.box.max;
    }
}

TEST(BoxTest, IntersectionIsTheCommonPart)
{
    struct Case {
        Box a, b;
        Point min, max;
        bool empty;
    };
    // The larger minimum and the smaller maximum win on each axis: x from -200 to 50 cut by -180
    // to 180 leaves -180 to 50. In the last case the y ranges overlap, but x 10 to 20 misses 21 to
    // 25, and one separate axis is enough for the empty box.
    const Case cases[] = {
        {Box(0, 0, 4, 4, false), Box(2, 1, 6, 3, false), {2, 1}, {4, 3}, false},
        {Box(0, 0, 10, 10, false), Box(2, 3, 4, 5, false), {2, 3}, {4, 5}, false},
        {Box(-200, 10, 50, 100, true), Box(-180, -90, 180, 90, false), {-180, 10}, {50, 90}, false},
        // Corners given in reverse order still describe x in [1, 5].
        {Box(5, 0, 1, 1, false), Box(2, 0, 3, 1, false), {2, 0}, {3, 1}, false},
        // Touching boxes share an edge or a corner, which has no area.
        {Box(0, 0, 1, 1, false), Box(1, 0, 2, 1, false), {1, 0}, {1, 1}, true},
        {Box(0, 0, 1, 1, false), Box(1, 1, 2, 2, false), {1, 1}, {1, 1}, true},
        // Disjoint boxes give the empty box, not the gap between them.
        {Box(0, 0, 1, 1, false), Box(2, 2, 3, 3, false), {0, 0}, {0, 0}, true},
        {Box(0, 0, 1, 1, false), Box(2, 0, 3, 1, false), {0, 0}, {0, 0}, true},
        {Box(0, 0, 1, 1, false), Box(0, -3, 1, -2, false), {0, 0}, {0, 0}, true},
        {Box(10, 10, 20, 20, false), Box(25, 30, 21, 12, false), {0, 0}, {0, 0}, true},
    };
    for (const auto& c : cases) {
        // Both orders must give the same corners, whichever box the method is called on.
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.a.min << c.a.max << " and " << c.b.min << c.b.max
                                              << (swapped ? " swapped" : ""));
            const Box result = swapped ? c.b.Intersection(c.a) : c.a.Intersection(c.b);
            ExpectCorners(result, c.min, c.max);
            EXPECT_EQ(result.IsEmpty(), c.empty);
        }
    }
}
