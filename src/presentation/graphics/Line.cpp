/*
 * Turns two end points and a set of widths and head sizes into one closed polygon. GetOutline
 * gathers the line's properties into a LineShape, and MakeLineOutline derives the direction, the
 * normal and the usable sizes. AppendEnd then adds the corners of each end, start first. The two
 * calls get opposite outward and side vectors, which keeps the corners running one way round.
 */
#include "presentation/graphics/Line.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

Line::Line(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : GraphicsObject(manager, objectId)
{
}

Line::Line(double startX, double startY, double endX, double endY, ViewSettings& parent)
    : GraphicsObject(parent), x1{this, startX}, y1{this, startY}, x2{this, endX}, y2{this, endY}
{
}

Line::Line(const Line& other)
    : GraphicsObject(other),
      x1{this, other.x1()},
      y1{this, other.y1()},
      x2{this, other.x2()},
      y2{this, other.y2()},
      startWidth{this, other.startWidth()},
      endWidth{this, other.endWidth()},
      headLength{this, other.headLength()},
      headThickness{this, other.headThickness()},
      startType{this, other.startType()},
      endType{this, other.endType()}
{
}

Line::~Line() = default;

std::vector<geometry::Point> Line::GetOutline(const geometry::Point& deviceStart, const geometry::Point& deviceEnd,
                                              bool hitArea) const
{
    // The values are matched to the fields by position, so this order must follow the declaration
    // of LineShape.
    const LineShape shape{startWidth(), endWidth(), headLength(), headThickness(), startType(), endType()};
    return MakeLineOutline(deviceStart, deviceEnd, shape, hitArea);
}

namespace {

using geometry::Point;

// `direction` must have length 1 for `distance` to be in pixels; a negative distance goes the
// opposite way.
Point Along(const Point& p, const Point& direction, double distance)
{
    return Point{p.x + direction.x * distance, p.y + direction.y * distance};
}

double NonNegative(double value)
{
    // NaN and infinity become 0 as well, so they cannot reach the corners.
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
}

/// The corners of one end at `end`, facing `outward`, from the side `side` to the other.
void AppendEnd(std::vector<Point>& outline, const Point& end, const Point& outward, const Point& side, double width,
               Line::HeadType type, double headLength, double headThickness)
{
    const double half = width / 2.0;
    switch (type) {
    case Line::SQUARE: {
        // The end reaches half the width past the end point: 5 pixels for a width of 10.
        const Point beyond = Along(end, outward, half);
        outline.push_back(Along(beyond, side, half));
        outline.push_back(Along(beyond, side, -half));
        break;
    }
    case Line::ROUND:
        for (int i = 0; i < kRoundEndPoints; ++i) {
            // The angle runs from 0 on the `side` edge through a quarter turn at i = 8, the
            // outermost point, to a half turn on the other edge at i = 16.
            const double angle = std::numbers::pi * i / (kRoundEndPoints - 1);
            outline.push_back(Along(Along(end, side, half * std::cos(angle)), outward, half * std::sin(angle)));
        }
        break;
    case Line::ARROW: {
        // The tip is the end point itself and the head lies behind it. The thickness is measured
        // from the axis to one barb, so 5 gives a head 10 pixels across.
        const Point base = Along(end, outward, -headLength);
        outline.push_back(Along(base, side, half));
        outline.push_back(Along(base, side, headThickness));
        outline.push_back(end);
        outline.push_back(Along(base, side, -headThickness));
        outline.push_back(Along(base, side, -half));
        break;
    }
    case Line::FLAT:
    default:
        // A stored type outside the four (restore does not check) draws flat.
        outline.push_back(Along(end, side, half));
        outline.push_back(Along(end, side, -half));
        break;
    }
}

}  // namespace

std::vector<geometry::Point> MakeLineOutline(const geometry::Point& start, const geometry::Point& end,
                                             const LineShape& shape, bool hitArea)
{
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double length = std::hypot(dx, dy);
    // Without a positive, finite length there is no direction, and the divisions below would give
    // unusable values.
    if (!std::isfinite(length) || length <= 0.0) {
        return {};
    }
    const Point direction{dx / length, dy / length};
    const Point normal{-direction.y, direction.x};

    double startWidth = NonNegative(shape.startWidth);
    double endWidth = NonNegative(shape.endWidth);
    double head = NonNegative(shape.headLength);
    double thickness = NonNegative(shape.headThickness);
    if (hitArea) {
        startWidth = std::max(startWidth, 5.0);
        endWidth = std::max(endWidth, 5.0);
    } else {
        startWidth = std::min(startWidth, length / 2.0);
        endWidth = std::min(endWidth, length / 2.0);
        // Kept because `head` is overwritten next. For a length of 12, a head of 10 by 5 becomes 6
        // by 5 * 6 / 10 = 3, so its proportions stay the same.
        const double fullHead = head;
        head = std::min(head, length / 2.0);
        // The thickness shrinks with the head; a head of length 0 has no barbs.
        thickness = fullHead > 0.0 ? thickness * head / fullHead : 0.0;
    }

    std::vector<Point> outline;
    outline.reserve(2 * kRoundEndPoints);
    // The start finishes on the side where the end begins, so the edges do not cross. A flat line
    // from (0, 0) to (10, 0) of width 2 gives (0, 1), (0, -1), (10, -1), (10, 1).
    AppendEnd(outline, start, Point{-direction.x, -direction.y}, normal, startWidth, shape.startType, head, thickness);
    AppendEnd(outline, end, direction, Point{-normal.x, -normal.y}, endWidth, shape.endType, head, thickness);
    return outline;
}

}  // namespace mw::presentation
