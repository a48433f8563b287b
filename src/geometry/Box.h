#pragma once

#include "geometry/Point.h"

namespace mw::geometry {

/// An axis-aligned rectangle given by two corners. The corners are kept as given
/// unless normalising is asked for; either order describes the same rectangle.
class Box {
public:
    /// The empty box: both corners (0, 0).
    Box() = default;
    Box(const Point& a, const Point& b, bool normalize);
    Box(double x1, double y1, double x2, double y2, bool normalize);

    /// A copy whose min is below and left of its max in each coordinate.
    Box Normalized() const;

    const Point& GetMin() const { return min; }
    const Point& GetMax() const { return max; }

    /// True when the rectangle has no area (zero width or height), as the box
    /// `Box()` and the intersection of boxes that do not overlap.
    bool IsEmpty() const;

    /// The common part of both rectangles, normalised; the empty box `Box()` when
    /// they do not meet. Boxes that only touch give the shared edge or corner.
    Box Intersection(const Box& other) const;

    Point min;
    Point max;
};

}  // namespace mw::geometry
