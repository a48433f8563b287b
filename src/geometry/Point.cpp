/*
 * Implements plane vector arithmetic on doubles: polar construction, tolerant equality, distances
 * and projection onto segments. The segment functions rest on the dot product of p - a with b - a,
 * which the closest-point path divides and clamps and the distance path first compares undivided.
 */
#include "geometry/Point.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "utils/Numeric.h"

namespace mw::geometry {

Point& Point::SetPolar(double length, double angle)
{
    x = length * std::cos(angle);
    y = length * std::sin(angle);
    return *this;
}

bool Point::operator==(const Point& other) const
{
    return utils::AreEqual(x, other.x, 1e-9, 1e-9) && utils::AreEqual(y, other.y, 1e-9, 1e-9);
}

std::ostream& operator<<(std::ostream& stream, const Point& point)
{
    return stream << '(' << point.x << ", " << point.y << ')';
}

double GetSquaredDistance(const Point& a, const Point& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

double GetDistance(const Point& a, const Point& b)
{
    return std::sqrt(GetSquaredDistance(a, b));
}

double Dot(const Point& a, const Point& b)
{
    return a.x * b.x + a.y * b.y;
}

double GetAngle(const Point& from, const Point& to)
{
    return std::atan2(to.y - from.y, to.x - from.x);
}

double GetSegmentParameter(const Point& p, const Point& a, const Point& b)
{
    const Point d = b - a;
    const double length2 = Dot(d, d);
    // Guards the division below; a is then the closest point.
    if (utils::AreEqual(length2, 0.0, 1e-9, 1e-9)) {
        return 0.0;
    }
    // With a = (0, 0) and b = (4, 0), p = (1, 3) gives 4 / 16 = 0.25, while p = (6, 1) gives 1.5,
    // clamped to 1.
    return std::clamp(Dot(p - a, d) / length2, 0.0, 1.0);
}

Point GetClosestPointOnSegment(const Point& p, const Point& a, const Point& b)
{
    return a + (b - a) * GetSegmentParameter(p, a, b);
}

double GetSquaredDistanceToSegment(const Point& p, const Point& a, const Point& b)
{
    const Point d = b - a;
    const double f = Dot(p - a, d);
    // This also catches a segment of length 0, where f is 0, so the division below has a positive
    // divisor.
    if (f <= 0.0) {
        return GetSquaredDistance(p, a);
    }
    const double length2 = Dot(d, d);
    if (f >= length2) {
        return GetSquaredDistance(p, b);
    }
    return GetSquaredDistance(p, a + d * (f / length2));
}

double GetDistanceToSegment(const Point& p, const Point& a, const Point& b)
{
    return std::sqrt(GetSquaredDistanceToSegment(p, a, b));
}

}  // namespace mw::geometry
