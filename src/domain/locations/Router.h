#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "domain/locations/Route.h"

namespace mw::domain {

class Intersection;
class Location;
class Material;
class Object;
class Project;
class Task;

/// Finds the shortest permitted way for hauling between stations of the project's
/// locations. The two ends of every intersection are the vertices of a weighted directed
/// graph; consecutive ends along a location and the two ends of each intersection are
/// joined by edges; Dijkstra's search answers with a distance and the crossed intersection
/// ends. One-way locations and intersections, usage breaks and the free stretches of the
/// tasks being routed are obeyed.
///
/// Plain, not persistent, used by one thread. It keeps pointers to the domain objects and
/// reads their current values when it builds its graph; it does not follow later changes.
/// Intersections, usage breaks and stations that are not finite numbers take no part.
class Router {
public:
    /// One end of an intersection: true the end on `locationFrom`, false the one on
    /// `locationTo`.
    using RC = std::pair<const Intersection*, bool>;
    using Route = mw::domain::Route;
    /// (distance, route); empty when there is no route.
    using Result = std::optional<std::pair<double, Route>>;
    /// The edges (from, to vertex index) and their weights, in the same order.
    using EdgeWeightVectorPair = std::pair<std::vector<std::pair<std::size_t, std::size_t>>, std::vector<double>>;

    /// The network is made of the listed intersections and usage breaks whose locations are
    /// listed too; unlisted locations are excluded.
    Router(Project& project, const std::vector<const Object*>& objects);
    /// Every location and intersection of the project, and its usage breaks when asked.
    Router(Project& project, bool withUsageBreaks);
    Router(Router&&) noexcept;
    Router& operator=(Router&&) noexcept;
    ~Router();

    /// Every location and intersection counts as two-way from now on.
    void SetIgnoreDirections();
    /// Travel inside [min(a, b), max(a, b)] of the location costs nothing from now on; the
    /// cached searches are dropped.
    void AddStationSpan(const Location& location, double a, double b);

    /// Between two intersection ends.
    Result GetRoute(const RC& from, const RC& to);
    /// Between two stations.
    Result GetRoute(const Location& from, double fromStation, const Location& to, double toStation);
    /// Between two whole locations (travel along both is free); the router must have no
    /// usage breaks.
    Result GetRoute(const Location& from, const Location& to);
    /// Between two stations, lengthened by the offsets of two different tasks and, unless
    /// `ignoreLimits`, refused over the smallest maximum haul distance.
    Result GetHaulRoute(const Location& from, double fromStation, const Location& to, double toStation,
                        const Task* source, const Task* destination, const Material* material, bool ignoreLimits);
    /// Between the centres of mass of two tasks, travel inside their stretches free.
    Result GetRoute(const Task& source, const Task& destination, const Material* material, bool ignoreLimits);
    /// The distance of GetRoute(task, partner, nullptr, true) for every partner, or of
    /// GetRoute(partner, task, nullptr, true) when the task is the destination. One search
    /// from the task's side serves every partner; only the part of the network that a
    /// partner's own free stretch makes shorter is searched again for it.
    std::vector<std::optional<double>> GetTaskDistances(const Task& task, const std::vector<const Task*>& partners,
                                                        bool taskIsSource);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// 0 when the distance is within the smallest limit that is set (1e-9 tolerance), else
/// the code of that limit: 1 source task, 2 destination task, 3 project, 4 material.
int CheckMaximumHaulDistance(double distance, const Project& project, const Task* source, const Task* destination,
                             const Material* material);

}  // namespace mw::domain
