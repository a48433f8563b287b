#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/icl/interval_map.hpp>
#include <boost/icl/right_open_interval.hpp>

#include "date/Date.h"
#include "date/DateIcl.h"
#include "date/TimeDuration.h"
#include "geometry/Point.h"

namespace mw::domain {
class Location;
class Material;
class Object;
class Project;
}  // namespace mw::domain

namespace mw::presentation {

/// Right-open date intervals mapped to a rate (weighted amount per second). Rates of
/// overlapping contributions add up; intervals of rate 0 are dropped, equal neighbours joined.
using DateRateMap = boost::icl::interval_map<date::Date, double, boost::icl::partial_absorber, std::less,
                                             boost::icl::inplace_plus, boost::icl::inter_section,
                                             boost::icl::right_open_interval<date::Date, std::less>>;
using DateInterval = DateRateMap::interval_type;

/// Turns task quantities and hauls into rate series for the chart view: every chart area
/// (a location with everything below it, or a map polygon) gets a plane shape, each amount
/// of work is shared among the areas by plane area and spread over the time in which that
/// share is worked.
///
/// Built for one redraw from the chart's inputs, used on one thread, then discarded; the
/// shapes are fixed at construction. Keeps pointers to the domain objects it is given.
class PolygonAmountCalculator {
public:
    using MaterialMap = std::unordered_map<const domain::Material*, double>;
    using AreaSet = std::unordered_set<const domain::Object*>;

    /// The series of one kind, filled by the calls and read by the chart view.
    struct Data {
        DateRateMap series;
        std::unordered_map<const domain::Material*, DateRateMap> seriesByMaterial;
    };

    /// A set of closed clockwise polygons (Boost.Geometry), defined with the algorithms.
    struct MultiPolygon;

    /// `materials`: the counted materials and their coefficients; `areas`: the chart's
    /// locations and map polygons (empty: everything counts, without geometry).
    PolygonAmountCalculator(const domain::Project& project, const MaterialMap& materials, const AreaSet& areas);
    PolygonAmountCalculator(const PolygonAmountCalculator&) = delete;
    PolygonAmountCalculator& operator=(const PolygonAmountCalculator&) = delete;
    ~PolygonAmountCalculator();

    /// Adds an amount worked on `location` between two stations from `start` to `finish`;
    /// `evenly` spreads it over the whole time instead of following the stations.
    void Calculate(Data& data, const domain::Location& location, const domain::Material& material, double amount,
                   double fromStation, double toStation, const date::Date& start, const date::Date& finish,
                   bool evenly) const;

    /// Adds `amount` x `coefficient` of `material` for `area`, spread evenly over
    /// [start, finish); invalid dates fall back to the other date or the project's start.
    void AddAmount(Data& data, const domain::Object& area, const domain::Material& material, double amount,
                   const date::Date& start, const date::Date& finish, double coefficient) const;
    /// Spreads `amount` over the times at which the work on `location` passes the stations
    /// of each polygon of `part` (the stretch inside `area`, of plane area `partArea`).
    void AddAmount(Data& data, const domain::Object& area, const domain::Location& location, const MultiPolygon& part,
                   double partArea, const domain::Material& material, double amount, const date::Date& start,
                   const date::Date& finish, double fromStation, double toStation, double coefficient) const;

    /// Adds an amount located at points (an actual haul's ends) for the first area that
    /// touches one of them.
    void CalculateAtPoints(Data& data, const domain::Material& material, double amount,
                           const std::vector<geometry::Point>& points, const date::Date& start,
                           const date::Date& finish) const;
    void CalculateAtPoint(Data& data, const domain::Material& material, double amount, const geometry::Point& point,
                          const date::Date& start, const date::Date& finish) const;
    /// The chart view's name for CalculateAtPoints.
    void AddPathAmount(Data& data, const domain::Material& material, double amount,
                       const std::vector<geometry::Point>& points, const date::Date& start,
                       const date::Date& finish) const
    {
        CalculateAtPoints(data, material, amount, points, start, finish);
    }

private:
    struct Area;

    /// The first area among `location` and its ancestors (the root location excluded).
    const domain::Object* FindAreaAbove(const domain::Location& location) const;

    const domain::Project& m_project;
    MaterialMap m_materials;
    /// Visiting order: ascending object id, so that overlaps go to the same area on every
    /// run.
    std::vector<Area> m_areas;
    std::unordered_map<const domain::Object*, std::size_t> m_areaIndex;
};

}  // namespace mw::presentation
