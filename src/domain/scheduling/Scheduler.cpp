#include "domain/scheduling/Scheduler.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "domain/locations/Material.h"
#include "domain/locations/MaterialGraph.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/ResourceUsage.h"
#include "domain/scheduling/ScheduleCache.h"
#include "domain/scheduling/TaskGraph.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskSegments.h"
#include "utils/Exception.h"

namespace mw::domain {

namespace {

using date::Date;
using date::TimeDuration;
using TaskOrderList = std::vector<const Task*>;
using TaskPointerSet = boost::unordered_flat_set<const Task*>;
/// Each task's place in the scheduling order.
using PositionMap = boost::unordered_flat_map<const Task*, std::size_t>;
using ConstraintType = Task::ConstraintType;

bool HasFlag(SchedulerFlags flags, SchedulerFlags flag)
{
    return (static_cast<std::uint32_t>(flags) & static_cast<std::uint32_t>(flag)) != 0;
}

/// The task's duration, zero when it has none.
TimeDuration GetDur(const Task& task)
{
    const TimeDuration& duration = task.duration();
    return duration.IsValid() ? duration : date::Seconds(0);
}

/// The work-time calendar of the task; every task in a project has one.
const date::Calendar& GetCalendar(const Task& task)
{
    const Calendar* calendar = task.calendar();
    if (calendar == nullptr) {
        calendar = task.GetProject().nullCalendar();
    }
    ASSERT(calendar != nullptr);
    return *calendar;
}

const date::Calendar& GetCalendar(const Dependency& dependency, const Task& task)
{
    const Calendar* calendar = dependency.GetCalendar();
    return calendar != nullptr ? static_cast<const date::Calendar&>(*calendar) : GetCalendar(task);
}

bool IsAsLateAsPossible(const Task& task)
{
    return task.constraintType() == ConstraintType::AS_LATE_AS_POSSIBLE;
}

/// Moves only to a date inside the calendar range: a bound derived from a constraint date
/// or the project finish can leave it, and the task then stays where it is.
void MoveStart(Task& task, const Date& date)
{
    if (date.IsValid()) {
        task.MoveStartTime(date);
    }
}

void MoveFinish(Task& task, const Date& date)
{
    if (date.IsValid()) {
        task.MoveFinishTime(date);
    }
}

/// max(value, bound) for a bound that may lie outside the calendar range (then no bound).
Date RaiseTo(const Date& value, const Date& bound)
{
    return bound.IsValid() ? std::max(value, bound) : value;
}

Date Clamp(const Date& value, const Date& low, const Date& high)
{
    if (high < value) {
        return high;
    }
    if (value < low) {
        return low;
    }
    return value;
}

/// The graph hands out const tasks; they belong to the project that the calculation changes.
Task& Mutable(const Task& task)
{
    return const_cast<Task&>(task);
}

/// Scheduler::ProcessTask for a leaf task below the root: the scheduling order holds no others.
void ProcessLeafTask(const Project& project, Task& task, const TaskGraph& graph, SchedulerFlags flags)
{
    const Date& ps = project.startTime();
    Date es = EarliestStartFromDependencies(graph, task, false);
    Date ees = EarliestStartFromDependencies(graph, task, true);

    if (!HasFlag(flags, PUSH_ONLY) && task.HasConstraint()) {
        const date::Calendar& calendar = GetCalendar(task);
        const TimeDuration dur = GetDur(task);
        es = std::max(es, ps);
        ees = std::max(ees, ps);
        const Date cd = task.constraintDate();
        const Date cdStart = calendar.AddWorkTime(cd, -dur, date::START);
        const auto earlyFinish = [&] { return calendar.AddWorkTime(es, dur, date::FINISH); };
        switch (task.constraintType()) {
        case ConstraintType::AS_SOON_AS_POSSIBLE:
            task.InitializeStartTime();
            MoveStart(task, es);
            break;
        case ConstraintType::AS_LATE_AS_POSSIBLE:
            if (HasFlag(flags, FIRST_PASS)) {
                task.InitializeFinishTime();
                MoveFinish(task, earlyFinish());
            }
            break;
        case ConstraintType::MUST_START_ON:
            es = RaiseTo(es, cd);
            ees = RaiseTo(ees, cd);
            task.InitializeStartTime();
            MoveStart(task, es);
            break;
        case ConstraintType::MUST_FINISH_ON:
            es = RaiseTo(es, cdStart);
            ees = RaiseTo(ees, cdStart);
            task.InitializeFinishTime();
            MoveFinish(task, earlyFinish());
            break;
        case ConstraintType::START_NO_EARLIER_THAN: {
            es = RaiseTo(es, cd);
            ees = RaiseTo(ees, cd);
            task.InitializeStartTime();
            const Date start = task.startTime().IsValid() ? task.startTime() : es;
            MoveStart(task, std::max(start, es));
            break;
        }
        case ConstraintType::START_NO_LATER_THAN: {
            task.InitializeStartTime();
            const Date start = task.startTime().IsValid() ? task.startTime() : es;
            MoveStart(task, Clamp(start, es, std::max(es, cd)));
            break;
        }
        case ConstraintType::FINISH_NO_EARLIER_THAN: {
            es = RaiseTo(es, cdStart);
            ees = RaiseTo(ees, cdStart);
            task.InitializeFinishTime();
            const Date ef = earlyFinish();
            const Date finish = task.finishTime().IsValid() ? task.finishTime() : ef;
            MoveFinish(task, RaiseTo(finish, ef));
            break;
        }
        case ConstraintType::FINISH_NO_LATER_THAN: {
            task.InitializeFinishTime();
            const Date ef = earlyFinish();
            const Date finish = task.finishTime().IsValid() ? task.finishTime() : ef;
            MoveFinish(task, ef.IsValid() ? Clamp(finish, ef, std::max(ef, cd)) : finish);
            break;
        }
        case ConstraintType::NO_CONSTRAINT:
            break;
        }
    } else {
        // Tasks are pushed later by their dependencies but never pulled earlier; a task
        // placed by hand before the project start stays there.
        Date anchor;
        if (task.startTime().IsValid()) {
            if (task.startTime() < es) {
                task.MoveStartTime(es);
            }
            anchor = task.startTime();
        } else if (task.finishTime().IsValid()) {
            ASSERT(!task.duration().IsValid());
            if (task.finishTime() < es) {
                task.MoveFinishTime(es);
            }
            anchor = task.finishTime();
        }
        if (anchor.IsValid()) {
            es = std::min(anchor, std::max(es, ps));
            ees = std::min(anchor, std::max(ees, ps));
        } else {
            es = std::max(es, ps);
            ees = std::max(ees, ps);
        }
    }

    if (HasFlag(flags, KEEP_EARLY_DATES) && task.HasConstraint()) {
        es = RaiseTo(es, task.earliestFreeStart());
        ees = RaiseTo(ees, task.earlyStart());
    }
    task.SetEarliestFreeStart(es);
    task.SetEarlyStart(ees);
}

void ProcessTasks(TaskGraph& graph, const Project& project, const TaskOrderList& order, SchedulerFlags flags,
                  const TaskPointerSet& excluded)
{
    ResourceUsage usage(true);
    const bool levelWithinFloat = project.GetLevelWithinFloat();
    for (const Task* task : order) {
        Task& current = Mutable(*task);
        ProcessLeafTask(project, current, graph, flags);
        if (!HasFlag(flags, LEVEL_RESOURCES) || excluded.count(task) != 0) {
            continue;
        }
        if (!task->IsDoNotLevel()) {
            Date start = usage.FindEarliestStart(*task);
            if (levelWithinFloat && start.IsValid()) {
                start = std::min(start, task->lateStart());
            }
            if (start.IsValid() && task->startTime() < start) {
                current.MoveStartTime(start);
            }
        }
        // Later tasks of the order see this task's usage whatever its priority.
        usage.Add(*task);
    }
}

/// The late dates of one task of the scheduling order (a leaf task) from its successors and
/// the project finish; true when an as-late-as-possible task moved (only with `moveAlap`).
bool CalculateLateTime(const TaskGraph& graph, const Project& project, const Task* task, bool moveAlap)
{
    bool moved = false;
    const Date& projectStart = project.startTime();
    Task& current = Mutable(*task);
    const date::Calendar& calendar = GetCalendar(*task);
    const TimeDuration dur = GetDur(*task);
    Date lfs = LatestStartFromDependencies(graph, *task, false);
    Date ls = LatestStartFromDependencies(graph, *task, true);
    Date limit = calendar.AddWorkTime(project.GetFinishTime(), -dur, date::START);
    limit = limit.IsValid() ? std::max(limit, projectStart) : projectStart;
    lfs = std::min(lfs, limit);
    ls = std::min(ls, limit);
    lfs = std::min(lfs, ls);
    if (task->HasConstraint()) {
        const Date& cd = task->constraintDate();
        switch (task->constraintType()) {
        case ConstraintType::MUST_START_ON:
        case ConstraintType::START_NO_LATER_THAN:
            lfs = std::min(lfs, cd);
            ls = std::min(ls, cd);
            break;
        case ConstraintType::MUST_FINISH_ON:
        case ConstraintType::FINISH_NO_LATER_THAN: {
            const Date cdStart = calendar.AddWorkTime(cd, -dur, date::START);
            lfs = std::min(lfs, cdStart);
            ls = std::min(ls, cdStart);
            break;
        }
        default:
            break;
        }
    }
    current.SetLatestFreeStart(lfs);
    current.SetLateStart(ls);
    if (moveAlap && IsAsLateAsPossible(*task)) {
        const Date lateFinish =
            std::max(task->GetLateFinish(), calendar.AddWorkTime(projectStart, dur, date::FINISH));
        if (lateFinish.IsValid() && lateFinish != task->finishTime()) {
            current.InitializeFinishTime();
            current.MoveFinishTime(lateFinish);
            moved = true;
        }
    }
    return moved;
}

bool CalculateLateTimes(const TaskGraph& graph, const Project& project, const TaskOrderList& reverseOrder,
                        bool moveAlap)
{
    bool moved = false;
    for (const Task* task : reverseOrder) {
        moved = CalculateLateTime(graph, project, task, moveAlap) || moved;
    }
    return moved;
}

/// The start that a material dependency requires of its successor; invalid when it
/// requires nothing.
Date GetMaterialStart(const Task& predecessor, const Task& successor, const TimeDuration& delay)
{
    const auto hasSpan = [](const Task& task) {
        return task.startTime().IsValid() && task.finishTime().IsValid() && task.startTime() != task.finishTime();
    };
    if (!hasSpan(predecessor) || !hasSpan(successor)) {
        return Date();
    }
    if (predecessor.GetOrder() == Task::Order::NON_LINEAR && successor.GetOrder() == Task::Order::NON_LINEAR) {
        return predecessor.finishTime();
    }
    if (!predecessor.GetStationOverlap(successor)) {
        return Date();
    }
    // At every shared station the successor comes no earlier than the predecessor plus
    // the delay: the largest lag over the ends of all segment overlaps.
    const TaskSegmentVector predecessorSegments = MakeTaskSegments(predecessor, AtFinish);
    const TaskSegmentVector successorSegments = MakeTaskSegments(successor, AtStart);
    const Calendar* dependencyCalendar = GetDependencyCalendar(predecessor, successor);
    const date::Calendar& lagCalendar =
        dependencyCalendar != nullptr ? static_cast<const date::Calendar&>(*dependencyCalendar)
                                      : GetCalendar(successor);
    const date::Calendar& successorCalendar = GetCalendar(successor);
    TimeDuration shift;
    for (const TaskSegment& first : predecessorSegments) {
        const double firstLow = std::min(first.start.station, first.finish.station);
        const double firstHigh = std::max(first.start.station, first.finish.station);
        for (const TaskSegment& second : successorSegments) {
            const double low = std::max(firstLow, std::min(second.start.station, second.finish.station));
            const double high = std::min(firstHigh, std::max(second.start.station, second.finish.station));
            if (!(low < high)) {
                continue;
            }
            for (const double station : {low, high}) {
                const Date reached = lagCalendar.AddWorkTime(GetTimeAtStation(first, station), delay, date::FINISH);
                const TimeDuration need =
                    successorCalendar.GetWorkDuration(GetTimeAtStation(second, station), reached);
                if (need.IsValid() && (!shift.IsValid() || shift < need)) {
                    shift = need;
                }
            }
        }
    }
    if (!shift.IsValid()) {
        return Date();
    }
    return successorCalendar.AddWorkTime(successor.startTime(), shift, date::START);
}

/// Moves successors of material dependencies later where their predecessors require it;
/// true when a start changed.
bool ApplyMaterialDependencies(const Project& project)
{
    bool moved = false;
    for (const MaterialDependency& dependency : MakeMaterialDependencies(project)) {
        if (dependency.predecessor == nullptr || dependency.successor == nullptr) {
            continue;
        }
        Task& successor = *dependency.successor;
        const Date required = GetMaterialStart(*dependency.predecessor, successor, dependency.delay);
        if (required.IsValid() && successor.startTime() < required) {
            const Date before = successor.startTime();
            successor.startTime.Set(required);
            if (successor.startTime() != before) {
                moved = true;
            }
        }
    }
    return moved;
}

/// Levelling takes place when some task that may be delayed uses a levelled resource.
bool NeedsLevelling(const Project& project)
{
    for (const Task* task : project.GetTasks(true)) {
        if (task->IsDoNotLevel()) {
            continue;
        }
        for (const auto& [resource, units] : task->resourceUnits()) {
            if (resource != nullptr && resource->canLevel()) {
                return true;
            }
        }
    }
    return false;
}

/// The as-late-as-possible tasks and every task that depends on one, directly or not.
TaskPointerSet CollectAlapDependents(const TaskGraph& graph, const TaskOrderList& order)
{
    TaskPointerSet excluded;
    for (const Task* task : order) {
        if (!IsAsLateAsPossible(*task) && excluded.count(task) == 0) {
            continue;
        }
        excluded.insert(task);
        for (const Dependency* dependency : graph.FindOutgoingDependencies(*task)) {
            const TaskGraph::TaskRange origins = graph.FindTimingOrigins(*dependency->successor());
            excluded.insert(origins.begin(), origins.end());
        }
    }
    return excluded;
}

/// The whole calculation over the graph and its scheduling order.
void CalculateAll(Project& project, TaskGraph& graph, const TaskOrderList& order)
{
    // Every task's dates change: the summary tasks, locations and the project recompute
    // once per pass instead of once per task change. The passes read leaf dates only,
    // except the effective project finish, which catches up on its own.
    RollUpBatch batch(project);
    const TaskOrderList reverseOrder(order.rbegin(), order.rend());

    TaskPointerSet excluded;
    SchedulerFlags flags = FIRST_PASS;
    bool levelling = false;
    if (project.autoLevelResources()) {
        levelling = NeedsLevelling(project);
        if (levelling) {
            excluded = CollectAlapDependents(graph, order);
            // Within float the levelling waits for the late dates of a later pass.
            flags = project.GetLevelWithinFloat() ? FIRST_PASS : FIRST_PASS | LEVEL_RESOURCES;
        }
    }
    ProcessTasks(graph, project, order, flags, excluded);
    batch.Flush();
    if (levelling && project.GetLevelWithinFloat()) {
        CalculateLateTimes(graph, project, reverseOrder, false);
        ProcessTasks(graph, project, order, PUSH_ONLY | LEVEL_RESOURCES, excluded);
        batch.Flush();
    }
    if (ApplyMaterialDependencies(project)) {
        const SchedulerFlags pushFlags =
            levelling ? PUSH_ONLY | KEEP_EARLY_DATES | LEVEL_RESOURCES : PUSH_ONLY | KEEP_EARLY_DATES;
        ProcessTasks(graph, project, order, pushFlags, excluded);
    }
    batch.Flush();

    const Date projectFinishTime = project.GetFinishTime();
    if (!CalculateLateTimes(graph, project, reverseOrder, true)) {
        return;
    }
    // As-late-as-possible tasks moved: push their successors, then refresh the late dates.
    ASSERT(projectFinishTime == project.finishTime());
    ProcessTasks(graph, project, order, PUSH_ONLY, TaskPointerSet());
    ASSERT(projectFinishTime == project.finishTime());
    CalculateLateTimes(graph, project, reverseOrder, false);
    ASSERT(project.finishTime() == projectFinishTime);
}

/// Positions in the scheduling order, handed out smallest (forward) or largest (backward)
/// first, each at most once per pass.
class PositionQueue {
public:
    PositionQueue(const PositionMap& positions, bool latestFirst)
        : m_positions(positions), m_queued(positions.size(), false), m_latestFirst(latestFirst)
    {
    }

    /// Tasks outside the order (on a cycle, or sum tasks) are never calculated.
    void Push(const Task& task)
    {
        const auto it = m_positions.find(&task);
        if (it == m_positions.end() || m_queued[it->second]) {
            return;
        }
        m_queued[it->second] = true;
        m_heap.push_back(m_latestFirst ? it->second : ~it->second);
        std::push_heap(m_heap.begin(), m_heap.end());
    }

    bool IsEmpty() const { return m_heap.empty(); }

    std::size_t Pop()
    {
        std::pop_heap(m_heap.begin(), m_heap.end());
        const std::size_t top = m_heap.back();
        m_heap.pop_back();
        return m_latestFirst ? top : ~top;
    }

private:
    const PositionMap& m_positions;
    std::vector<bool> m_queued;
    std::vector<std::size_t> m_heap;
    bool m_latestFirst;
};

template <class F>
void ForEachOrigin(const TaskGraph& graph, const Task& task, F&& action)
{
    for (const Task* origin : graph.FindTimingOrigins(task)) {
        action(*origin);
    }
}

/// The leaf tasks that the task's outgoing graph edges lead to.
template <class F>
void ForEachSuccessor(const TaskGraph& graph, const Task& task, F&& action)
{
    for (const Dependency* dependency : graph.FindOutgoingDependencies(task)) {
        ForEachOrigin(graph, *dependency->successor(), action);
    }
}

/// The leaf tasks whose graph edges lead to the task.
template <class F>
void ForEachPredecessor(const TaskGraph& graph, const Task& task, F&& action)
{
    for (const Dependency* dependency : graph.FindIncomingDependencies(task)) {
        ForEachOrigin(graph, *dependency->GetPredecessor(), action);
    }
}

/// The calculation of a plan without levelling, material dependencies or
/// as-late-as-possible tasks, restricted to what the changes reach. Such a plan takes one
/// forward pass and one backward pass, and each task's dates are a function of its own
/// inputs and dates and those of its neighbours on one side, which leaves a calculated
/// task as it is when calculated again. So a task whose inputs, dates and neighbours are
/// as recorded keeps its dates, and only the tasks downstream (forward) and upstream
/// (backward) of a change are calculated, in the order of the full passes. Returns the
/// tasks calculated.
std::vector<const Task*> CalculateReached(Project& project, TaskGraph& graph, const TaskOrderList& order,
                                          const ScheduleCache& cache, const ScheduleCache::Changes& changes)
{
    RollUpBatch batch(project);
    PositionMap positions;
    positions.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        positions.emplace(order[i], i);
    }

    PositionQueue forward(positions, false);
    PositionQueue backward(positions, true);
    for (const Task* task : changes.tasks) {
        forward.Push(*task);
        backward.Push(*task);
    }
    for (const Task* successor : changes.linkSuccessors) {
        ForEachOrigin(graph, *successor, [&](const Task& origin) { forward.Push(origin); });
    }
    for (const Task* predecessor : changes.linkPredecessors) {
        ForEachOrigin(graph, *predecessor, [&](const Task& origin) { backward.Push(origin); });
    }

    // A task that leaves the forward pass changed moves its successors' early dates and its
    // predecessors' late ones.
    std::vector<const Task*> moved;
    std::vector<const Task*> reached;
    while (!forward.IsEmpty()) {
        const Task& task = *order[forward.Pop()];
        reached.push_back(&task);
        ProcessLeafTask(project, Mutable(task), graph, FIRST_PASS);
        if (!cache.IsAsRecorded(task)) {
            moved.push_back(&task);
            ForEachSuccessor(graph, task, [&](const Task& successor) { forward.Push(successor); });
        }
    }
    batch.Flush();

    // Every late date is bounded by the project finish. When it moved, a task whose late
    // dates lay below that bound at both finishes keeps them, as long as its successors do.
    const Date recordedFinish = cache.GetProjectRecord()->finish;
    const Date finish = project.GetFinishTime();
    if (finish != recordedFinish) {
        const Date& projectStart = project.startTime();
        for (const Task* task : order) {
            if (IsRootTask(*task)) {
                continue;
            }
            const date::Calendar& calendar = GetCalendar(*task);
            const TimeDuration dur = GetDur(*task);
            const auto limitAt = [&](const Date& bound) {
                const Date limit = calendar.AddWorkTime(bound, -dur, date::START);
                return limit.IsValid() ? std::max(limit, projectStart) : projectStart;
            };
            const Date low = std::min(limitAt(recordedFinish), limitAt(finish));
            const Date& lateStart = task->lateStart();
            const Date& latestFreeStart = task->latestFreeStart();
            if (!lateStart.IsValid() || !latestFreeStart.IsValid() || !(lateStart < low) ||
                !(latestFreeStart < low)) {
                backward.Push(*task);
            }
        }
    }
    for (const Task* task : moved) {
        backward.Push(*task);
        ForEachPredecessor(graph, *task, [&](const Task& predecessor) { backward.Push(predecessor); });
    }
    while (!backward.IsEmpty()) {
        const Task& task = *order[backward.Pop()];
        reached.push_back(&task);
        CalculateLateTime(graph, project, &task, false);
        if (!cache.IsAsRecorded(task)) {
            ForEachPredecessor(graph, task, [&](const Task& predecessor) { backward.Push(predecessor); });
        }
    }
    return reached;
}

/// True when some material has material dependencies, which a full run applies.
bool HasMaterialDependencies(const Project& project)
{
    const std::vector<Material*> materials = project.GetMaterials();
    return std::any_of(materials.begin(), materials.end(),
                       [](const Material* material) { return material->HasDependencies(); });
}

}  // namespace

void Scheduler::CalculateTimings(Project& project)
{
    TaskGraph graph(project);
    CalculateAll(project, graph, graph.MakeSchedulingOrder());
}

void Scheduler::UpdateTimings(Project& project, ScheduleCache& cache)
{
    const ScheduleCache::Changes changes = cache.Compare(project);
    // Material dependencies read what the records leave out, and as-late-as-possible tasks
    // take passes whose in-between dates are not recorded: those plans take the full run.
    const bool recordable = !changes.structure && !changes.asLateAsPossible && !HasMaterialDependencies(project);
    if (recordable && changes.IsEmpty()) {
        // Nothing that the calculation reads changed, so it would leave every date as it is.
        return;
    }
    std::unique_ptr<TaskGraph> graph;
    TaskOrderList order;
    if (!changes.structure) {
        graph = cache.TakeGraph();
        order = cache.TakeOrder();
    }
    if (graph == nullptr || changes.edges) {
        graph = std::make_unique<TaskGraph>(project);
        order = graph->MakeSchedulingOrder();
    } else if (changes.priorities) {
        order = graph->MakeSchedulingOrder();
    }
    const bool levelling = project.autoLevelResources() && changes.levelling;
    if (recordable && !levelling) {
        std::vector<const Task*> reached = CalculateReached(project, *graph, order, cache, changes);
        reached.insert(reached.end(), changes.tasks.begin(), changes.tasks.end());
        reached.insert(reached.end(), changes.linkPredecessors.begin(), changes.linkPredecessors.end());
        cache.Refresh(project, reached, std::move(graph), std::move(order));
        return;
    }
    CalculateAll(project, *graph, order);
    cache.Record(project, std::move(graph), std::move(order));
}

void Scheduler::ProcessTask(const Project& project, Task& task, TaskGraph& graph, SchedulerFlags flags)
{
    if (IsRootTask(task) || task.IsSumTask()) {
        return;
    }
    ProcessLeafTask(project, task, graph, flags);
}

Date EarliestStartFromDependencies(const TaskGraph& graph, const Task& task, bool useEarlyDates)
{
    Date result = Date::GetMinimum();
    const TaskGraph::DependencyRange incoming = graph.FindIncomingDependencies(task);
    if (!incoming.empty()) {
        const TimeDuration dur = GetDur(task);
        for (const Dependency* dep : incoming) {
            ASSERT(dep->hard());
            const DependencyType type = dep->type();
            const bool fromStart = type == DependencyType::StartFinish || type == DependencyType::StartStart;
            const bool boundFinish = type == DependencyType::FinishFinish || type == DependencyType::StartFinish;
            for (const Task* predecessor : graph.FindTimingOrigins(*dep->GetPredecessor())) {
                const Date start = useEarlyDates ? predecessor->earlyStart() : predecessor->startTime();
                const Date finish = useEarlyDates ? predecessor->GetEarlyFinish() : predecessor->finishTime();
                Date reference = fromStart ? start : finish;
                if (!reference.IsValid()) {
                    reference = start.IsValid() ? start : finish;
                }
                if (!reference.IsValid()) {
                    continue;
                }
                reference = GetCalendar(*dep, task).AddWorkTime(reference, dep->delay(), date::FINISH);
                if (boundFinish) {
                    reference = GetCalendar(task).AddWorkTime(reference, -dur, date::START);
                }
                if (reference.IsValid()) {
                    result = std::max(result, reference);
                }
            }
        }
    }
    ASSERT(result.IsValid());
    return result;
}

Date LatestStartFromDependencies(const TaskGraph& graph, const Task& task, bool useLateDates)
{
    const TimeDuration dur = GetDur(task);
    const date::Calendar& calendar = GetCalendar(task);
    Date result = calendar.AddWorkTime(Date::GetMaximum(), -dur, date::START);
    if (!result.IsValid()) {
        result = Date::GetMaximum();
    }
    for (const Dependency* dep : graph.FindOutgoingDependencies(task)) {
        ASSERT(dep->hard());
        const DependencyType type = dep->type();
        const bool toStart = type == DependencyType::FinishStart || type == DependencyType::StartStart;
        const bool boundFinish = type == DependencyType::FinishFinish || type == DependencyType::FinishStart;
        for (const Task* successor : graph.FindTimingOrigins(*dep->successor())) {
            const Date start = useLateDates ? successor->lateStart() : successor->startTime();
            const Date finish = useLateDates ? successor->GetLateFinish() : successor->finishTime();
            Date reference = toStart ? start : finish;
            if (!reference.IsValid()) {
                reference = start.IsValid() ? start : finish;
            }
            if (!reference.IsValid()) {
                continue;
            }
            reference = GetCalendar(*dep, task).AddWorkTime(reference, -dep->delay(), date::START);
            if (boundFinish) {
                reference = calendar.AddWorkTime(reference, -dur, date::START);
            }
            if (reference.IsValid()) {
                result = std::min(result, reference);
            }
        }
    }
    ASSERT(result.IsValid());
    return result;
}

}  // namespace mw::domain
