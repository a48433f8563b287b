#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "date/Date.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"

namespace mw::bench {

/// The generated road project of the benchmarks: `locations` consecutive stretches
/// (stations 0 to 1000, joined end to start by two-way intersections) with `tasks` tasks in
/// summary tasks of `tasksPerSummary`; along each stretch cuts and fills take turns. Each cut
/// sends its material to the nearest fills ahead of it and behind it, `hauls` hauls in all,
/// across the intersections in between. Built in three steps, so that callers can time each;
/// every object is announced, inside the caller's transaction.
struct RoadProject {
    static constexpr double kStretch = 1000.0;

    std::vector<domain::Location*> locations;
    std::vector<domain::Intersection*> intersections;
    std::vector<domain::Task*> summaries;
    std::vector<domain::Task*> tasks;
    /// The stretch of each task, by task index.
    std::vector<int> taskLocation;
    int hauls = 0;
};

/// A new material of the project named `name`, announced; inside the caller's transaction.
inline domain::Material& MakeMaterial(domain::Project& project, const std::string& name)
{
    auto* material = new domain::Material(static_cast<domain::Object&>(project));
    material->NotifyCreated();
    material->name.Set(name);
    return *material;
}

/// The route from stretch `from` to stretch `to`: enter and leave every intersection between.
inline domain::Route MakeRoadRoute(const RoadProject& road, int from, int to)
{
    domain::Route route;
    for (int k = from; k < to; ++k) {
        route.emplace_back(road.intersections[k], true);
        route.emplace_back(road.intersections[k], false);
    }
    for (int k = from; k > to; --k) {
        route.emplace_back(road.intersections[k - 1], false);
        route.emplace_back(road.intersections[k - 1], true);
    }
    return route;
}

inline void BuildRoadLocations(domain::Project& project, RoadProject& road, int locations)
{
    for (int k = 0; k < locations; ++k) {
        auto* location = new domain::Location(project);
        location->NotifyCreated();
        location->name.Set("Km " + std::to_string(k));
        road.locations.push_back(location);
        if (k > 0) {
            auto* joint =
                new domain::Intersection(*road.locations[k - 1], RoadProject::kStretch, *location, 0.0, 0.0, true);
            joint->NotifyCreated();
            road.intersections.push_back(joint);
        }
    }
}

/// Even task indexes are cuts of `earth`, odd ones fills of `fill`; all work on `calendar`.
inline void BuildRoadTasks(domain::Project& project, RoadProject& road, int tasks, int tasksPerSummary,
                           domain::Material& earth, domain::Material& fill, domain::Calendar* calendar)
{
    const auto locations = static_cast<int>(road.locations.size());
    domain::Task* summary = nullptr;
    for (int i = 0; i < tasks; ++i) {
        if (i % tasksPerSummary == 0) {
            summary = new domain::Task(project);
            summary->NotifyCreated();
            road.summaries.push_back(summary);
        }
        // The tasks of a stretch share it in equal parts.
        const int k = static_cast<int>(static_cast<long long>(i) * locations / tasks);
        const int first = static_cast<int>((static_cast<long long>(k) * tasks + locations - 1) / locations);
        const int next = static_cast<int>((static_cast<long long>(k + 1) * tasks + locations - 1) / locations);
        const double part = RoadProject::kStretch / (next - first);
        const double from = (i - first) * part;
        const bool cut = i % 2 == 0;
        auto* task = new domain::Task(*summary, cut ? &earth : &fill, road.locations[k], from, from + part, 1000.0);
        task->NotifyCreated();
        task->calendar.Set(calendar);
        task->duration.Set(date::Hours(8 + i % 9));
        road.tasks.push_back(task);
        road.taskLocation.push_back(k);
    }
}

inline void BuildRoadHauls(RoadProject& road, int hauls)
{
    const std::vector<domain::Task*>& tasks = road.tasks;
    const auto count = static_cast<int>(tasks.size());
    const int cuts = (count + 1) / 2;
    // Fills at odd indexes; cut i sends to i+1, i-1, i+3, i-3, ... as far as its share goes.
    const int perCut = (hauls + cuts - 1) / cuts;
    for (int i = 0; i < count && road.hauls < hauls; i += 2) {
        domain::Task& source = *tasks[i];
        int sent = 0;
        for (int step = 1; sent < perCut && step < count && road.hauls < hauls; step += 2) {
            for (const int j : {i + step, i - step}) {
                if (sent == perCut || j < 0 || j >= count || road.hauls == hauls) {
                    continue;
                }
                domain::Task& destination = *tasks[j];
                const int from = road.taskLocation[i];
                const int to = road.taskLocation[j];
                const double sourceCentre = *source.GetCenterOfMass();
                const double destinationCentre = *destination.GetCenterOfMass();
                const double distance = std::abs((to * RoadProject::kStretch + destinationCentre) -
                                                 (from * RoadProject::kStretch + sourceCentre));
                auto* haul = new domain::Haul(source, *source.GetStartStation(), sourceCentre, *source.GetEndStation(),
                                              destination, *destination.GetStartStation(), destinationCentre,
                                              *destination.GetEndStation(), 1000.0 / perCut, *source.GetMaterial(),
                                              nullptr, distance, MakeRoadRoute(road, from, to), date::Date(),
                                              date::Date(), false);
                haul->NotifyCreated();
                ++sent;
                ++road.hauls;
            }
        }
    }
}

/// The whole road project in `project`: the materials "Earth" and "Fill" (fill made of
/// earth), then the locations, tasks and hauls of the steps above.
inline void BuildRoadProject(domain::Project& project, RoadProject& road, int tasks, int locations, int hauls,
                             int tasksPerSummary, domain::Calendar* calendar)
{
    domain::Material& earth = MakeMaterial(project, "Earth");
    domain::Material& fill = MakeMaterial(project, "Fill");
    fill.AddOrUpdateSource(earth, 1.0);
    BuildRoadLocations(project, road, locations);
    BuildRoadTasks(project, road, tasks, tasksPerSummary, earth, fill, calendar);
    BuildRoadHauls(road, hauls);
}

}  // namespace mw::bench
