#pragma once

// What the Gantt view's benchmarks add to the generated road: dates in steps of four hours,
// links between neighbouring tasks and the Gantt view's twenty columns.

#include <cstddef>

#include "common/RoadProject.h"
#include "date/Date.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/graphics/TaskItem.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::bench {

/// From the road's task `first` on: four-hour steps from 2024, five days each, each task
/// leading to the next two until `dependencies` links are made. Inside the caller's
/// transaction.
inline void PlanRoadTasks(RoadProject& road, std::size_t first, int dependencies)
{
    const std::size_t count = road.tasks.size();
    for (std::size_t i = first; i < count; ++i) {
        road.tasks[i]->startTime.Set(date::Date(2024, 1, 1) + date::Seconds(static_cast<long long>(i) * 4 * 3600));
        road.tasks[i]->finishTime.Set(date::Date(2024, 1, 1) +
                                      date::Seconds(static_cast<long long>(i) * 4 * 3600 + 5 * 86400));
    }
    int made = 0;
    for (std::size_t step = 1; made < dependencies && step <= 2; ++step) {
        for (std::size_t i = first; i + step < count && made < dependencies; ++i, ++made) {
            gui::CreateDependency(*road.tasks[i], *road.tasks[i + step], domain::DependencyType::FinishStart);
        }
    }
}

/// The Gantt view's columns and its calendar, inside the caller's transaction.
inline void SetGanttColumns(domain::Project& project, domain::Calendar* calendar)
{
    presentation::GanttViewSettings& settings = *presentation::FindSettings(project)->ganttViewSettings();
    settings.columns.Set({"name", "startTime", "finishTime", "duration", "comment", "material", "quantity_u",
                          "location", "actualStartTime", "actualFinishTime", "completion", "calendar", "milestone",
                          "baselineStart", "baselineFinish", "totalFloat", "freeFloat", "earlyStart", "lateStart",
                          "lateFinish"});
    settings.calendar.Set(calendar);
}

}  // namespace mw::bench
