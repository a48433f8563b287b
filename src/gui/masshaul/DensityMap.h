#pragma once

#include <optional>
#include <vector>

#include <QPolygonF>
#include <QRectF>

#include <boost/icl/interval_map.hpp>

#include "domain/tasks/Chunk.h"

namespace mw::domain {
class Location;
class Task;
}  // namespace mw::domain

namespace mw::gui {

class LocationAxis;

/// An amount per unit of length over intervals of stations or of scene x. Adding a segment
/// adds to what overlaps it; segments of value 0 stay, so a map covering a range with 0 is
/// not empty. The functions below add right-open intervals [lower, upper).
using DensityMap = boost::icl::interval_map<double, double, boost::icl::partial_enricher>;

/// The part of the map inside the interval, each segment cut at its bounds.
template <class Map>
Map GetMapPart(const Map& map, const typename Map::interval_type& range)
{
    Map part;
    const auto [first, last] = map.equal_range(range);
    for (auto it = first; it != last; ++it) {
        const auto piece = it->first & range;
        if (!boost::icl::is_empty(piece)) {
            part.add(std::make_pair(piece, it->second));
        }
    }
    return part;
}

/// The outlines of a band of thickness `amounts` stacked on `base` (scene y grows from the
/// base value to base plus amount): one rectangle per piece of an amount interval over one
/// base interval, neighbours that touch joined into one polygon. The base must cover the
/// amounts (internal checks otherwise); empty amounts give no polygons.
std::vector<QPolygonF> MakePolygons(const DensityMap& amounts, const DensityMap& base);
/// The rectangles of MakePolygons before they are joined, in the order of x.
std::vector<QRectF> MakeBandRects(const DensityMap& amounts, const DensityMap& base);
/// Joins the rectangles of MakeBandRects into the polygons of MakePolygons.
std::vector<QPolygonF> JoinBandRects(const std::vector<QRectF>& rects);

/// The station density of a task's segments: each adds its amount over its station range.
/// Segments without length carry nothing.
DensityMap MakeDensityMap(const domain::ChunkVector& segments);

/// A station density of the location carried to scene x: the amount of every station
/// interval is spread evenly over the x ranges that show it, times `factor`. Stations off
/// the axis, and ranges of no width, carry nothing.
DensityMap MakeSceneDensityMap(const LocationAxis& axis, const domain::Location& location,
                               const DensityMap& stationDensity, double factor);

/// The task's planned (or, with `actuals`, recorded) amount over scene x, times `factor`:
/// MakeSceneDensityMap of its segments. Empty for a task off the axis or without location.
DensityMap MakeTaskSceneDensity(const LocationAxis& axis, const domain::Task& task, bool actuals, double factor);

/// The largest value; 0 for an empty map or one of negative values only.
double GetMaximumValue(const DensityMap& map);

/// The value of the interval holding x; the open upper end of the last interval before x
/// counts as inside (within 1e-9). None elsewhere.
std::optional<double> GetValueAt(const DensityMap& map, double x);

/// The intervals whose value is above 0 (beyond 1e-9).
DensityMap GetPositivePart(const DensityMap& map);

/// The x nearest to `x` at which the map is above 0: x itself inside such an interval, the
/// nearer edge of a gap (a tie goes to the higher x), none when nothing is above 0.
std::optional<double> FindNearestPositive(const DensityMap& map, double x);

}  // namespace mw::gui
