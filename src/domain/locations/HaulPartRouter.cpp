/*
 * Finds routes for the parts of split hauls, building a router only for a network not met before.
 * Find passes the haul's date to GetRouter, which selects the intersections and usage breaks in
 * force then and looks for a router already made for exactly that set. Results are remembered by
 * date as well, so a repeated date skips the selection.
 */
#include "domain/locations/HaulPartRouter.h"

#include <algorithm>

#include "date/DateTypes.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Task.h"

namespace mw::domain {

namespace {

/// An object with a timing task is in the network while that task runs, its span rounded
/// outward to whole seconds, as the route cache of the haul dialogs has it.
bool IsInForceAt(const Task* timingTask, const date::Date& date, date::WeekDay weekStart)
{
    if (timingTask == nullptr) {
        return true;
    }
    const date::Date start = date::RoundDown(timingTask->startTime(), date::Interval::Second, weekStart);
    const date::Date finish = date::RoundUp(timingTask->finishTime(), date::Interval::Second, weekStart, true);
    // The finish is exclusive: with rounded bounds 08:00:00 and 10:00:00, a date of 08:00:00 is
    // inside and 10:00:00 is outside. A timing task without valid times keeps its object out of
    // the network.
    return start.IsValid() && finish.IsValid() && start < finish && !(date < start) && date < finish;
}

}  // namespace

HaulPartRouter::HaulPartRouter(Project& project) : m_project(project) {}

HaulPartRouter::~HaulPartRouter() = default;

Router::Result HaulPartRouter::Find(const Task& source, double sourceCenter, const Task& destination,
                                    double destinationCenter, const Material* material, const date::Date& date)
{
    const Location* from = source.location();
    const Location* to = destination.location();
    // Tested before GetRouter, so a task without location costs no network set-up.
    if (from == nullptr || to == nullptr) {
        return std::nullopt;
    }
    return GetRouter(date).GetHaulRoute(*from, sourceCenter, *to, destinationCenter, &source, &destination, material,
                                        true);
}

Router& HaulPartRouter::GetRouter(const date::Date& date)
{
    // A flag rather than a test for empty lists, as a project may have no intersections or usage
    // breaks at all.
    if (!m_listed) {
        m_listed = true;
        for (const Intersection* intersection : m_project.GetIntersections()) {
            m_intersections.push_back(intersection);
        }
        for (const UsageBreak* usageBreak : m_project.GetUsageBreaks()) {
            m_usageBreaks.push_back(usageBreak);
        }
        for (const Location* location : m_project.GetLocations(true)) {
            m_locations.push_back(location);
        }
    }
    // Without a time every intersection and every usage break counts.
    Router*& cached = date.IsValid() ? m_routersByDate[date] : m_wholeNetworkRouter;
    // The name is a reference to the map slot or the member, so the assignment at the end of this
    // block fills the cache itself.
    if (cached == nullptr) {
        const date::WeekDay weekStart = m_project.firstDayOfWeek();
        std::vector<const Object*> objects(m_locations);
        for (const Intersection* intersection : m_intersections) {
            if (!date.IsValid() || IsInForceAt(intersection->timingTask(), date, weekStart)) {
                objects.push_back(intersection);
            }
        }
        for (const UsageBreak* usageBreak : m_usageBreaks) {
            if (!date.IsValid() || IsInForceAt(usageBreak->timingTask(), date, weekStart)) {
                objects.push_back(usageBreak);
            }
        }
        std::sort(objects.begin(), objects.end());
        // Two dates with the same objects in force meet at one key: the second finds the router
        // made for the first and only adds its own date entry.
        std::unique_ptr<Router>& router = m_routers[objects];
        if (!router) {
            router = std::make_unique<Router>(m_project, objects);
        }
        // The plain pointer stays valid because m_routers owns the router and nothing is erased
        // from it.
        cached = router.get();
    }
    return *cached;
}

}  // namespace mw::domain
