/*
 * Keeps a site's centerline, a map from station to point in ascending station order, in step with
 * the outline polygon around it. While the outline is not custom, edits of the centerline or the
 * width end in UpdatePolygon, which computes the outline anew from the stored centerline. Edits of
 * outline points set customPolygon first, and from then on UpdatePolygon returns early. The
 * queries translate between stations and points and cut out the part of the outline that lies
 * between two stations.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <cstddef>
#include <iterator>
#include <optional>

#include <boost/numeric/conversion/cast.hpp>

#include "domain/core/Exception.h"
#include "domain/core/Repair.h"
#include "domain/locations/Location.h"
#include "geometry/Polygon.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::domain {

namespace {

/// A position that is not a finite number would corrupt the station order of the
/// centerline and every computed outline.
void CheckPosition(double value)
{
    if (!std::isfinite(value)) {
        MW_THROW(Exception(ExceptionCode::INVALID_GEOMETRY));
    }
}

// Answers instead of throwing, so the repair code can drop single points where the setters refuse
// the whole list.
bool IsFinitePoint(const geometry::Point& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y);
}

// numeric_cast throws when the size does not fit an int, so the signed index comparisons below
// never see a wrapped value.
int ToInt(std::size_t size)
{
    return boost::numeric_cast<int>(size);
}

/// The nearest crossing of a ray from `start` at `angle` with the open outline.
std::optional<geometry::LineIntersection> Cut(const geometry::Point& start, double angle,
                                              const Location::Outline& outline)
{
    // The ray is long enough to leave any site: the largest int of map units.
    geometry::Point offset;
    offset.SetPolar(2147483647.0, angle);
    const std::vector<geometry::LineIntersection> crossings =
        geometry::GetLineIntersections(start, start + offset, outline, true);
    // The first crossing is taken as the nearest, which relies on the list being ordered by
    // distance from `start`.
    if (crossings.empty()) {
        return std::nullopt;
    }
    return crossings.front();
}

/// The outline points passed when walking from segment `from` to segment `to`.
void Walk(const Location::Outline& outline, std::size_t from, std::size_t to, Location::Outline& result)
{
    // Segment k joins points k and k + 1. From segment 2 to 5 the points 3, 4, 5 are passed; from
    // 5 to 2 the points 5, 4, 3; within one segment none. The walk follows the indices and does
    // not step from the last point to the first.
    if (to > from) {
        for (std::size_t k = from + 1; k <= to; ++k) {
            result.push_back(outline[k]);
        }
    } else {
        for (std::size_t k = from; k > to; --k) {
            result.push_back(outline[k]);
        }
    }
}

}  // namespace

// ---- centerline ----

void Location::SetCenterlinePoint(double station, double x, double y)
{
    // All three numbers are checked before the map is touched, so a refused call leaves the
    // centerline as it was.
    CheckPosition(station);
    CheckPosition(x);
    CheckPosition(y);
    NotifyChange();
    Centerline& line = centerline.GetMutable();
    const geometry::Point point(x, y);
    const auto found = line.find(station);
    if (found == line.end()) {
        NotifyChange();
        line.emplace(station, point);
    } else if (found->second == point) {
        // An identical point ends here, before the signal and the rebuild of the outline.
        return;
    } else {
        NotifyChange();
        found->second = point;
    }
    centerline.GetChangedSignal().Emit();
    UpdatePolygon();
}

// The new point's station is the previous point's station plus the straight distance between them:
// after (0, 0) at station 100, the point (3, 4) gets station 105. The map sorts by station, so the
// station and not `index` decides its final place.
void Location::InsertCenterlinePoint(int index, double x, double y)
{
    const Centerline& line = centerline();
    // Index 0 is refused because there is no earlier point to measure from; an empty centerline
    // therefore accepts no index.
    ASSERT(index >= 1 && index <= ToInt(line.size()));
    CheckPosition(x);
    CheckPosition(y);
    NotifyChange();
    const auto previous = std::next(line.begin(), index - 1);
    const double station = previous->first + geometry::GetDistance(previous->second, geometry::Point(x, y));
    SetCenterlinePoint(station, x, y);
}

// The station must match a key exactly. An unknown one erases nothing, yet the signal and the
// outline update still follow.
void Location::RemoveCenterlinePoint(double station)
{
    NotifyChange();
    centerline.GetMutable().erase(station);
    centerline.GetChangedSignal().Emit();
    UpdatePolygon();
}

void Location::SetCenterlinePoints(const Centerline& points)
{
    for (const auto& [station, point] : points) {
        CheckPosition(station);
        if (!IsFinitePoint(point)) {
            MW_THROW(Exception(ExceptionCode::INVALID_GEOMETRY));
        }
    }
    NotifyChange();
    // The caller may pass the stored centerline itself. Then there is nothing to copy, but
    // listeners and the outline are still brought up to date.
    if (&points != &centerline()) {
        centerline.Assign(points);
    }
    centerline.GetChangedSignal().Emit();
    UpdatePolygon();
}

// ---- outline ----

void Location::SetPolygonPoints(const Outline& points)
{
    for (const geometry::Point& point : points) {
        if (!IsFinitePoint(point)) {
            MW_THROW(Exception(ExceptionCode::INVALID_GEOMETRY));
        }
    }
    // Without this flag the next change of centerline or width would overwrite the given points.
    customPolygon.Set(true);
    NotifyChange();
    if (&points != &polygon()) {
        polygon.Assign(points);
    }
    polygon.GetChangedSignal().Emit();
}

void Location::InsertPolygonPoint(int index, double x, double y)
{
    CheckPosition(x);
    CheckPosition(y);
    customPolygon.Set(true);
    Outline& p = polygon.GetMutable();
    // An index equal to the size is allowed and appends; AddPolygonPoint depends on it.
    ASSERT(index >= 0 && index <= ToInt(p.size()));
    NotifyChange();
    p.insert(std::next(p.begin(), index), geometry::Point(x, y));
    polygon.GetChangedSignal().Emit();
}

void Location::AddPolygonPoint(double x, double y)
{
    InsertPolygonPoint(ToInt(polygon().size()), x, y);
}

void Location::RemovePolygonPoint(int index)
{
    customPolygon.Set(true);
    Outline& p = polygon.GetMutable();
    ASSERT(index < ToInt(p.size()));
    ASSERT(index >= 0);
    NotifyChange();
    p.erase(std::next(p.begin(), index));
    polygon.GetChangedSignal().Emit();
}

void Location::SetPolygonPoint(int index, double x, double y)
{
    CheckPosition(x);
    CheckPosition(y);
    customPolygon.Set(true);
    Outline& p = polygon.GetMutable();
    ASSERT(index < ToInt(p.size()));
    NotifyChange();
    // The cast throws for a negative index, so the ASSERT has only the upper bound to test.
    p[boost::numeric_cast<std::size_t>(index)] = geometry::Point(x, y);
    polygon.GetChangedSignal().Emit();
}

// Switching to false replaces the drawn outline with one computed from the centerline; switching
// to true keeps the present outline as the starting point for edits.
void Location::SetCustomPolygon(bool custom)
{
    NotifyChange();
    customPolygon.Assign(custom);
    customPolygon.GetChangedSignal().Emit();
    UpdatePolygon();
}

void Location::SetWidth(double value)
{
    // A NaN passes a plain "< 0" test and would spread into every computed outline.
    if (!std::isfinite(value) || value < 0.0) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE));
    }
    NotifyChange();
    width.Assign(value);
    width.GetChangedSignal().Emit();
    UpdatePolygon();
}

// An empty centerline empties a computed outline as well, since CalculatePolygon then returns no
// points.
void Location::UpdatePolygon()
{
    if (customPolygon()) {
        return;
    }
    NotifyChange();
    Outline computed = CalculatePolygon(centerline());
    NotifyChange();
    polygon.Assign(std::move(computed));
    polygon.GetChangedSignal().Emit();
}

Location::Outline Location::CalculatePolygon(const Centerline& line) const
{
    const double h = width() * 0.5;
    if (line.empty()) {
        return {};
    }
    // A lone point has no direction, so it gets an axis-parallel square: width 10 around (0, 0)
    // gives corners from (-5, -5) to (5, 5).
    if (line.size() == 1) {
        const geometry::Point& c = line.begin()->second;
        return {{c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}};
    }
    std::vector<geometry::OutlinePoint> records;
    records.reserve(line.size());
    for (const auto& entry : line) {
        records.push_back({h, h, entry.second});
    }
    return geometry::MakePolygonAroundLine(records);
}

void Location::RepairRestoredGeometry()
{
    // A file is not trusted: non-finite numbers are dropped or replaced, never kept.
    RepairNumber(*this, width, 0.0, NumberRange::NonNegative);
    const auto badEntry = [](const auto& entry) { return !std::isfinite(entry.first) || !IsFinitePoint(entry.second); };
    // Searching first keeps intact data from being recorded as repaired or marked as changed.
    if (std::any_of(centerline().begin(), centerline().end(), badEntry)) {
        RecordRepair(*this, "invalid centerline points dropped");
        NotifyChange();
        std::erase_if(centerline.GetMutable(), badEntry);
    }
    if (std::any_of(polygon().begin(), polygon().end(), [](const auto& p) { return !IsFinitePoint(p); })) {
        RecordRepair(*this, "invalid outline points dropped");
        NotifyChange();
        std::erase_if(polygon.GetMutable(), [](const auto& p) { return !IsFinitePoint(p); });
    }
}

// ---- queries ----

geometry::Point Location::GetCoordinateAtStation(double station, double* direction) const
{
    // Stations outside the line are clamped to its ends. `direction` is written only when
    // interpolating below, not for the last station or a missing centerline, so callers should
    // initialise it.
    const Centerline& line = centerline();
    if (line.empty()) {
        ASSERT_MSG(!polygon().empty(), "unable to get coordinates for empty location");
        return geometry::VisualCenter(polygon());
    }
    const double first = line.begin()->first;
    const double last = line.rbegin()->first;
    if (station < first) {
        station = first;
    }
    if (station > last) {
        station = last;
    }
    if (station < last) {
        // Here first <= station < last, so upper_bound finds an entry that is not the first one
        // and std::prev is valid. Map keys differ, so the divisor is above zero. Station 4 between
        // stations 0 and 10 gives t = 0.4.
        const auto upper = line.upper_bound(station);
        const auto lower = std::prev(upper);
        const double t = (station - lower->first) / (upper->first - lower->first);
        if (direction != nullptr) {
            *direction = geometry::GetAngle(lower->second, upper->second);
        }
        return lower->second + (upper->second - lower->second) * t;
    }
    ASSERT_MSG(line.rbegin()->first == station, "centerline().rbegin()->first == station");
    return line.rbegin()->second;
}

double Location::GetStationAtCoordinate(const geometry::Point& point) const
{
    const Centerline& line = centerline();
    if (line.empty()) {
        return 0.0;
    }
    if (line.size() == 1) {
        return line.begin()->first;
    }
    double best = 0.0;
    double result = 0.0;
    bool found = false;
    for (auto a = line.begin(), b = std::next(a); b != line.end(); ++a, ++b) {
        const geometry::Point nearest = geometry::GetClosestPointOnSegment(point, a->second, b->second);
        const double distance = geometry::GetDistance(point, nearest);
        // The strict comparison lets the earlier segment win a tie, for instance at a corner
        // shared by two segments.
        if (!found || distance < best) {
            found = true;
            best = distance;
            // Stations need not match lengths, so the distance along the segment is scaled to its
            // station range: 25 along a segment of length 50 with stations 100 to 200 gives 150.
            const double length = geometry::GetDistance(a->second, b->second);
            // A segment of length 0 has no direction: its first station stands for it.
            result = length == 0.0 ? a->first
                                   : utils::MapRange(geometry::GetDistance(a->second, nearest), 0.0, length, a->first,
                                                     b->first);
        }
    }
    return result;
}

// Shoots rays at right angles to the centerline from both stations and joins the four crossings
// with the outline points between them: along one side, across, and back along the other. Without
// a centerline the whole outline is returned; an unusable range gives an empty one.
Location::Outline Location::GetPolygonBetweenStations(double fromStation, double toStation) const
{
    const Centerline& line = centerline();
    if (line.empty()) {
        return polygon();
    }
    const double first = line.begin()->first;
    const double last = line.rbegin()->first;
    // The 0.01 margins keep the cuts off the very ends of the line and `to` below the last
    // station, where no direction would be written. Asking for -5 to 200 on a line from 0 to 100
    // cuts at 0.01 and 99.99.
    const double to = std::min(toStation, last - 0.01);
    if (to < first) {
        return {};
    }
    const double from = std::max(fromStation, first + 0.01);
    // A computed outline of width 0 encloses nothing to cut, while a custom outline does not
    // depend on the width.
    if (last < from || utils::IsLessOrEqual(to, from) || (!customPolygon() && utils::AreEqual(width(), 0.0))) {
        return {};
    }
    double angleFrom = 0.0;
    double angleTo = 0.0;
    const geometry::Point pointFrom = GetCoordinateAtStation(from, &angleFrom);
    const geometry::Point pointTo = GetCoordinateAtStation(to, &angleTo);

    const Outline& outline = polygon();
    const double quarter = std::acos(-1.0) / 2.0;
    const auto cut1 = Cut(pointFrom, angleFrom + quarter, outline);
    const auto cut2 = Cut(pointTo, angleTo + quarter, outline);
    const auto cut3 = Cut(pointTo, angleTo - quarter, outline);
    const auto cut4 = Cut(pointFrom, angleFrom - quarter, outline);
    // One ray without a crossing, as can happen when a custom outline does not surround the line,
    // gives no shape rather than a partial one.
    if (!cut1 || !cut2 || !cut3 || !cut4) {
        return {};
    }
    Outline result;
    result.push_back(cut1->point);
    Walk(outline, cut1->segment, cut2->segment, result);
    result.push_back(cut2->point);
    result.push_back(cut3->point);
    Walk(outline, cut3->segment, cut4->segment, result);
    result.push_back(cut4->point);
    return result;
}

// A single centerline point does not count by itself, but the square computed for it does.
bool Location::HasGeometry() const
{
    return centerline().size() >= 2 || !polygon().empty();
}

// Gives the points new stations in proportion to the length travelled; the points themselves stay.
// Segments of 30 and 70 remapped to 0 and 200 yield stations 0, 60 and 200. With newStart above
// newEnd the order of the points is reversed.
void Location::RemapCoordinates(double newStart, double newEnd)
{
    if (!std::isfinite(newStart) || !std::isfinite(newEnd)) {
        MW_THROW(Exception(ExceptionCode::INVALID_GEOMETRY));
    }
    if (utils::AreEqual(newStart, newEnd)) {
        MW_THROW(Exception(ExceptionCode::BEGIN_STATION_EQUAL_TO_END_STATION));
    }
    const Centerline old = centerline();
    std::vector<double> distances;
    double total = 0.0;
    if (!old.empty()) {
        // The loop stops before the last point, whose distance is added afterwards: lengths 30 and
        // 70 fill the list with 0, 30 and 100.
        for (auto it = old.begin(); std::next(it) != old.end(); ++it) {
            if (it != old.begin()) {
                total += geometry::GetDistance(std::prev(it)->second, it->second);
            }
            distances.push_back(total);
        }
        if (old.size() > 1) {
            total += geometry::GetDistance(std::prev(old.end(), 2)->second, old.rbegin()->second);
        }
    }
    distances.push_back(total);
    // The final total is pushed even for an empty centerline, so this holds only with at least one
    // point.
    ASSERT(distances.size() == old.size());

    Centerline remapped;
    std::size_t index = 0;
    for (const auto& entry : old) {
        // A line of length 0 has no proportions: its points are spread by their order.
        const double t = total == 0.0 ? (old.size() == 1 ? 0.0 : double(index) / double(old.size() - 1))
                                      : distances[index] / total;
        remapped[utils::Lerp(newStart, newEnd, t)] = entry.second;
        ++index;
    }
    centerline.Set(remapped);
}

}  // namespace mw::domain
