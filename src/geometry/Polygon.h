#pragma once

#include <cstddef>
#include <vector>

#include "geometry/Point.h"

namespace mw::geometry {

/// A simple polygon as a point list, open or closed (last point equal to the first);
/// either orientation.
using Polygon = std::vector<Point>;

/// Where the segment from point `segment` to point `segment + 1` of a polyline is crossed.
struct LineIntersection {
    std::size_t segment;
    Point point;
};

/// A centerline point with the outline's offsets: `width1` on the -90 degree side of
/// the direction of travel, `width2` on the +90 degree side.
struct OutlinePoint {
    double width1;
    double width2;
    Point point;
};

/// The unsigned area; 0 for an empty polygon.
double Area(const Polygon& polygon);
/// The area centroid; the first point when the area is zero. Fails the internal
/// check for an empty polygon.
Point Centroid(const Polygon& polygon);
/// A point inside the polygon where a label can go: the centroid when it lies
/// inside, else the middle of the part of the polygon nearest to it.
/// Throws std::runtime_error for an empty polygon.
Point VisualCenter(const Polygon& polygon);
/// The distance to the nearest edge, 0 for a point strictly inside. `nearestSegment`
/// (may be null) receives the index of the nearest edge, the lowest one of equals.
/// A one-point polygon gives the distance to that point; an empty one fails the
/// internal check.
double GetDistanceToPolygon(const Point& p, const Polygon& polygon, std::size_t* nearestSegment);
/// The crossings of the segment a->b with the segments of an open polyline (no closing
/// segment). With `sort`, ordered by distance from a, crossings at the same distance
/// (a shared vertex) once.
std::vector<LineIntersection> GetLineIntersections(const Point& a, const Point& b, const Polygon& polyline,
                                                   bool sort);
/// True when p lies strictly inside; points on the boundary are outside. An open
/// polygon counts as closed.
bool IsInside(const Point& p, const Polygon& polygon);
/// The open outline around a centerline: along the +90 degree side from the first
/// point to the last, then back along the -90 degree side; 2n points. Fewer than two
/// input points give an empty outline.
Polygon MakePolygonAroundLine(const std::vector<OutlinePoint>& points);

}  // namespace mw::geometry
