#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "date/Date.h"
#include "date/DateTypes.h"
#include "haulcalc/Haul.h"

namespace mw::domain {
class Location;
class Material;
class Object;
class Project;
class Router;
class Task;
}  // namespace mw::domain

namespace mw::haulcalc {

/// The answer of a route query: the crossed intersections, the distance and the cost
/// coefficient of a haul along it (the distance again).
struct RouteResult {
    Haul::Route route;
    double distance = 0.0;
    double cost = 0.0;
};

/// Answers route queries in the road network of a date. Intersections and usage breaks
/// with a timing task are in force only while that task runs; the cache knows the set of
/// objects in force for every stretch of time and builds one router per distinct set,
/// kept until the cache dies. A snapshot of the project at construction; used by one
/// thread at a time.
class RouterCache {
public:
    using ObjectVector = std::vector<const domain::Object*>;

    /// Windows are built only with `useSchedule`; their bounds are rounded outward to
    /// `interval`. With `ignoreLimits` the maximum haul distances are not applied.
    RouterCache(domain::Project& project, bool useSchedule, bool ignoreLimits, date::Interval interval);
    ~RouterCache();
    RouterCache(const RouterCache&) = delete;
    RouterCache& operator=(const RouterCache&) = delete;

    /// The shortest route in the network of `date`; an invalid date sees every
    /// intersection and every usage break. Nothing when there is no route or it is longer
    /// than the applicable maximum haul distance.
    std::optional<RouteResult> FindRoute(const domain::Location& from, double fromStation,
                                         const domain::Location& to, double toStation, const date::Date& date,
                                         const domain::Task* source, const domain::Task* destination,
                                         const domain::Material* material);
    /// The lower and upper bound of every stretch of the windows.
    std::set<date::Date> GetChangeDates() const;
    /// The routers built so far (one per distinct object set queried).
    std::size_t GetRouterCount() const { return m_routers.size(); }
    /// The route objects in force at a valid date (intersections and usage breaks), sorted.
    ObjectVector GetObjectsAt(const date::Date& date) const;

private:
    struct Windows;

    domain::Router& GetRouter(const ObjectVector& objects);
    domain::Router& GetRouterAt(const date::Date& date);

    domain::Project& m_project;
    bool m_useSchedule;
    bool m_ignoreLimits;
    date::Interval m_interval;
    std::unique_ptr<Windows> m_windows;
    ObjectVector m_locations;
    ObjectVector m_allObjects;
    std::map<ObjectVector, std::unique_ptr<domain::Router>> m_routers;
    /// Queries without a date, and queries in a row in one stretch, skip the set lookup.
    domain::Router* m_allObjectsRouter = nullptr;
    domain::Router* m_lastStretchRouter = nullptr;
};

}  // namespace mw::haulcalc
