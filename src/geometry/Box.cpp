/*
 * Orders corners, tests for zero area and finds overlaps of axis-aligned rectangles, comparing
 * coordinates exactly, with no tolerance.
 */
#include "geometry/Box.h"

#include <algorithm>

namespace mw::geometry {

Box::Box(const Point& a, const Point& b, bool normalize) : min(a), max(b)
{
    if (normalize) {
        *this = Normalized();
    }
}

Box::Box(double x1, double y1, double x2, double y2, bool normalize) : Box(Point(x1, y1), Point(x2, y2), normalize)
{
}

Box Box::Normalized() const
{
    Box result;
    // Each axis is sorted on its own: corners (5, 1) and (2, 4) become (2, 1) and (5, 4).
    result.min = Point(std::min(min.x, max.x), std::min(min.y, max.y));
    result.max = Point(std::max(min.x, max.x), std::max(min.y, max.y));
    return result;
}

bool Box::IsEmpty() const
{
    return min.x == max.x || min.y == max.y;
}

Box Box::Intersection(const Box& other) const
{
    // Either corner order describes the same rectangle, so both are normalised
    // before the overlap test.
    const Box a = Normalized();
    const Box b = other.Normalized();
    Box result;
    result.min = Point(std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y));
    result.max = Point(std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y));
    // The strict comparison keeps touching boxes: x ranges 0 to 2 and 2 to 5 give a zero-width box
    // at x = 2.
    if (result.min.x > result.max.x || result.min.y > result.max.y) {
        return Box();
    }
    return result;
}

}  // namespace mw::geometry
