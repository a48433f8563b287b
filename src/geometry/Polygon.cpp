/*
 * Measures and queries polygons given as point lists: area, centroid, containment, distance and
 * line crossings, and builds an outline around a line of varying width. Most queries accept open
 * or closed input and first pass it through Closed, which copies only when the ring is open.
 * VisualCenter combines the others, trying the centroid and then a ray towards the nearest edge.
 * GetLineIntersections does not close its input, so its caller decides whether the closing edge
 * counts.
 */
#include "geometry/Polygon.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/centroid.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <boost/geometry/policies/relate/intersection_points.hpp>
#include <boost/geometry/strategies/cartesian/intersection.hpp>
#include <boost/geometry/strategies/cartesian/point_in_poly_winding.hpp>

#include "geometry/BoostAdaptation.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace bg = boost::geometry;

namespace mw::geometry {

namespace {

bool IsClosed(const Polygon& polygon)
{
    // Point equality is tolerant, so ends that differ by rounding count as closed. A single point
    // is closed too.
    return !polygon.empty() && polygon.front() == polygon.back();
}

/// The polygon itself when it is empty or closed, else a copy with the first point
/// appended, kept in `storage`.
const Polygon& Closed(const Polygon& polygon, Polygon& storage)
{
    // The result refers to one of the two arguments, so both must outlive its use; callers keep
    // the storage in their own frame.
    if (polygon.empty() || IsClosed(polygon)) {
        return polygon;
    }
    storage.reserve(polygon.size() + 1);
    storage.assign(polygon.begin(), polygon.end());
    storage.push_back(polygon.front());
    return storage;
}

/// The two ends of a segment as the sub-range the cartesian segment intersection reads.
struct SegmentRange {
    using point_type = Point;

    // Only references are held, so the end points must outlive the range.
    const Point& first;
    const Point& second;

    const Point& at(std::size_t index) const { return index == 0 ? first : second; }
    static bool is_last_segment() { return true; }
};

using SegmentIntersectionPoints = bg::segment_intersection_points<Point>;
using SegmentIntersectionPolicy = bg::policies::relate::segments_intersection_points<SegmentIntersectionPoints>;

}  // namespace

double Area(const Polygon& input)
{
    if (input.empty()) {
        return 0.0;
    }
    Polygon storage;
    const Polygon& polygon = Closed(input, storage);
    ASSERT(polygon.front() == polygon.back());
    // The sign of bg::area depends on the ring's orientation; the absolute value makes both
    // directions equal.
    return std::abs(bg::area(polygon));
}

Point Centroid(const Polygon& input)
{
    ASSERT_MSG(!input.empty(), "no centroid for empty polygon");
    Polygon storage;
    const Polygon& polygon = Closed(input, storage);
    ASSERT(polygon.front() == polygon.back());
    // Boost.Geometry falls back to the first point when the area is zero.
    Point centroid;
    bg::centroid(polygon, centroid);
    return centroid;
}

Point VisualCenter(const Polygon& input)
{
    if (input.empty()) {
        MW_THROW(std::runtime_error("no visual center for empty polygon"));
    }
    if (input.size() < 3) {
        return input.front();
    }
    Polygon storage;
    const Polygon& polygon = Closed(input, storage);
    const Point center = Centroid(polygon);
    // A closed triangle has 4 points, so fewer cannot enclose anything.
    if (polygon.size() > 3 && IsInside(center, polygon)) {
        return center;
    }
    // Cast a ray from the centroid through the nearest boundary point and take the
    // middle of the first stretch of it that runs inside the polygon.
    std::size_t nearest = 0;
    // Passing the closed ring makes the index refer to it, so nearest + 1 is a valid point, even
    // for the closing edge.
    GetDistanceToPolygon(center, polygon, &nearest);
    const Point boundary = GetClosestPointOnSegment(center, polygon[nearest], polygon[nearest + 1]);
    // The intersection works on segments, not endless rays, so the end is pushed far beyond the
    // boundary point.
    const Point far = center + (boundary - center) * 2147483647.0;
    const std::vector<LineIntersection> hits = GetLineIntersections(center, far, polygon, true);
    if (hits.size() >= 2) {
        // Hits are sorted by distance from the centroid. With the centroid outside, crossings at
        // distances 2 and 4 give the point at distance 3.
        return (hits[0].point + hits[1].point) / 2.0;
    }
    if (hits.size() == 1) {
        return hits[0].point;
    }
    return polygon.front();
}

double GetDistanceToPolygon(const Point& p, const Polygon& input, std::size_t* nearestSegment)
{
    ASSERT_MSG(!input.empty(), "no distance to empty polygon");
    if (input.size() == 1) {
        if (nearestSegment != nullptr) {
            *nearestSegment = 0;
        }
        return GetDistance(p, input.front());
    }
    Polygon storage;
    const Polygon& polygon = Closed(input, storage);
    double best = std::numeric_limits<double>::infinity();
    std::size_t bestIndex = 0;
    for (std::size_t i = 0; i + 1 < polygon.size(); ++i) {
        const double distance = GetSquaredDistanceToSegment(p, polygon[i], polygon[i + 1]);
        // Squared distances order the segments the same way, so one root at the end is enough. On
        // a tie the first segment stays. For an open square of 4 points, index 3 means the edge
        // from the last point back to the first.
        if (distance < best) {
            best = distance;
            bestIndex = i;
        }
    }
    // Set before the containment test, so the caller gets the nearest edge even when the distance
    // returned is 0.
    if (nearestSegment != nullptr) {
        *nearestSegment = bestIndex;
    }
    if (polygon.size() >= 4 && IsInside(p, polygon)) {
        return 0.0;
    }
    return std::sqrt(best);
}

std::vector<LineIntersection> GetLineIntersections(const Point& a, const Point& b, const Polygon& polyline,
                                                   bool sort)
{
    std::vector<LineIntersection> result;
    if (polyline.empty()) {
        return result;
    }
    const SegmentRange line{a, b};
    for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
        const SegmentIntersectionPoints points = bg::strategy::intersection::cartesian_segments<>::apply(
            line, SegmentRange{polyline[i], polyline[i + 1]}, SegmentIntersectionPolicy());
        if (points.count > 0) {
            // An overlap along the line can yield two points; only the first is kept, so a segment
            // adds at most one entry.
            result.push_back({i, points.intersections[0]});
        }
    }
    if (!sort || result.empty()) {
        return result;
    }

    std::vector<std::pair<double, LineIntersection>> byDistance;
    byDistance.reserve(result.size());
    for (const LineIntersection& entry : result) {
        byDistance.emplace_back(GetDistance(a, entry.point), entry);
    }
    // Stable, so at equal distances the segment with the lower index stays first and survives the
    // filter below.
    std::stable_sort(byDistance.begin(), byDistance.end(),
                     [](const auto& lhs, const auto& rhs) { return lhs.first < rhs.first; });
    // A crossing through a vertex is reported by both segments that share it.
    result.clear();
    double lastDistance = 0.0;
    for (const auto& [distance, entry] : byDistance) {
        // The hits lie on one segment starting at a, so equal distances from a mean the same
        // point.
        if (!result.empty() && utils::AreEqual(distance, lastDistance, 1e-9, 1e-9)) {
            continue;
        }
        result.push_back(entry);
        lastDistance = distance;
    }
    return result;
}

bool IsInside(const Point& p, const Polygon& input)
{
    Polygon storage;
    const Polygon& polygon = Closed(input, storage);
    if (polygon.size() <= 3) {
        return false;
    }
    // The winding strategy counts a point on an edge as on the boundary, not inside.
    return bg::within(p, polygon, bg::strategy::within::cartesian_winding<Point, Point>());
}

Polygon MakePolygonAroundLine(const std::vector<OutlinePoint>& points)
{
    const std::size_t n = points.size();
    if (n < 2) {
        return {};
    }
    constexpr double kHalfPi = utils::kPi / 2.0;
    // The width2 side fills indices 0 to n - 1 forwards and the width1 side n to 2n - 1 backwards,
    // so the points run round the line in one circuit. For n = 3, point 1 fills 1 and 4. The first
    // point is not repeated at the end.
    Polygon outline(2 * n);
    double previousAngle = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double angle = GetAngle(points[i].point, points[i + 1].point);
        double offsetAngle = angle;
        if (i > 0) {
            // The bisector of the corner; offsets are not lengthened there.
            const Point sum = Point().SetPolar(1.0, previousAngle) + Point().SetPolar(1.0, angle);
            // Adding unit vectors avoids the jump at 180 degrees: headings of 170 and -170 degrees
            // average to 0 as numbers, but their sum points along 180.
            offsetAngle = GetAngle(Point(), sum);
        }
        outline[i] = points[i].point + Point().SetPolar(points[i].width2, offsetAngle + kHalfPi);
        outline[2 * n - 1 - i] = points[i].point + Point().SetPolar(points[i].width1, offsetAngle - kHalfPi);
        // The last point starts no segment, so it takes the final segment's angle. A line from (0,
        // 0) to (10, 0) with widths of 1 gives (0, 1), (10, 1), (10, -1), (0, -1).
        if (i + 2 == n) {
            const OutlinePoint& last = points[n - 1];
            outline[n - 1] = last.point + Point().SetPolar(last.width2, angle + kHalfPi);
            outline[n] = last.point + Point().SetPolar(last.width1, angle - kHalfPi);
        }
        previousAngle = angle;
    }
    return outline;
}

}  // namespace mw::geometry
