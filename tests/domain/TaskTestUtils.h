#pragma once

#include <string>
#include <utility>

#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"

namespace mw::domain::test {

/// Builds an object with the given constructor arguments and announces it, as every
/// creator in the program does; call inside a transaction.
template <class T, class... Args>
T& Create(Args&&... args)
{
    auto* object = new T(std::forward<Args>(args)...);
    object->NotifyCreated();
    return *object;
}

/// A point of a centre line: the station and where it lies.
struct CenterlinePoint {
    double station;
    double x;
    double y;
};

/// A location of the project whose centre line runs straight from `start` to `end`; call
/// inside a transaction.
inline Location& CreateStraightLocation(Project& project, const std::string& name, CenterlinePoint start,
                                        CenterlinePoint end)
{
    auto& location = Create<Location>(project);
    if (!name.empty()) {
        location.SetName(name);
    }
    location.SetCenterlinePoint(start.station, start.x, start.y);
    location.SetCenterlinePoint(end.station, end.x, end.y);
    return location;
}

/// A task directly below the project's root task.
inline Task& CreateTopTask(Project& project)
{
    return Create<Task>(*project.rootTask());
}

}  // namespace mw::domain::test

namespace mw::domain::test {

/// A facility material: it takes `source` in and refines it into `refined`.
inline Material& CreateFacility(Project& project, Material& source, Material& refined)
{
    Material& facility = Create<Material>(project);
    facility.AddOrUpdateSource(source, 1.0);
    facility.AddOrUpdateRefining(source, refined, 1.0);
    return facility;
}

/// A dependency from `predecessor` to `successor` without lag.
inline Dependency& CreateDependency(Task& predecessor, Task& successor, bool hard)
{
    return Create<Dependency>(predecessor, successor, DependencyType::FinishStart, date::Seconds(0), hard, hard);
}

/// A hand-made haul of `quantity` between the whole station ranges of two tasks, without
/// route.
inline Haul& CreateHaul(Task& source, Task& destination, double quantity)
{
    const double s0 = *source.startStation();
    const double s1 = *source.endStation();
    const double d0 = *destination.startStation();
    const double d1 = *destination.endStation();
    return Create<Haul>(source, s0, (s0 + s1) / 2, s1, destination, d0, (d0 + d1) / 2, d1, quantity,
                        *source.material(), nullptr, 0.0, Route{}, date::Date(), date::Date(), false);
}

}  // namespace mw::domain::test
