/*
 * Finds haul routes with routers that are built once per set of objects and then reused. The
 * constructor cuts time into stretches, each with the intersections and usage breaks in force; a
 * dated query looks up its stretch, adds the locations and fetches the router for that set. A
 * query without a valid date uses all objects. Lookups update the remembered router and stretch
 * without a lock, so calls on one cache must not overlap.
 */
#include "haulcalc/RouterCache.h"

#include <algorithm>

#include <boost/icl/interval_map.hpp>

#include "date/DateIcl.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Router.h"
#include "domain/project/Project.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Task.h"

namespace mw::haulcalc {

struct RouterCache::Windows {
    using ObjectSet = std::set<const domain::Object*>;
    using Map = boost::icl::interval_map<date::Date, ObjectSet>;
    using Interval = Map::interval_type;
    Map map;
    /// The stretch of the last dated query (end(): outside every stretch); the map does not
    /// change after construction, so the iterator stays valid.
    Map::const_iterator lastStretch;
};

namespace {

// The vector is the key of m_routers, so equal sets must be listed in the same order to find the
// same router. std::less gives a total order even for pointers to unrelated objects.
void SortByIdentity(RouterCache::ObjectVector& objects)
{
    std::sort(objects.begin(), objects.end(), std::less<const domain::Object*>());
}

}  // namespace

RouterCache::RouterCache(domain::Project& project, bool useSchedule, bool ignoreLimits, date::Interval interval)
    : m_project(project),
      m_useSchedule(useSchedule),
      m_ignoreLimits(ignoreLimits),
      m_interval(interval),
      m_windows(std::make_unique<Windows>())
{
    const date::WeekDay weekStart = project.firstDayOfWeek();
    auto addWindow = [&](const domain::Object& object, const domain::Task* timingTask) {
        m_allObjects.push_back(&object);
        if (!m_useSchedule) {
            return;
        }
        Windows::Interval window;
        if (timingTask != nullptr) {
            // Start goes down and finish goes up, so an interval that the task covers only in part
            // counts as a whole one.
            const date::Date start = date::RoundDown(timingTask->startTime(), m_interval, weekStart);
            const date::Date finish = date::RoundUp(timingTask->finishTime(), m_interval, weekStart, true);
            // A timing task without valid dates or with an empty span puts the object in
            // force at no time.
            if (!start.IsValid() || !finish.IsValid() || !(start < finish)) {
                return;
            }
            window = Windows::Interval::right_open(start, finish);
        } else {
            window = Windows::Interval::closed(date::Date::GetMinimum(), date::Date::GetMaximum());
        }
        // Overlapping windows are split and their sets merged. A in force on [1, 10) and B on [5,
        // 15) give [1, 5) with A, [5, 10) with both and [10, 15) with B.
        m_windows->map.add(std::make_pair(window, Windows::ObjectSet{&object}));
    };
    for (const domain::Intersection* intersection : project.GetIntersections()) {
        addWindow(*intersection, intersection->timingTask());
    }
    for (const domain::UsageBreak* usageBreak : project.GetUsageBreaks()) {
        addWindow(*usageBreak, usageBreak->timingTask());
    }
    for (const domain::Location* location : project.GetLocations(true)) {
        // Locations have no window: GetRouterAt adds them to the objects of any dated query.
        m_allObjects.push_back(location);
        m_locations.push_back(location);
    }
    SortByIdentity(m_locations);
    SortByIdentity(m_allObjects);
}

// Defined here because Windows is complete only in this file, and its unique_ptr needs the full
// type to delete it.
RouterCache::~RouterCache() = default;

RouterCache::ObjectVector RouterCache::GetObjectsAt(const date::Date& date) const
{
    ObjectVector objects;
    const auto it = m_windows->map.find(date);
    if (it != m_windows->map.end()) {
        objects.assign(it->second.begin(), it->second.end());
    }
    return objects;
}

domain::Router& RouterCache::GetRouter(const ObjectVector& objects)
{
    auto it = m_routers.find(objects);
    if (it == m_routers.end()) {
        // The router sits behind a pointer, so its address holds while the map grows.
        // m_allObjectsRouter and m_lastStretchRouter rely on this, so entries must not be erased
        // while those are set.
        it = m_routers.emplace(objects, std::make_unique<domain::Router>(m_project, objects)).first;
    }
    return *it->second;
}

domain::Router& RouterCache::GetRouterAt(const date::Date& date)
{
    if (!date.IsValid()) {
        if (m_allObjectsRouter == nullptr) {
            m_allObjectsRouter = &GetRouter(m_allObjects);
        }
        return *m_allObjectsRouter;
    }
    const Windows::Map& map = m_windows->map;
    const auto stretch = map.find(date);
    // The null test has to come first, as lastStretch has no value before the first dated query.
    // Repeated dates outside all stretches match too, since both iterators are then end().
    if (m_lastStretchRouter == nullptr || stretch != m_windows->lastStretch) {
        ObjectVector objects = GetObjectsAt(date);
        objects.insert(objects.end(), m_locations.begin(), m_locations.end());
        // The objects and the locations are each sorted, but joined they are not, and the key
        // needs one order.
        SortByIdentity(objects);
        m_lastStretchRouter = &GetRouter(objects);
        m_windows->lastStretch = stretch;
    }
    return *m_lastStretchRouter;
}

std::optional<RouteResult> RouterCache::FindRoute(const domain::Location& from, double fromStation,
                                                  const domain::Location& to, double toStation,
                                                  const date::Date& date, const domain::Task* source,
                                                  const domain::Task* destination, const domain::Material* material)
{
    domain::Router* router = &GetRouterAt(date);
    domain::Router::Result result =
        router->GetHaulRoute(from, fromStation, to, toStation, source, destination, material, m_ignoreLimits);
    if (!result) {
        return std::nullopt;
    }
    return RouteResult{std::move(result->second), result->first, result->first};
}

std::set<date::Date> RouterCache::GetChangeDates() const
{
    std::set<date::Date> dates;
    for (const auto& [interval, objects] : m_windows->map) {
        dates.insert(boost::icl::lower(interval));
        // The upper end of a window from a timing task is the first moment at which its object is
        // no longer in force. Objects without a timing task contribute the minimum and maximum
        // dates.
        dates.insert(boost::icl::upper(interval));
    }
    return dates;
}

}  // namespace mw::haulcalc
