/*
 * Splits amounts of work among chart areas and adds them to date-rate series. The constructor
 * sorts the areas and merges outlines into one shape per area; later calls only read these shapes.
 * Calculate first looks for an area at or above the location and needs plane geometry only when
 * there is none, cutting the worked strip area by area. CalculateAtPoints tests points against the
 * same shapes. Both end in the AddAmount without stations, which weights the amount and turns it
 * into a rate per second.
 */
#include "presentation/charts/PolygonAmountCalculator.h"

#include <algorithm>
#include <ctime>
#include <optional>

#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/difference.hpp>
#include <boost/geometry/algorithms/intersection.hpp>
#include <boost/geometry/algorithms/is_valid.hpp>
#include <boost/geometry/algorithms/union.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "geometry/BoostAdaptation.h"
#include "presentation/graphics/Polygon.h"
#include "serialization/Memento.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::presentation {

namespace bg = boost::geometry;

namespace {

/// Closed and clockwise, as Boost.Geometry's defaults.
using PlanePolygon = bg::model::polygon<geometry::Point>;
using PlaneMultiPolygon = bg::model::multi_polygon<PlanePolygon>;

/// ½ Σ (y[i−1] − y[i]) (x[i−1] + x[i]): positive for a clockwise closed ring; 0 below four
/// points, which cannot enclose anything.
template <class Ring>
double RingArea(const Ring& ring)
{
    if (ring.size() < 4) {
        return 0.0;
    }
    // The clockwise unit square (0,0), (0,1), (1,1), (1,0), (0,0) gets its only nonzero term from
    // the third edge, (1 - 0) * (1 + 1) = 2, which gives area 1.
    double sum = 0.0;
    for (std::size_t i = 1; i < ring.size(); ++i) {
        sum += (ring[i - 1].y - ring[i].y) * (ring[i - 1].x + ring[i].x);
    }
    return sum / 2.0;
}

double PolygonArea(const PlanePolygon& polygon)
{
    double area = RingArea(polygon.outer());
    for (const auto& inner : polygon.inners()) {
        // Holes run counterclockwise and so have negative area: a 10 x 10 outline with a 2 x 2
        // hole gives 100 + (-4) = 96.
        area += RingArea(inner);
    }
    return area;
}

double Area(const PlaneMultiPolygon& shape)
{
    double area = 0.0;
    for (const PlanePolygon& polygon : shape) {
        area += PolygonArea(polygon);
    }
    return area;
}

/// The outline of a location or a map polygon, corrected; empty when there is none or
/// Boost.Geometry does not accept it.
std::optional<PlanePolygon> MakeRing(const std::vector<geometry::Point>& points)
{
    if (points.empty()) {
        return std::nullopt;
    }
    PlanePolygon polygon;
    polygon.outer().assign(points.begin(), points.end());
    // Closes the ring and turns it clockwise; an open or reversed outline would otherwise fail the
    // validity test. Faults such as self-intersection remain and are rejected below.
    bg::correct(polygon);
    if (!bg::is_valid(polygon)) {
        return std::nullopt;
    }
    return polygon;
}

std::optional<PlanePolygon> GetShape(const domain::Object& object)
{
    if (const auto* location = dynamic_cast<const domain::Location*>(&object)) {
        return MakeRing(location->polygon());
    }
    if (const auto* polygon = dynamic_cast<const Polygon*>(&object)) {
        return MakeRing(polygon->points());
    }
    return std::nullopt;
}

}  // namespace

struct PolygonAmountCalculator::MultiPolygon {
    PlaneMultiPolygon shape;
};

// The shape stays empty when no valid outline was found. Such an area can still receive amounts
// through FindAreaAbove, which compares objects and not geometry.
struct PolygonAmountCalculator::Area {
    const domain::Object* object = nullptr;
    MultiPolygon shape;
};

PolygonAmountCalculator::PolygonAmountCalculator(const domain::Project& project, const MaterialMap& materials,
                                                 const AreaSet& areas)
    : m_project(project), m_materials(materials)
{
    std::vector<const domain::Object*> ordered(areas.begin(), areas.end());
    ordered.erase(std::remove(ordered.begin(), ordered.end(), nullptr), ordered.end());
    std::sort(ordered.begin(), ordered.end(), serialization::ObjectIdLess{});
    // Sized once, before the walk below takes pointers to the elements; growing the vector later
    // would invalidate them.
    m_areas.resize(ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        m_areas[i].object = ordered[i];
        m_areaIndex.emplace(ordered[i], i);
    }
    if (m_areas.empty()) {
        return;
    }

    // Each object's outline joins the shape of the nearest area at or above it.
    const auto visit = [this](const auto& self, const domain::Object& object, Area* owner) -> void {
        // An area nested in another takes over as owner for its whole subtree, so its outlines do
        // not also enlarge the outer area's shape.
        if (const auto found = m_areaIndex.find(&object); found != m_areaIndex.end()) {
            owner = &m_areas[found->second];
        }
        if (owner != nullptr) {
            if (const std::optional<PlanePolygon> ring = GetShape(object)) {
                PlaneMultiPolygon joined;
                // The union needs an output separate from its inputs. Merging also makes ground
                // covered by two outlines count once in the area's shape.
                bg::union_(owner->shape.shape, *ring, joined);
                owner->shape.shape = std::move(joined);
            }
        }
        for (const domain::Object* child : object.children()) {
            if (dynamic_cast<const domain::Location*>(child) != nullptr) {
                self(self, *child, owner);
            }
        }
    };
    if (const domain::Location* root = m_project.rootLocation()) {
        visit(visit, *root, nullptr);
    }
    // The walk from the root descends only into locations, so map polygons are visited on their
    // own.
    for (const Area& area : m_areas) {
        if (dynamic_cast<const Polygon*>(area.object) != nullptr) {
            visit(visit, *area.object, nullptr);
        }
    }
}

// Defined here because destroying the vector of areas needs the complete Area type.
PolygonAmountCalculator::~PolygonAmountCalculator() = default;

// Begins with the location itself and climbs, so the nearest area wins, matching how the
// constructor assigns outlines.
const domain::Object* PolygonAmountCalculator::FindAreaAbove(const domain::Location& location) const
{
    // The root location (a parent but no grandparent) counts everywhere and is never an
    // area of its own.
    for (const domain::Object* tested = &location; tested->parent() != nullptr && tested->parent()->parent() != nullptr;
         tested = tested->parent()) {
        if (m_areaIndex.count(tested) != 0) {
            return tested;
        }
    }
    return nullptr;
}

void PolygonAmountCalculator::Calculate(Data& data, const domain::Location& location, const domain::Material& material,
                                        double amount, double fromStation, double toStation, const date::Date& start,
                                        const date::Date& finish, bool evenly) const
{
    if (utils::IsLessOrEqual(amount, 0.0)) {
        return;
    }
    const auto coefficient = m_materials.find(&material);
    if (coefficient == m_materials.end()) {
        return;
    }
    // With no areas there is nothing to divide; the root location merely stands in as the area,
    // from which AddAmount can reach the project.
    if (m_areas.empty()) {
        AddAmount(data, *m_project.rootLocation(), material, amount, start, finish, coefficient->second);
        return;
    }
    // Work inside an area's own subtree belongs to it entirely, whatever the outlines say, and is
    // spread evenly without regard to stations.
    if (const domain::Object* area = FindAreaAbove(location)) {
        AddAmount(data, *area, material, amount, start, finish, coefficient->second);
        return;
    }
    if (!location.HasGeometry()) {
        return;
    }
    const std::optional<PlanePolygon> ring = MakeRing(location.GetPolygonBetweenStations(fromStation, toStation));
    if (!ring) {
        return;
    }

    PlaneMultiPolygon remaining{*ring};
    // Without a centerline a point cannot be given a station, so even spreading is the only
    // choice.
    const bool spreadEvenly = evenly || location.centerline().empty();
    bool shared = false;
    double left = amount;
    for (const Area& area : m_areas) {
        // The qualification is needed because the nested struct Area hides the function of that
        // name inside member functions.
        const double remainingArea = presentation::Area(remaining);
        if (utils::IsLessOrEqual(remainingArea, 0.0)) {
            break;
        }
        MultiPolygon inside;
        bg::intersection(remaining, area.shape.shape, inside.shape);
        if (inside.shape.empty()) {
            continue;
        }
        const double insideArea = presentation::Area(inside.shape);
        // The share is relative to what is still unassigned, as is the amount it multiplies. With
        // amount 100 on a strip of 200, a first area covering 50 takes 0.25, or 25; a second
        // covering 75 of the remaining 150 takes half of 75, or 37.5. The last 37.5 lies in no
        // area and is not counted.
        const double share = std::clamp(insideArea / remainingArea, 0.0, 1.0);
        if (utils::AreEqual(share, 0.0, 1e-9, 1e-9)) {
            continue;
        }
        const double part = left * share;
        // A strip wholly inside the first area it meets is worked from start to finish, so
        // stations add nothing. Once a part has been cut off, a share of 1 means only all of the
        // remainder, whose time still depends on its stations.
        if (spreadEvenly || (!shared && utils::AreEqual(share, 1.0, 1e-9, 1e-9))) {
            AddAmount(data, *area.object, material, part, start, finish, coefficient->second);
        } else {
            AddAmount(data, *area.object, location, inside, insideArea, material, part, start, finish, fromStation,
                      toStation, coefficient->second);
        }
        left -= part;
        if (utils::IsLessOrEqual(left, 0.0)) {
            break;
        }
        PlaneMultiPolygon outside;
        // Ground already assigned is removed, so where areas overlap the earlier one in id order
        // keeps it and no amount counts twice.
        bg::difference(remaining, area.shape.shape, outside);
        remaining = std::move(outside);
        shared = true;
    }
}

// Reversed dates are swapped, so callers may pass them in either order. The rate keeps the total:
// amount 3600 with coefficient 2 over one hour gives 7200 / 3600 = 2 per second.
void PolygonAmountCalculator::AddAmount(Data& data, const domain::Object& area, const domain::Material& material,
                                        double amount, const date::Date& start, const date::Date& finish,
                                        double coefficient) const
{
    const double weighted = amount * coefficient;
    date::Date startTime = start;
    date::Date finishTime = finish;
    if (startTime.IsValid() && finishTime.IsValid() && finishTime < startTime) {
        std::swap(startTime, finishTime);
    }
    if (!startTime.IsValid() && !finishTime.IsValid()) {
        startTime = area.GetProject().startTime();
        finishTime = startTime;
    } else if (!startTime.IsValid()) {
        startTime = finishTime;
    } else if (!finishTime.IsValid()) {
        finishTime = startTime;
    }
    ASSERT(startTime.IsValid());
    ASSERT(finishTime.IsValid());
    // A right-open interval with equal ends is empty and would lose the amount, and the division
    // below would be by zero; an instant therefore lasts one second.
    const date::Date earliestFinish = startTime + date::Seconds(1);
    if (finishTime < earliestFinish) {
        finishTime = earliestFinish;
    }
    const std::time_t seconds = finishTime.ToTimeT() - startTime.ToTimeT();
    ASSERT(seconds > 0);
    const auto contribution = std::make_pair(DateInterval(startTime, finishTime),
                                      weighted / static_cast<double>(seconds));
    data.series += contribution;
    data.seriesByMaterial[&material] += contribution;
}

// The cut may leave several separate pieces, each with its own time span, so that no work appears
// in the gap between them. The caller has already skipped parts of negligible area, which keeps
// partArea usable as a divisor.
void PolygonAmountCalculator::AddAmount(Data& data, const domain::Object& area,
                                        const domain::Location& amountLocation, const MultiPolygon& part,
                                        double partArea, const domain::Material& material, double amount,
                                        const date::Date& start, const date::Date& finish, double fromStation,
                                        double toStation, double coefficient) const
{
    ASSERT(!amountLocation.centerline().empty());
    for (const PlanePolygon& polygon : part.shape) {
        if (polygon.outer().empty()) {
            continue;
        }
        double lowest = amountLocation.GetStationAtCoordinate(polygon.outer().front());
        double highest = lowest;
        for (const geometry::Point& point : polygon.outer()) {
            const double station = amountLocation.GetStationAtCoordinate(point);
            lowest = std::min(lowest, station);
            highest = std::max(highest, station);
        }
        // Vertices can project slightly outside the worked stretch; for stations 100 to 200, a
        // vertex at 95 counts as 100, so no date is derived from beyond the stretch.
        const auto clamp = [&](double station) {
            if (station > toStation) {
                return toStation;
            }
            return station < fromStation ? fromStation : station;
        };
        const date::Date reached = date::MapRangeToDate(clamp(lowest), fromStation, toStation, start, finish);
        const date::Date left = date::MapRangeToDate(clamp(highest), fromStation, toStation, start, finish);
        // Pieces share by plane area: 30 over pieces of 40 and 20 gives 20 and 10.
        AddAmount(data, area, material, amount * PolygonArea(polygon) / partArea, reached, left, coefficient);
    }
}

void PolygonAmountCalculator::CalculateAtPoints(Data& data, const domain::Material& material, double amount,
                                                const std::vector<geometry::Point>& points, const date::Date& start,
                                                const date::Date& finish) const
{
    const auto coefficient = m_materials.find(&material);
    if (coefficient == m_materials.end()) {
        return;
    }
    if (m_areas.empty()) {
        AddAmount(data, *material.GetProject().rootLocation(), material, amount, start, finish, coefficient->second);
        return;
    }
    // Points on an area's border count as touching. The first match takes the whole amount, so a
    // haul with ends in two areas is counted once; if no point touches an area, nothing is added.
    for (const Area& area : m_areas) {
        const bool touched = std::any_of(points.begin(), points.end(), [&](const geometry::Point& point) {
            return bg::covered_by(point, area.shape.shape);
        });
        if (touched) {
            AddAmount(data, *area.object, material, amount, start, finish, coefficient->second);
            return;
        }
    }
}

void PolygonAmountCalculator::CalculateAtPoint(Data& data, const domain::Material& material, double amount,
                                               const geometry::Point& point, const date::Date& start,
                                               const date::Date& finish) const
{
    CalculateAtPoints(data, material, amount, std::vector<geometry::Point>{point}, start, finish);
}

}  // namespace mw::presentation
