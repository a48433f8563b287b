#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <boost/describe/enum.hpp>

namespace mw::utils {

/// What a series is worth between and beyond its points.
enum class Fill : int {
    DefaultValue = 0,  ///< the series' default value (which may be empty)
    Linear = 1,        ///< linear between the neighbours, empty outside the points
    Step = 2,          ///< the y of the point before, up to +infinity
};
BOOST_DESCRIBE_ENUM(Fill, DefaultValue, Linear, Step)

/// The value at x between (x0, y0) and (x1, y1) under `fill`.
std::optional<double> MakeInterpolatedPoint(double x, double x0, double x1, double y0, double y1, Fill fill,
                                            std::optional<double> defaultValue);

/// Points (x, y), strictly ascending in x, with a fill mode for the values between them.
class Series {
public:
    using Point = std::pair<double, double>;
    using Container = std::vector<Point>;
    using iterator = Container::iterator;
    using const_iterator = Container::const_iterator;

    Series() = default;
    explicit Series(Fill fill, std::optional<double> defaultValue = 0.0);

    const Container& GetData() const { return m_data; }
    bool IsEmpty() const { return m_data.empty(); }
    std::size_t GetSize() const { return m_data.size(); }

    Fill GetFill() const { return m_fill; }
    void SetFill(Fill fill) { m_fill = fill; }
    const std::optional<double>& GetDefaultValue() const { return m_defaultValue; }
    void SetDefaultValue(std::optional<double> value) { m_defaultValue = value; }

    std::optional<double> GetInterpolatedAt(double x) const;
    /// Index of the point nearest to x; on a tie the one with the smaller x. Fails on an empty series.
    std::size_t GetNearestIndex(double x) const;
    const Point& GetNearest(double x) const;

    /// Adds `other` onto this series over the union of their x values.
    void Stack(const Series& other);
    Series operator+(const Series& other) const;

    /// Sets y at x: the point within 1e-9 of x gets y, else a point is inserted in x order.
    void Insert(double x, double y);
    /// Removes the point within 1e-9 of x; false when there is none.
    bool Remove(double x);
    /// Removes the points between the bounds; an empty bound is that end of the series.
    void RemoveRange(std::optional<double> from, std::optional<double> to, bool fromInclusive, bool toInclusive);
    void RemoveBefore(double x, bool inclusive);
    void RemoveAfter(double x, bool inclusive);

    /// The first point with an x greater than x.
    const_iterator UpperBound(double x) const;
    iterator UpperBound(double x);

private:
    /// The point within 1e-9 of x, on either side of it, or end.
    const_iterator FindNear(double x) const;
    const_iterator LowerBound(double x) const;
    iterator LowerBound(double x);
    void Merge(const Series& other);

    Container m_data;
    Fill m_fill = Fill::DefaultValue;
    std::optional<double> m_defaultValue = 0.0;
};

}  // namespace mw::utils
