/*
 * Keeps a snapshot of a project's scheduling inputs and resulting dates, and reports how the
 * project differs from it later. Record rebuilds the whole snapshot from a walk of the task tree,
 * while Refresh rewrites chosen task records in place and relies on the tree being unchanged. Both
 * then record the project-wide inputs, which takes the finished task records, and store the graph
 * and order. Compare checks the project, its calendars and the tree shape first and stops at a
 * mismatch there, because the finer comparison pairs tasks with records by position.
 */
#include "domain/scheduling/ScheduleCache.h"

#include <algorithm>
#include <utility>

#include "date/Generator.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/TaskGraph.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "utils/Exception.h"

namespace mw::domain {

namespace {

// A link that fails this test is never recorded, so Compare does not notice edits to it. Switching
// `hard` off on a recorded link shows up as a removed link.
bool IsGraphLink(const Dependency& dependency)
{
    return dependency.hard() && dependency.min() && dependency.successor() != nullptr;
}

/// The tasks of Project::GetTasks(true), in its order, each with its IsSumTask (a task
/// child).
using TreeList = std::vector<std::pair<const Task*, bool>>;

void AppendTreeTasks(const Object& parent, TreeList& tasks)
{
    for (const Object* child : parent.children()) {
        const Task* task = AsTask(child);
        if (task == nullptr) {
            continue;
        }
        // The position is kept instead of a reference, because the recursion appends to the same
        // vector and may reallocate it.
        const std::size_t index = tasks.size();
        tasks.emplace_back(task, false);
        AppendTreeTasks(*child, tasks);
        // The recursion places descendants directly behind their parent, so a list that grew past
        // index + 1 means that this task has a child task.
        tasks[index].second = tasks.size() > index + 1;
    }
}

TreeList GetTreeTasks(const Project& project)
{
    TreeList tasks;
    // The walk starts at the root's children: the root task itself gets no entry, and a project
    // without one gives an empty list.
    if (const Task* root = project.rootTask()) {
        AppendTreeTasks(*root, tasks);
    }
    return tasks;
}

/// The task's outgoing graph links as recorded.
void MakeLinkRecords(const Task& task, std::vector<ScheduleCache::LinkRecord>& links)
{
    // The caller's vector is refilled, so Compare can use one buffer for all tasks.
    links.clear();
    for (const Dependency* dependency : task.successors()) {
        if (!IsGraphLink(*dependency)) {
            continue;
        }
        const bool custom = dependency->customCalendar();
        // The calendar is stored only when it is the link's own. The values are filled in by
        // position and must follow the field order of LinkRecord.
        links.push_back({dependency, dependency->successor(), dependency->type(), dependency->delay(), custom,
                         custom ? dependency->calendar.GetStored() : nullptr});
    }
}

/// Task::IsMustHaul of a leaf task, without its walk over the children.
bool IsLeafMustHaul(const Task& task)
{
    const Material* material = task.material.GetStored();
    // A task without a material keeps its stored flag; only a material with Facility usage
    // overrides it.
    return task.mustHaul.GetStored() && !(material != nullptr && material->GetMassUsage() == MassUsage::Facility);
}

/// Fills the record from the task; `sum` is the task's IsSumTask, which walks its children.
void FillTaskRecord(const Task& task, bool sum, ScheduleCache::TaskRecord& record)
{
    record.task = &task;
    record.parent = task.parent();
    record.sum = sum;
    record.priority = task.priority();
    MakeLinkRecords(task, record.links);
    // A sum task's remaining fields are left untouched. MatchesRecord never reads them for such a
    // record.
    if (sum) {
        return;
    }
    record.duration = task.duration();
    record.constraintType = task.constraintType();
    record.constraintDate = task.constraintDate();
    record.calendar = task.calendar();
    record.resourceUnits = task.resourceUnits();
    if (!record.resourceUnits.empty()) {
        // Only levelling reads these, and only of tasks that use resources.
        record.doNotLevel = task.IsDoNotLevel();
        record.mustHaul = IsLeafMustHaul(task);
        record.material = task.material.GetStored();
    } else {
        // Refresh fills records that are already in use, so values from a time when the task had
        // resources must be overwritten.
        record.doNotLevel = false;
        record.mustHaul = false;
        record.material = nullptr;
    }
    record.start = task.startTime();
    record.finish = task.finishTime();
    record.earlyStart = task.earlyStart();
    record.lateStart = task.lateStart();
    record.earliestFreeStart = task.earliestFreeStart();
    record.latestFreeStart = task.latestFreeStart();
}

/// The task's own inputs and dates as in its record (links, parent and priority aside).
bool MatchesRecord(const Task& task, const ScheduleCache::TaskRecord& record)
{
    // Sum tasks always match, as their durations and dates are not recorded. Compare checks their
    // links, parent and priority itself.
    if (record.sum) {
        return true;
    }
    const ResourceUnitsMap& units = task.resourceUnits();
    if (!(task.duration() == record.duration) || task.constraintType() != record.constraintType ||
        task.constraintDate() != record.constraintDate || task.calendar() != record.calendar ||
        units != record.resourceUnits || task.startTime() != record.start || task.finishTime() != record.finish ||
        task.earlyStart() != record.earlyStart || task.lateStart() != record.lateStart ||
        task.earliestFreeStart() != record.earliestFreeStart || task.latestFreeStart() != record.latestFreeStart) {
        return false;
    }
    // The units are known to be equal here, so empty units mean that the record has none either
    // and that its three levelling fields hold only defaults.
    return units.empty() || (task.IsDoNotLevel() == record.doNotLevel && IsLeafMustHaul(task) == record.mustHaul &&
                             task.material.GetStored() == record.material);
}

/// The calendars that the project offers; a task or link with another one makes the set
/// recorded differ from every set compared later, so that runs stay full.
std::vector<const Calendar*> GetProjectCalendars(const Project& project)
{
    std::vector<const Calendar*> calendars;
    for (const Calendar* calendar : project.GetCalendars()) {
        calendars.push_back(calendar);
    }
    if (project.nullCalendar() != nullptr) {
        calendars.push_back(project.nullCalendar());
    }
    return calendars;
}

void SortUnique(std::vector<const Calendar*>& calendars)
{
    // std::unique drops only adjacent duplicates, hence the sort. Ordering by address also lets
    // Compare test two sets for equality element by element.
    std::sort(calendars.begin(), calendars.end());
    calendars.erase(std::unique(calendars.begin(), calendars.end()), calendars.end());
}

ScheduleCache::ProjectRecord MakeProjectRecord(const Project& project)
{
    ScheduleCache::ProjectRecord record;
    record.start = project.startTime();
    record.finish = project.GetFinishTime();
    record.autoLevelResources = project.autoLevelResources();
    record.levelWithinFloat = project.GetLevelWithinFloat();
    record.nullCalendar = project.nullCalendar();
    record.defaultCalendar = project.defaultCalendar();
    record.dependencyCalendar = project.dependencyCalendar();
    return record;
}

ScheduleCache::ResourceRecord MakeResourceRecord(const Resource& resource)
{
    // Filled in by position, so the order must follow the fields of ResourceRecord.
    return {&resource, resource.canLevel(), resource.maxUnits(), resource.resourceUnits()};
}

}  // namespace

bool ScheduleCache::LinkRecord::operator==(const LinkRecord& other) const
{
    // Stricter than IsSameEdge: Compare uses this test to find changed links and the weaker one to
    // decide whether the graph's edges changed.
    return IsSameEdge(other) && type == other.type && delay == other.delay && customCalendar == other.customCalendar &&
           calendar == other.calendar;
}

bool ScheduleCache::ResourceRecord::operator==(const ResourceRecord& other) const
{
    return resource == other.resource && canLevel == other.canLevel && maxUnits == other.maxUnits &&
           members == other.members;
}

bool ScheduleCache::ProjectRecord::operator==(const ProjectRecord& other) const
{
    return start == other.start && autoLevelResources == other.autoLevelResources &&
           levelWithinFloat == other.levelWithinFloat && nullCalendar == other.nullCalendar &&
           defaultCalendar == other.defaultCalendar && dependencyCalendar == other.dependencyCalendar;
}

// Defined here because the header only forward-declares TaskGraph and Generator, and destroying a
// unique_ptr needs the complete type.
ScheduleCache::ScheduleCache() = default;
ScheduleCache::~ScheduleCache() = default;

void ScheduleCache::Clear()
{
    // An empty m_project is what marks the cache as empty and makes Compare report a structure
    // change.
    m_project.reset();
    m_tasks.clear();
    m_resources.clear();
    m_calendars.clear();
    m_index.clear();
    m_graph.reset();
    m_order.clear();
}

std::unique_ptr<TaskGraph> ScheduleCache::TakeGraph()
{
    // Leaves the member null while the records stay, so GetGraph returns null until Record or
    // Refresh stores a graph again.
    return std::move(m_graph);
}

std::vector<const Task*> ScheduleCache::TakeOrder()
{
    return std::move(m_order);
}

const ScheduleCache::TaskRecord* ScheduleCache::FindRecord(const Task& task) const
{
    // The address serves only as a key and the task is not read. The returned pointer leads into
    // m_tasks, so it is valid only until the next Clear or Record, and Refresh may change what it
    // points to.
    const auto it = m_index.find(&task);
    return it == m_index.end() ? nullptr : &m_tasks[it->second];
}

bool ScheduleCache::IsAsRecorded(const Task& task) const
{
    const TaskRecord* record = FindRecord(task);
    // Changes to links, parent or priority are not seen here, and a sum task that has a record
    // always counts as recorded.
    return record != nullptr && MatchesRecord(task, *record);
}

bool ScheduleCache::HasSameCalendars() const
{
    for (const CalendarRecord& record : m_calendars) {
        // Reads through the recorded address, so the caller must first establish that the calendar
        // still exists. Generators are compared by position: the same ones in another order count
        // as a change.
        const auto& generators = record.calendar->GetGenerators();
        if (generators.size() != record.generators.size()) {
            return false;
        }
        for (std::size_t i = 0; i < generators.size(); ++i) {
            if (!generators[i]->IsEqual(*record.generators[i])) {
                return false;
            }
        }
    }
    return true;
}

// When `structure` is set, the other fields may be only partly filled, so it has to be looked at
// first.
ScheduleCache::Changes ScheduleCache::Compare(const Project& project) const
{
    Changes changes;
    if (!m_project || !(MakeProjectRecord(project) == *m_project)) {
        changes.structure = true;
        return changes;
    }
    // Calendars are recorded by address; one that is gone may have left its address to a
    // new one, so the set of calendars must be the same before their generators are read.
    std::vector<const Calendar*> calendars = GetProjectCalendars(project);
    SortUnique(calendars);
    // The order of the tests matters: equal sizes keep std::equal within m_calendars, and equal
    // addresses must be established before HasSameCalendars reads the calendars.
    if (calendars.size() != m_calendars.size() ||
        !std::equal(calendars.begin(), calendars.end(), m_calendars.begin(),
                    [](const Calendar* calendar, const CalendarRecord& record) { return calendar == record.calendar; }) ||
        !HasSameCalendars()) {
        changes.structure = true;
        return changes;
    }
    const TreeList tasks = GetTreeTasks(project);
    if (tasks.size() != m_tasks.size()) {
        changes.structure = true;
        return changes;
    }

    std::vector<LinkRecord> links;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const Task& task = *tasks[i].first;
        const TaskRecord& old = m_tasks[i];
        // Pairing by position means that a moved or reordered task fails here even when the number
        // of tasks is unchanged.
        if (old.task != &task || old.parent != task.parent() || old.sum != tasks[i].second) {
            changes.structure = true;
            return changes;
        }
        if (task.priority() != old.priority) {
            changes.priorities = true;
        }
        if (!MatchesRecord(task, old)) {
            changes.tasks.push_back(&task);
        }
        // This flag and `levelling` describe the project as it is now, not a difference, so they
        // can be set when nothing changed.
        if (!old.sum && task.constraintType() == TaskConstraintType::AS_LATE_AS_POSSIBLE) {
            changes.asLateAsPossible = true;
        }
        // One levelled resource anywhere settles the flag, and later tasks skip the search. Sum
        // tasks are examined too, and autoLevelResources is not consulted.
        if (!changes.levelling && !task.IsDoNotLevel()) {
            for (const auto& [resource, units] : task.resourceUnits()) {
                if (resource != nullptr && resource->canLevel()) {
                    changes.levelling = true;
                    break;
                }
            }
        }
        MakeLinkRecords(task, links);
        if (links == old.links) {
            continue;
        }
        changes.linkPredecessors.push_back(&task);
        // A link whose delay alone changed differs from its record but keeps its edge, so the task
        // is listed while `edges` stays false. The same links in another order do set `edges`.
        if (!std::equal(links.begin(), links.end(), old.links.begin(), old.links.end(),
                        [](const LinkRecord& a, const LinkRecord& b) { return a.IsSameEdge(b); })) {
            changes.edges = true;
        }
        // Successors from before and after are both collected, since a removed link affects a task
        // that the current links no longer name. Duplicates occur: a link with only a new delay
        // lists its successor twice.
        for (const LinkRecord& link : old.links) {
            changes.linkSuccessors.push_back(link.successor);
        }
        for (const LinkRecord& link : links) {
            changes.linkSuccessors.push_back(link.successor);
        }
    }

    const std::vector<Resource*> resources = project.GetResources();
    if (resources.size() != m_resources.size()) {
        changes.resources = true;
    } else {
        // Resources are paired by position as well, so reordering them counts as a change. The
        // loop stops at the first difference.
        for (std::size_t i = 0; i < resources.size() && !changes.resources; ++i) {
            changes.resources = !(MakeResourceRecord(*resources[i]) == m_resources[i]);
        }
    }
    return changes;
}

void ScheduleCache::RecordProjectInputs(const Project& project)
{
    m_resources.clear();
    for (const Resource* resource : project.GetResources()) {
        m_resources.push_back(MakeResourceRecord(*resource));
    }
    std::vector<const Calendar*> calendars = GetProjectCalendars(project);
    // Needs the task records to be up to date, so Record and Refresh fill them before calling this
    // method.
    for (const TaskRecord& record : m_tasks) {
        if (record.calendar != nullptr) {
            calendars.push_back(record.calendar);
        }
        for (const LinkRecord& link : record.links) {
            if (link.calendar != nullptr) {
                calendars.push_back(link.calendar);
            }
        }
    }
    SortUnique(calendars);
    m_calendars.clear();
    for (const Calendar* calendar : calendars) {
        CalendarRecord record{calendar, {}};
        for (const auto& generator : calendar->GetGenerators()) {
            // Clones preserve the work time of this run. Keeping pointers to the live generators
            // would compare an edited calendar with itself.
            record.generators.push_back(generator->Clone());
        }
        m_calendars.push_back(std::move(record));
    }
    // Set last: in Record, which clears first, an exception during the copying above leaves the
    // cache marked as empty, and the next comparison reports a structure change.
    m_project = MakeProjectRecord(project);
}

void ScheduleCache::Record(const Project& project, std::unique_ptr<TaskGraph> graph, std::vector<const Task*> order)
{
    // Also destroys a graph that is still held here. One obtained through TakeGraph is unaffected,
    // as the argument owns it by now.
    Clear();
    const TreeList tasks = GetTreeTasks(project);
    m_tasks.resize(tasks.size());
    m_index.reserve(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        FillTaskRecord(*tasks[i].first, tasks[i].second, m_tasks[i]);
        // The index holds positions in m_tasks, so the vector must not be reordered or shortened
        // without rebuilding it.
        m_index.emplace(tasks[i].first, i);
    }
    RecordProjectInputs(project);
    m_graph = std::move(graph);
    m_order = std::move(order);
}

void ScheduleCache::Refresh(const Project& project, const std::vector<const Task*>& tasks,
                            std::unique_ptr<TaskGraph> graph, std::vector<const Task*> order)
{
    for (const Task* task : tasks) {
        const auto it = m_index.find(task);
        // Each given task must already have a record; Refresh cannot add one.
        ASSERT(it != m_index.end());
        TaskRecord& record = m_tasks[it->second];
        // The recorded sum flag is reused, which avoids walking the children and is right only
        // while the tree is unchanged. A changed task left out of `tasks` keeps its old record, so
        // the next Compare still reports it.
        FillTaskRecord(*task, record.sum, record);
    }
    RecordProjectInputs(project);
    // Replaces the stored graph even when the argument is null, which drops the old one.
    m_graph = std::move(graph);
    m_order = std::move(order);
}

}  // namespace mw::domain
