#pragma once

#include <map>
#include <memory>
#include <vector>

#include "date/Date.h"
#include "domain/locations/Router.h"

namespace mw::domain {

class Intersection;
class Material;
class Object;
class Project;
class Task;
class UsageBreak;

/// Measures the parts of split hauls as a new manual haul is measured: the router's route
/// between the two centre stations in the network in force at the haul's start (the whole
/// network for a haul without times), with the offsets of two different tasks and without
/// the maximum haul distances. One router per network serves every part, so the parts of a
/// split share their searches. It reads the network once: it lives for one split command,
/// which changes no intersection, usage break or location.
class HaulPartRouter {
public:
    /// Does not take ownership; the project outlives the router.
    explicit HaulPartRouter(Project& project);
    ~HaulPartRouter();
    HaulPartRouter(const HaulPartRouter&) = delete;
    HaulPartRouter& operator=(const HaulPartRouter&) = delete;

    /// Nothing when a task has no location or the router finds no way.
    Router::Result Find(const Task& source, double sourceCenter, const Task& destination, double destinationCenter,
                        const Material* material, const date::Date& date);

private:
    Router& GetRouter(const date::Date& date);

    Project& m_project;
    bool m_listed = false;
    std::vector<const Intersection*> m_intersections;
    std::vector<const UsageBreak*> m_usageBreaks;
    std::vector<const Object*> m_locations;
    /// Keyed by the network's objects sorted by address, as dates in force alike share one.
    std::map<std::vector<const Object*>, std::unique_ptr<Router>> m_routers;
    std::map<date::Date, Router*> m_routersByDate;
    Router* m_wholeNetworkRouter = nullptr;
};

}  // namespace mw::domain
