#pragma once

// The haul calculation's road: 50 km of main line with a haul road beside it, 2000 cut and
// fill tasks in 20 material families (each with its crusher and its aggregate fills), so
// that the plan-mode model falls into 20 independent closures.

#include <random>
#include <string>
#include <utility>

#include "common/RoadProject.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"

namespace mw::bench {

namespace haulroad {
constexpr int kFamilies = 20;
constexpr int kCutsPerFamily = 50;
constexpr int kFillsPerFamily = 40;
constexpr int kAggregateFillsPerFamily = 9;  // with the crusher, 100 tasks per family
constexpr double kRoadLength = 50000.0;
constexpr double kTaskLength = 250.0;
constexpr double kStationResolution = 50.0;

}  // namespace haulroad

/// Fills `project` with the road, its materials and tasks; needs an open transaction.
inline void BuildHaulRoad(domain::Project& project)
{
    using namespace haulroad;
    project.stationResolution.Set(kStationResolution);

    auto* road = new domain::Location(project);
    road->NotifyCreated();
    road->name.Set("main line");
    auto* haulRoad = new domain::Location(project);
    haulRoad->NotifyCreated();
    haulRoad->name.Set("haul road");
    for (const auto& [onRoad, onHaulRoad] : {std::pair(10000.0, 0.0), std::pair(40000.0, 30000.0)}) {
        auto* ramp = new domain::Intersection(*road, onRoad, *haulRoad, onHaulRoad, 200.0, true);
        ramp->NotifyCreated();
    }

    std::mt19937 random(20261221);
    std::uniform_real_distribution<double> station(0.0, kRoadLength - kTaskLength);
    std::uniform_real_distribution<double> amount(500.0, 1500.0);
    domain::Task& root = *project.rootTask.Get();
    auto newTask = [&](const domain::Material& material, domain::Location& location, double from, double length,
                       double quantity) {
        auto* task = new domain::Task(root, &material, &location, from, from + length, quantity);
        task->NotifyCreated();
        return task;
    };
    for (int family = 0; family < kFamilies; ++family) {
        const std::string suffix = " " + std::to_string(family);
        domain::Material& rock = MakeMaterial(project, "rock" + suffix);
        domain::Material& embankment = MakeMaterial(project, "embankment" + suffix);
        domain::Material& crusher = MakeMaterial(project, "crusher" + suffix);
        domain::Material& aggregate = MakeMaterial(project, "aggregate" + suffix);
        domain::Material& base = MakeMaterial(project, "base course" + suffix);
        embankment.AddOrUpdateSource(rock, 0.9);
        crusher.AddOrUpdateSource(rock, 1.0);
        crusher.AddOrUpdateRefining(rock, aggregate, 0.95);
        base.AddOrUpdateSource(aggregate, 1.0);
        for (int i = 0; i < kCutsPerFamily; ++i) {
            newTask(rock, *road, station(random), kTaskLength, amount(random));
        }
        for (int i = 0; i < kFillsPerFamily; ++i) {
            newTask(embankment, *road, station(random), kTaskLength, amount(random));
        }
        for (int i = 0; i < kAggregateFillsPerFamily; ++i) {
            newTask(base, *road, station(random), kTaskLength, amount(random));
        }
        newTask(crusher, *haulRoad, 1000.0 * family + 500.0, 10.0, 20000.0);
    }
}

/// The haul calculation's long road: 60 km of one location, a cut of 500,000 m3 from 250 to
/// 30,000 m and a fill of 400,000 m3 from 30,000 to 60,000 m that takes the cut's rock 1:1, both
/// must-haul: one closure whose candidate hauls grow with the square of the rows that the
/// station resolution cuts. Needs an open transaction.
inline void BuildLongCutFillRoad(domain::Project& project)
{
    domain::Material* rock = &MakeMaterial(project, "rock");
    domain::Material* embankment = &MakeMaterial(project, "embankment");
    embankment->AddOrUpdateSource(*rock, 1.0);
    auto* road = new domain::Location(project);
    road->NotifyCreated();
    road->name.Set("road");
    domain::Task& root = *project.rootTask.Get();
    (new domain::Task(root, rock, road, 250.0, 30000.0, 500000.0))->NotifyCreated();
    (new domain::Task(root, embankment, road, 30000.0, 60000.0, 400000.0))->NotifyCreated();
}

}  // namespace mw::bench
