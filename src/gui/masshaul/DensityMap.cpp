/*
 * Turns amounts spread over intervals into densities, carries them from stations to scene
 * coordinates, and outlines them as polygons stacked on a base profile. A task's chunks first
 * become a density by station, which is then spread over the axis's x ranges with its amount
 * preserved apart from a factor. For drawing, amounts and base are cut into rectangles, and
 * neighbours that touch are merged into closed outlines. The remaining functions look up values
 * and the nearest positive place in such a map.
 */
#include "gui/masshaul/DensityMap.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QRectF>

#include "domain/locations/Location.h"
#include "domain/tasks/Task.h"
#include "gui/graphics/LocationAxis.h"
#include "utils/Algorithm.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

using Interval = DensityMap::interval_type;
using Run = std::vector<std::reference_wrapper<const QRectF>>;

/// Rectangles that touch at x join when their y ranges overlap or touch; overlapping x
/// ranges mean the amounts were not in order.
bool CanCombine(const QRectF& left, const QRectF& right)
{
    // The tolerance absorbs rounding at a shared edge. Touching at x, y ranges 1 to 3 and 3 to 5
    // join, while 0 to 2 and 3 to 4 do not.
    if (utils::AreEqual(left.right(), right.left(), 1e-9, 1e-9)) {
        return left.top() <= right.bottom() && right.top() <= left.bottom();
    }
    ASSERT(right.left() > left.right());
    return false;
}

/// Along the tops from left to right, back along the bottoms, closed.
QPolygonF MakeRunPolygon(const Run& run)
{
    // Four corners for each rectangle plus the closing point: two rectangles give nine points. The
    // run must not be empty, since its first point is repeated at the end.
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(run.size() * 4 + 1));
    for (const QRectF& rect : run) {
        polygon << rect.topLeft() << rect.topRight();
    }
    for (auto it = run.rbegin(); it != run.rend(); ++it) {
        const QRectF& rect = *it;
        polygon << rect.bottomRight() << rect.bottomLeft();
    }
    polygon << polygon.front();
    return polygon;
}

}  // namespace

std::vector<QRectF> MakeBandRects(const DensityMap& amounts, const DensityMap& base)
{
    std::vector<QRectF> rects;
    if (amounts.empty()) {
        return rects;
    }
    // The first check names the empty base in GetIntervalContainerStart's own words.
    ASSERT(mw::utils::GetIntervalContainerStart(base) <= mw::utils::GetIntervalContainerStart(amounts));
    ASSERT(mw::utils::GetIntervalContainerEnd(base) >= mw::utils::GetIntervalContainerEnd(amounts));

    // Both maps are sorted, so one base iterator moves forward through the whole loop and is never
    // reset.
    auto iBase = base.find(amounts.begin()->first.lower());
    ASSERT(iBase != base.end());
    for (const auto& [amountInterval, value] : amounts) {
        ASSERT(iBase->first.lower() <= amountInterval.lower());
        while (!boost::icl::contains(iBase->first, amountInterval.lower())) {
            ++iBase;
            ASSERT(iBase != base.end());
        }
        if (boost::icl::contains(iBase->first, amountInterval)) {
            const double b = iBase->second;
            rects.emplace_back(QPointF(amountInterval.lower(), b), QPointF(amountInterval.upper(), b + value));
            continue;
        }
        // The amount spans several base intervals and gets one rectangle for each. Value 2 on [0,
        // 10) over a base of 1 on [0, 4) and 3 on [4, 10) gives x 0 to 4 with y 1 to 3, then x 4
        // to 10 with y 3 to 5.
        for (;;) {
            const double b = iBase->second;
            rects.emplace_back(QPointF(std::max(amountInterval.lower(), iBase->first.lower()), b),
                               QPointF(std::min(amountInterval.upper(), iBase->first.upper()), b + value));
            // Stops before advancing when both ends coincide: a step further could run past the
            // base's last interval, and the next amount may still begin in this one.
            if (amountInterval.upper() <= iBase->first.upper()) {
                break;
            }
            ++iBase;
            ASSERT(iBase != base.end());
        }
    }
    return rects;
}

std::vector<QPolygonF> JoinBandRects(const std::vector<QRectF>& rects)
{
    std::vector<QPolygonF> polygons;
    // Holds references into rects, which therefore must stay unchanged until the last polygon is
    // made.
    Run run;
    for (const QRectF& rect : rects) {
        if (!run.empty() && !CanCombine(run.back(), rect)) {
            polygons.push_back(MakeRunPolygon(run));
            run.clear();
        }
        run.emplace_back(rect);
    }
    // The loop closes a run only when a rectangle fails to join it, so the last run is still open
    // here.
    if (!run.empty()) {
        polygons.push_back(MakeRunPolygon(run));
    }
    return polygons;
}

std::vector<QPolygonF> MakePolygons(const DensityMap& amounts, const DensityMap& base)
{
    return JoinBandRects(MakeBandRects(amounts, base));
}

DensityMap MakeDensityMap(const domain::ChunkVector& segments)
{
    DensityMap map;
    for (const domain::Chunk& segment : segments) {
        const double low = std::min(segment.cellStart, segment.cellEnd);
        const double high = std::max(segment.cellStart, segment.cellEnd);
        // Cells may run in either direction, and a chunk without length has no density. An amount
        // of 50 from cell 30 to cell 20 gives 5 on [20, 30).
        if (!(high > low)) {
            continue;
        }
        map += std::make_pair(Interval::right_open(low, high), segment.amount / (high - low));
    }
    return map;
}

DensityMap MakeSceneDensityMap(const LocationAxis& axis, const domain::Location& location,
                               const DensityMap& stationDensity, double factor)
{
    DensityMap map;
    for (const auto& [stations, density] : stationDensity) {
        const double s0 = stations.lower();
        const double s1 = stations.upper();
        const auto ranges = axis.MapStationRange(location, s0, s1);
        // One station interval may map to several stretches of x; the amount is shared out over
        // their combined width.
        double total = 0.0;
        for (const auto& [x0, x1] : ranges) {
            total += x1 - x0;
        }
        // Stretches squeezed to nothing show no amount (and must not divide by zero).
        if (!(total > 0.0) || utils::AreEqual(total, 0.0)) {
            continue;
        }
        // Keeps the area: stations 0 to 100 at density 2 hold 200, which over stretches of 30 and
        // 20 gives 200 / 50 = 4, times the factor.
        const double value = (s1 - s0) * density / total * factor;
        if (!std::isfinite(value)) {
            continue;
        }
        for (const auto& [x0, x1] : ranges) {
            map += std::make_pair(Interval::right_open(x0, x1), value);
        }
    }
    return map;
}

DensityMap MakeTaskSceneDensity(const LocationAxis& axis, const domain::Task& task, bool actuals, double factor)
{
    const domain::Location* location = task.location();
    // A task without a location on this axis yields an empty map, for which MakeBandRects returns
    // no rectangles.
    if (location == nullptr || !axis.ContainsLocation(*location)) {
        return DensityMap();
    }
    return MakeSceneDensityMap(axis, *location, MakeDensityMap(domain::GetTaskChunks(task, actuals)), factor);
}

double GetMaximumValue(const DensityMap& map)
{
    // Starting at zero makes the result zero for an empty map or one with only negative values.
    double maximum = 0.0;
    for (const auto& segment : map) {
        maximum = std::max(maximum, segment.second);
    }
    return maximum;
}

std::optional<double> GetValueAt(const DensityMap& map, double x)
{
    if (map.empty()) {
        return std::nullopt;
    }
    const auto found = map.find(x);
    if (found != map.end()) {
        return found->second;
    }
    // The first interval that does not lie wholly before x; the one before it is the last
    // interval before x.
    const auto after = map.lower_bound(Interval::closed(x, x));
    if (after == map.begin()) {
        return std::nullopt;
    }
    const auto before = std::prev(after);
    // Intervals are open on the right, so find misses the end of the last one. With 5 on [0, 10),
    // x = 10 still gives 5; if another interval begins at 10, find has already returned its value.
    if (utils::AreEqual(before->first.upper(), x, 1e-9, 1e-9)) {
        return before->second;
    }
    return std::nullopt;
}

DensityMap GetPositivePart(const DensityMap& map)
{
    DensityMap positive;
    for (const auto& [interval, value] : map) {
        // Values within tolerance of zero are dropped as well, so rounding residue does not count
        // as positive.
        if (value >= 0.0 && !utils::AreEqual(value, 0.0)) {
            positive.add(std::make_pair(interval, value));
        }
    }
    return positive;
}

std::optional<double> FindNearestPositive(const DensityMap& map, double x)
{
    const DensityMap positive = GetPositivePart(map);
    if (positive.empty()) {
        return std::nullopt;
    }
    if (positive.find(x) != positive.end()) {
        return x;
    }
    const double start = utils::GetIntervalContainerStart(positive);
    const double end = utils::GetIntervalContainerEnd(positive);
    if (start >= x) {
        return start;
    }
    if (end <= x) {
        return end;
    }
    // Here x lies in a gap strictly between start and end, so both parts are non-empty and their
    // inner ends exist.
    const DensityMap left = GetMapPart(positive, Interval::right_open(start, x));
    const DensityMap right = GetMapPart(positive, Interval::right_open(x, end));
    const double before = utils::GetIntervalContainerEnd(left);
    const double after = utils::GetIntervalContainerStart(right);
    // A tie goes to the right. Between [0, 10) and [20, 30), x = 14 gives 10 and x = 15 gives 20.
    return (after - x) > (x - before) ? before : after;
}

}  // namespace mw::gui
