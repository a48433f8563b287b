/*
 * Keeps points sorted by x in one vector and finds them by binary search. Interpolated reads,
 * nearest-point queries and single-point edits ask FindNear first, so an x a rounding error away
 * from a stored one still hits that point; range removals compare their bounds exactly. Stack
 * joins simple layouts directly and leaves overlapping series to Merge, which walks both in step.
 * The searches rely on m_data staying in strictly ascending x.
 */
#include "utils/Series.h"

#include <algorithm>
#include <cmath>

#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::utils {
namespace {

bool IsSameX(double a, double b)
{
    return AreEqual(a, b, 1e-9, 1e-9);
}

// std::lower_bound passes the element first and the searched value second, while std::upper_bound
// passes them the other way round, hence the separate LessX.
bool XLess(const Series::Point& point, double x)
{
    return point.first < x;
}

bool LessX(double x, const Series::Point& point)
{
    return x < point.first;
}

}  // namespace

std::optional<double> MakeInterpolatedPoint(double x, double x0, double x1, double y0, double y1, Fill fill,
                                            std::optional<double> defaultValue)
{
    switch (fill) {
    case Fill::Step:
        return y0;
    case Fill::Linear:
        return MapRange(x, x0, x1, y0, y1);
    case Fill::DefaultValue:
        return defaultValue;
    }
    ASSERT(false);
}

Series::Series(Fill fill, std::optional<double> defaultValue) : m_fill(fill), m_defaultValue(defaultValue) {}

Series::const_iterator Series::LowerBound(double x) const
{
    return std::lower_bound(m_data.begin(), m_data.end(), x, XLess);
}

Series::iterator Series::LowerBound(double x)
{
    return std::lower_bound(m_data.begin(), m_data.end(), x, XLess);
}

Series::const_iterator Series::FindNear(double x) const
{
    // The point just below x counts as well: a series read back from a file or built from
    // sums carries x values a rounding error away on either side.
    const auto p = LowerBound(x);
    // The point at or above x is tried first, so it wins when both neighbours lie within the
    // tolerance.
    if (p != m_data.end() && IsSameX(p->first, x)) {
        return p;
    }
    if (p != m_data.begin() && IsSameX(std::prev(p)->first, x)) {
        return std::prev(p);
    }
    return m_data.end();
}

Series::const_iterator Series::UpperBound(double x) const
{
    return std::upper_bound(m_data.begin(), m_data.end(), x, LessX);
}

Series::iterator Series::UpperBound(double x)
{
    return std::upper_bound(m_data.begin(), m_data.end(), x, LessX);
}

std::optional<double> Series::GetInterpolatedAt(double x) const
{
    // A stored point takes precedence over the fill mode, so even DefaultValue yields the real y
    // at a point.
    if (const auto near = FindNear(x); near != m_data.end()) {
        return near->second;
    }
    const auto p = LowerBound(x);
    switch (m_fill) {
    case Fill::Step:
        if (p == m_data.begin()) {
            return std::nullopt;
        }
        return std::prev(p)->second;
    case Fill::Linear: {
        if (p == m_data.begin() || p == m_data.end()) {
            return std::nullopt;
        }
        const auto& [x0, y0] = *std::prev(p);
        // With points (0, 10) and (10, 20), x = 4 gives 14.
        return MapRange(x, x0, p->first, y0, p->second);
    }
    case Fill::DefaultValue:
        return m_defaultValue;
    }
    ASSERT(false);
}

std::size_t Series::GetNearestIndex(double x) const
{
    // On an empty series the size() - 1 below would wrap around to a huge index.
    ASSERT(!m_data.empty());
    if (const auto near = FindNear(x); near != m_data.end()) {
        return static_cast<std::size_t>(near - m_data.begin());
    }
    const auto p = LowerBound(x);
    if (p == m_data.end()) {
        return m_data.size() - 1;
    }
    const auto index = static_cast<std::size_t>(p - m_data.begin());
    if (index == 0) {
        return index;
    }
    const double after = std::abs(p->first - x);
    const double before = std::abs(std::prev(p)->first - x);
    // The strict comparison sends ties down: between points at 0 and 10, x = 5 is 5 away from both
    // and yields the lower index.
    return after < before ? index : index - 1;
}

const Series::Point& Series::GetNearest(double x) const
{
    return m_data[GetNearestIndex(x)];
}

void Series::Insert(double x, double y)
{
    if (const auto near = FindNear(x); near != m_data.end()) {
        // FindNear returns a const_iterator, so the write goes through the index. The stored x
        // stays as it was, which keeps the order intact.
        m_data[static_cast<std::size_t>(near - m_data.begin())].second = y;
    } else {
        m_data.insert(LowerBound(x), {x, y});
    }
}

bool Series::Remove(double x)
{
    const auto near = FindNear(x);
    if (near == m_data.end()) {
        return false;
    }
    m_data.erase(near);
    return true;
}

void Series::RemoveRange(std::optional<double> from, std::optional<double> to, bool fromInclusive,
                         bool toInclusive)
{
    ASSERT(!from || !to || *from <= *to);
    // For points at 1, 2 and 3, a range from 1 exclusive to 3 inclusive starts at the point at 2
    // and reaches the end, so just the point at 1 remains.
    auto first = !from ? m_data.begin() : fromInclusive ? LowerBound(*from) : UpperBound(*from);
    auto last = !to ? m_data.end() : toInclusive ? UpperBound(*to) : LowerBound(*to);
    // An exclusive range from x to the same x around a point at x is empty, though first passes last.
    if (first < last) {
        m_data.erase(first, last);
    }
}

void Series::RemoveBefore(double x, bool inclusive)
{
    m_data.erase(m_data.begin(), inclusive ? UpperBound(x) : LowerBound(x));
}

void Series::RemoveAfter(double x, bool inclusive)
{
    m_data.erase(inclusive ? LowerBound(x) : UpperBound(x), m_data.end());
}

void Series::Stack(const Series& other)
{
    if (other.m_data.empty()) {
        return;
    }
    // An empty series takes over the other's fill mode and default value along with its points.
    if (m_data.empty()) {
        *this = other;
        return;
    }
    if (m_data.size() == 1) {
        for (const auto& [x, y] : other.m_data) {
            if (x == m_data.front().first) {
                m_data.front().second += y;
            } else {
                Insert(x, y);
            }
        }
        return;
    }
    // Ranges that do not touch are joined without interpolation. The comparison is strict, so
    // series sharing an end x go on to Merge, which adds the two y values there.
    if (other.m_data.front().first > m_data.back().first) {
        m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
        return;
    }
    if (m_data.front().first > other.m_data.back().first) {
        m_data.insert(m_data.begin(), other.m_data.begin(), other.m_data.end());
        return;
    }
    Merge(other);
}

void Series::Merge(const Series& other)
{
    // Each side's value at the other's points is interpolated with the receiving side's
    // fill mode and default value; outside its own x range a series adds nothing.
    const Container& a = other.m_data;
    const Container& b = m_data;
    // The result is built aside because b refers to m_data, whose earlier points are still read
    // for interpolation.
    Container merged;
    merged.reserve(a.size() + b.size());
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const auto& [xa, ya] = a[i];
        const auto& [xb, yb] = b[j];
        // Points ahead of this series' first x are copied unchanged. Taking them here also
        // guarantees j > 0 in the branch that reads b[j - 1].
        if (xa < b.front().first) {
            merged.push_back(a[i]);
            ++i;
        } else if (xb < xa) {
            if (i == 0) {
                merged.push_back(b[j]);
            } else {
                // With a = (0, 0), (10, 10), b starting at (5, 1) and m_fill Linear, the point at
                // 5 gains 5 and becomes (5, 6).
                const auto added =
                    MakeInterpolatedPoint(xb, a[i - 1].first, xa, a[i - 1].second, ya, m_fill, m_defaultValue);
                merged.emplace_back(xb, yb + added.value_or(0.0));
            }
            ++j;
        } else if (xb == xa) {
            merged.emplace_back(xb, yb + ya);
            ++i;
            ++j;
        } else if (xb > xa) {
            const auto added = MakeInterpolatedPoint(xa, b[j - 1].first, xb, b[j - 1].second, yb, other.m_fill,
                                                     other.m_defaultValue);
            merged.emplace_back(xa, ya + added.value_or(0.0));
            ++i;
        } else {
            // Reached when an x is NaN, which makes each comparison above false.
            ASSERT(false);
        }
    }
    for (; i < a.size(); ++i) {
        merged.push_back(a[i]);
    }
    for (; j < b.size(); ++j) {
        merged.push_back(b[j]);
    }
    ASSERT(i == other.m_data.size() && j == m_data.size());
    m_data = std::move(merged);
}

// The sum keeps the left operand's fill mode and default value, unless the left one is empty and
// Stack copies the right one whole.
Series Series::operator+(const Series& other) const
{
    Series result = *this;
    result.Stack(other);
    return result;
}

}  // namespace mw::utils
