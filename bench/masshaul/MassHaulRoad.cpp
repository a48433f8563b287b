/*
 * Builds the benchmark road in a fixed order: the two materials first, since the tasks are made
 * with them, then locations and tasks, then each task's quantity intervals, and the hauls last.
 */
#include "MassHaulRoad.h"

#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/QuantityIntervalMap.h"
#include "domain/tasks/Task.h"

namespace mw::bench {

namespace {

constexpr double kTaskQuantity = 1500.0;

}  // namespace

void BuildMassHaulRoad(domain::Project& project, MassHaulRoad& road, int locations, int tasks, int segments,
                       int hauls)
{
    road.earth = new domain::Material(static_cast<domain::Object&>(project));
    road.earth->NotifyCreated();
    road.earth->name.Set("Earth");
    road.embankment = new domain::Material(static_cast<domain::Object&>(project));
    road.embankment->NotifyCreated();
    road.embankment->name.Set("Embankment");
    road.earth->AddOrUpdateDestination(*road.embankment, 1.0);

    BuildRoadLocations(project, road.road, locations);
    // 50 tasks go to a summary task, and a null calendar is passed.
    BuildRoadTasks(project, road.road, tasks, 50, *road.earth, *road.embankment, nullptr);
    // Uneven pieces, so that neighbouring bands stack in steps.
    double weights = 0.0;
    // Sums the unshifted pattern once as the divisor for every task; with 10 segments it is 10 +
    // 4.5 = 14.5.
    for (int k = 0; k < segments; ++k) {
        weights += 1.0 + (k * 7 % segments) / double(segments);
    }
    for (std::size_t i = 0; i < road.road.tasks.size(); ++i) {
        domain::Task& task = *road.road.tasks[i];
        const double from = *task.GetStartStation();
        const double length = (*task.GetEndStation() - from) / segments;
        domain::QuantityIntervalMap intervals;
        for (int k = 0; k < segments; ++k) {
            // Adding i only rotates the pattern from task to task: k + i still meets each
            // remainder once, so the weights sum to the same divisor and every task totals 1,500.
            const double weight = 1.0 + ((k + static_cast<int>(i)) * 7 % segments) / double(segments);
            // With 10 segments, task 0 gets 1500 * 1.0 / 14.5, about 103.4, in its first piece and
            // 1500 * 1.7 / 14.5, about 175.9, in its second.
            intervals.add(domain::Task::MakeMapValue(from + k * length, from + (k + 1) * length,
                                                     kTaskQuantity * weight / weights));
        }
        task.SetIntervals(intervals);
    }
    BuildRoadHauls(road.road, hauls);
}

}  // namespace mw::bench
