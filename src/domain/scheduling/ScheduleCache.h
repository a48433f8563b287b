#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "domain/scheduling/HasResourceUnits.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/TaskTypes.h"

namespace mw::date {
class Generator;
}

namespace mw::domain {

class Calendar;
class Material;
class Object;
class Project;
class Resource;
class Task;
class TaskGraph;

/// What the scheduler read and wrote in its last run over a project: the task graph and
/// order it used, and per task every input of the calculation and the dates it left. The
/// next run compares the project with it to recalculate only the tasks that an edit
/// reaches. It holds no ownership of the project's objects; a record that no longer
/// matches the project only makes the next run do more.
class ScheduleCache {
public:
    /// A hard link as the graph takes it, kept under its predecessor.
    struct LinkRecord {
        const Dependency* dependency = nullptr;
        const Task* successor = nullptr;
        DependencyType type = DependencyType::FinishStart;
        date::TimeDuration delay;
        /// The link's own calendar; without one it takes a calendar of its ends or of the
        /// project, which their records hold.
        bool customCalendar = false;
        const Calendar* calendar = nullptr;

        /// Same edge of the graph (the graph reads the other fields when it runs).
        bool IsSameEdge(const LinkRecord& other) const
        {
            return dependency == other.dependency && successor == other.successor;
        }
        bool operator==(const LinkRecord& other) const;
    };

    /// One task of Project::GetTasks(true), in that order.
    struct TaskRecord {
        const Task* task = nullptr;
        const Object* parent = nullptr;
        bool sum = false;
        int priority = 0;
        // What the calculation reads of the task itself.
        date::TimeDuration duration;
        TaskConstraintType constraintType = TaskConstraintType::NO_CONSTRAINT;
        date::Date constraintDate;
        const Calendar* calendar = nullptr;
        bool doNotLevel = false;
        bool mustHaul = false;
        const Material* material = nullptr;
        ResourceUnitsMap resourceUnits;
        // What it wrote, and what it reads back on the next run.
        date::Date start;
        date::Date finish;
        date::Date earlyStart;
        date::Date lateStart;
        date::Date earliestFreeStart;
        date::Date latestFreeStart;
        /// The task's outgoing graph links.
        std::vector<LinkRecord> links;
    };

    /// What levelling reads of a resource.
    struct ResourceRecord {
        const Resource* resource = nullptr;
        bool canLevel = false;
        std::optional<int> maxUnits;
        ResourceUnitsMap members;
        bool operator==(const ResourceRecord& other) const;
    };

    /// The project-wide inputs, and the finish the late dates were bounded by (not
    /// compared: edits move it before the scheduler runs).
    struct ProjectRecord {
        date::Date start;
        date::Date finish;
        bool autoLevelResources = false;
        bool levelWithinFloat = false;
        const Calendar* nullCalendar = nullptr;
        const Calendar* defaultCalendar = nullptr;
        DependencyCalendar dependencyCalendar = DependencyCalendar::Successor;
        bool operator==(const ProjectRecord& other) const;
    };

    /// The difference between the project and the records.
    struct Changes {
        /// Tasks were added, removed, moved or reordered, a project-wide input changed, a
        /// calendar's work time changed, or nothing was recorded: only a full run is exact.
        bool structure = false;
        /// Links were made or removed: the graph must be built again.
        bool edges = false;
        /// A resource that levelling reads changed.
        bool resources = false;
        /// A priority changed: the order of a levelled run changes with it.
        bool priorities = false;
        /// Leaf tasks whose own inputs or dates differ.
        std::vector<const Task*> tasks;
        /// Predecessors whose outgoing links differ, with the successors of those links
        /// before and after.
        std::vector<const Task*> linkPredecessors;
        std::vector<const Task*> linkSuccessors;
        /// Some task that levelling may delay uses a levelled resource.
        bool levelling = false;
        /// Some leaf task is placed as late as possible.
        bool asLateAsPossible = false;

        bool IsEmpty() const
        {
            return !structure && !edges && !resources && !priorities && tasks.empty() && linkPredecessors.empty();
        }
    };

    ScheduleCache();
    ScheduleCache(const ScheduleCache&) = delete;
    ScheduleCache& operator=(const ScheduleCache&) = delete;
    ~ScheduleCache();

    bool IsEmpty() const { return !m_project.has_value(); }
    /// Forgets everything: the next run is a full one.
    void Clear();

    /// Compares the project with the records.
    Changes Compare(const Project& project) const;
    /// Records the project as the scheduler left it. The graph is taken over (may be null,
    /// then the next run builds one).
    void Record(const Project& project, std::unique_ptr<TaskGraph> graph, std::vector<const Task*> order);
    /// Records again only the given tasks (those a run reached, and those whose links
    /// changed) and the project-wide inputs: the tree is as recorded.
    void Refresh(const Project& project, const std::vector<const Task*>& tasks, std::unique_ptr<TaskGraph> graph,
                 std::vector<const Task*> order);

    /// The recorded graph and order; null or empty when there is none.
    TaskGraph* GetGraph() const { return m_graph.get(); }
    const std::vector<const Task*>& GetOrder() const { return m_order; }
    /// Takes the graph out for a run, which gives it back through Record.
    std::unique_ptr<TaskGraph> TakeGraph();
    std::vector<const Task*> TakeOrder();
    /// False when the task's inputs or dates differ from its record, or it has none.
    bool IsAsRecorded(const Task& task) const;
    /// The record of a task of the tree; null for another.
    const TaskRecord* FindRecord(const Task& task) const;
    const ProjectRecord* GetProjectRecord() const { return m_project ? &*m_project : nullptr; }

private:
    /// A calendar's generators as they were, cloned.
    struct CalendarRecord {
        const Calendar* calendar = nullptr;
        std::vector<std::unique_ptr<date::Generator>> generators;
    };

    bool HasSameCalendars() const;
    void RecordProjectInputs(const Project& project);

    std::optional<ProjectRecord> m_project;
    std::vector<TaskRecord> m_tasks;
    std::vector<ResourceRecord> m_resources;
    std::vector<CalendarRecord> m_calendars;
    std::unordered_map<const Task*, std::size_t> m_index;
    std::unique_ptr<TaskGraph> m_graph;
    std::vector<const Task*> m_order;
};

}  // namespace mw::domain
