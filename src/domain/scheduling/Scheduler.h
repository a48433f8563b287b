#pragma once

#include <cstdint>

namespace mw::date {
class Date;
}

namespace mw::domain {

class Project;
class ScheduleCache;
class Task;
class TaskGraph;

/// Bit flags of one forward pass.
enum SchedulerFlags : std::uint32_t {
    NO_FLAGS = 0,
    /// As-late-as-possible tasks are placed at their earliest finish.
    FIRST_PASS = 1,
    /// Constraints are not applied again; tasks only move later when a dependency needs it.
    PUSH_ONLY = 2,
    /// After placing a task, delay it until its levelled resources fit.
    LEVEL_RESOURCES = 4,
    /// For tasks with a constraint the early dates never fall below the stored ones.
    KEEP_EARLY_DATES = 8,
};

constexpr SchedulerFlags operator|(SchedulerFlags a, SchedulerFlags b)
{
    return static_cast<SchedulerFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

/// Computes the timings of all tasks of a project: hard dependencies, date constraints,
/// material dependencies and, when the project asks for it, resource levelling. Holds no
/// state; it changes tasks through their own setters, so its changes join the caller's
/// transaction.
class Scheduler {
public:
    /// The whole calculation; must run inside an open transaction.
    static void CalculateTimings(Project& project);
    /// The same result, calculating only what changed since the run that `cache` recorded
    /// where that is exact, and recording this run in it.
    static void UpdateTimings(Project& project, ScheduleCache& cache);
    /// Places one task in a forward pass and writes its early dates.
    static void ProcessTask(const Project& project, Task& task, TaskGraph& graph, SchedulerFlags flags);
};

/// The earliest start the task's incoming hard dependencies allow, from the predecessors'
/// current dates, or their early dates with `useEarlyDates`.
date::Date EarliestStartFromDependencies(const TaskGraph& graph, const Task& task, bool useEarlyDates);
/// The latest start the task's outgoing hard dependencies allow, from the successors'
/// current dates, or their late dates with `useLateDates`.
date::Date LatestStartFromDependencies(const TaskGraph& graph, const Task& task, bool useLateDates);

}  // namespace mw::domain
