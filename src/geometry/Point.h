#pragma once

#include <iosfwd>
#include <utility>

namespace mw::geometry {

/// A point or vector of the plane. Equality is tolerant (1e-9, relative and absolute).
class Point {
public:
    constexpr Point() : x(0.0), y(0.0) {}
    constexpr Point(double xValue, double yValue) : x(xValue), y(yValue) {}
    constexpr Point(const std::pair<double, double>& pair) : x(pair.first), y(pair.second) {}

    constexpr operator std::pair<double, double>() const { return {x, y}; }

    constexpr Point& operator+=(const Point& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    constexpr Point& operator-=(const Point& other)
    {
        x -= other.x;
        y -= other.y;
        return *this;
    }
    constexpr Point& operator*=(double factor)
    {
        x *= factor;
        y *= factor;
        return *this;
    }
    constexpr Point& operator/=(double divisor)
    {
        x /= divisor;
        y /= divisor;
        return *this;
    }

    /// Sets (length * cos angle, length * sin angle), the angle in radians.
    Point& SetPolar(double length, double angle);

    bool operator==(const Point& other) const;

    double x;
    double y;
};

constexpr Point operator+(Point a, const Point& b)
{
    return a += b;
}
constexpr Point operator-(Point a, const Point& b)
{
    return a -= b;
}
constexpr Point operator*(Point a, double factor)
{
    return a *= factor;
}
constexpr Point operator*(double factor, Point a)
{
    return a *= factor;
}
constexpr Point operator/(Point a, double divisor)
{
    return a /= divisor;
}

/// Writes "(x, y)" in the stream's own number format.
std::ostream& operator<<(std::ostream& stream, const Point& point);

double GetSquaredDistance(const Point& a, const Point& b);
double GetDistance(const Point& a, const Point& b);
double Dot(const Point& a, const Point& b);
/// The direction from `from` to `to`, atan2 in radians.
double GetAngle(const Point& from, const Point& to);

/// Where the projection of p falls on a->b as a fraction of its length, in [0, 1];
/// 0 when the segment is a point within 1e-9.
double GetSegmentParameter(const Point& p, const Point& a, const Point& b);
Point GetClosestPointOnSegment(const Point& p, const Point& a, const Point& b);
/// Exact (no tolerance): a segment of length 0 gives the distance to a.
double GetSquaredDistanceToSegment(const Point& p, const Point& a, const Point& b);
double GetDistanceToSegment(const Point& p, const Point& a, const Point& b);

}  // namespace mw::geometry
