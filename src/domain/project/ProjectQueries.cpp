/*
 * Answers questions about what a project contains, and holds its operations on timings, time span,
 * baseline, calendars and hauls. Tasks and locations are gathered by walking down from their root
 * objects, and the lists of intersections, usage breaks, dependencies and road classes are built
 * on those walks. Materials, resources and similar objects are picked from the project's direct
 * children by class. The presence queries scan the object manager instead and ask which objects a
 * selection presents. UpdateTimings runs the scheduler over the project with a cache created on
 * first use, or marks the timings dirty while a transaction is open.
 */
#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "domain/core/DynamicType.h"
#include "domain/core/Exception.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/ScheduleCache.h"
#include "domain/scheduling/Scheduler.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "utils/Exception.h"
#include "utils/ScopedValueRollback.h"

namespace mw::domain {

namespace {

/// The children of `parent` that are of class T (subclasses included), in child order.
template <class T>
std::vector<T*> GetChildrenOfType(const Object& parent)
{
    std::vector<T*> result;
    for (Object* child : parent.children.Get()) {
        // The class test is what makes the static_cast below valid; null children are skipped.
        if (child != nullptr && IsOfType<T>(*child)) {
            result.push_back(static_cast<T*>(child));
        }
    }
    return result;
}

/// The selected objects that present tasks in a way known here, so that a task can look
/// them up instead of asking each of them: a task presents its subtree, a location the tasks
/// on it and the root location every task. The others are asked one by one.
struct TaskPresence {
    std::unordered_set<const Object*> tasks;
    std::unordered_set<const Object*> locations;
    bool everyTask = false;
    std::vector<const Object*> others;

    template <class Objects>
    explicit TaskPresence(const Objects& objects)
    {
        for (const Object* candidate : objects) {
            if (candidate == nullptr) {
                continue;
            }
            const serialization::ClassIdType& classId = candidate->GetClassId();
            // The class ids are compared exactly, so an object of a class derived from Task or
            // Location lands in `others` and answers through its own IsPresent.
            if (classId == Task::GetStaticClassId()) {
                tasks.insert(candidate);
            } else if (classId == Location::GetStaticClassId()) {
                if (static_cast<const Location*>(candidate)->IsRoot()) {
                    // A selected root location settles the answer for every task, so it needs no
                    // entry in the set.
                    everyTask = true;
                } else {
                    locations.insert(candidate);
                }
            } else {
                others.push_back(candidate);
            }
        }
    }

    /// Whether one of the objects presents the task, as their IsPresent would answer.
    bool Presents(const Task& task) const
    {
        if (everyTask) {
            return true;
        }
        if (!locations.empty() && locations.count(task.location.GetStored()) != 0) {
            return true;
        }
        if (!tasks.empty()) {
            // The walk starts at the task itself, so a selected task presents itself as well as
            // its descendants. With A selected and A1 below it, A1 is found on the second step.
            // The cost follows the depth of the task and not the size of the selection.
            for (const Object* up = &task; up != nullptr; up = up->parent()) {
                if (tasks.count(up) != 0) {
                    return true;
                }
            }
        }
        return std::any_of(others.begin(), others.end(),
                           [&task](const Object* candidate) { return candidate->IsPresent(task); });
    }
};

// Collects the registered objects of one class that at least one selected object presents. Results
// follow the object manager's order, not that of the selection, and an empty selection gives an
// empty result without a scan.
template <class Result, class Objects>
std::vector<Result*> CollectPresentObjects(const serialization::StateManager& manager, const Objects& objects,
                                           const serialization::ClassIdType& classId)
{
    std::vector<Result*> result;
    if (objects.empty()) {
        return result;
    }
    // Asking every selected object about every task would make a large selection quadratic.
    std::optional<TaskPresence> taskPresence;
    if (classId == Task::GetStaticClassId()) {
        taskPresence.emplace(objects);
    }
    for (const auto& entry : manager.GetObjectManager().GetObjects()) {
        auto* object = dynamic_cast<Object*>(entry.second);
        // Unlike GetChildrenOfType, this wants the exact class: objects of a subclass are left
        // out. For tasks it also backs the static_cast below.
        if (object == nullptr || object->GetClassId() != classId) {
            continue;
        }
        if (taskPresence) {
            if (taskPresence->Presents(static_cast<const Task&>(*object))) {
                result.push_back(object);
            }
            continue;
        }
        for (const auto* candidate : objects) {
            if (candidate != nullptr && candidate->IsPresent(*object)) {
                result.push_back(object);
                // One presenter is enough; going on would add the object again for each further
                // one.
                break;
            }
        }
    }
    return result;
}

}  // namespace

// Appends in pre-order, a parent before its children: A with A1 and A2, followed by B, gives A,
// A1, A2, B. `out` is not cleared, which the recursion relies on to build one list.
void CollectChildTasks(const Task& task, std::vector<Task*>& out, bool recursive)
{
    for (Task* child : task.GetTasks(false)) {
        out.push_back(child);
        if (recursive) {
            CollectChildTasks(*child, out, true);
        }
    }
}

std::vector<Location*> GetChildLocations(const Object& object)
{
    return GetChildrenOfType<Location>(object);
}

void CollectChildLocations(const Location& location, std::vector<Location*>& out, bool recursive)
{
    for (Location* child : GetChildLocations(location)) {
        out.push_back(child);
        if (recursive) {
            CollectChildLocations(*child, out, true);
        }
    }
}

std::vector<Task*> Project::GetTasks(bool recursive) const
{
    std::vector<Task*> tasks;
    // The root task is only the starting point and isn't part of the result. Without a root the
    // list is empty; GetLocations treats its root the same way.
    if (const Task* root = rootTask.Get()) {
        CollectChildTasks(*root, tasks, recursive);
    }
    return tasks;
}

std::vector<Location*> Project::GetLocations(bool recursive) const
{
    std::vector<Location*> locations;
    if (const Location* root = rootLocation.Get()) {
        CollectChildLocations(*root, locations, recursive);
    }
    return locations;
}

std::vector<Material*> Project::GetMaterials() const
{
    return GetChildrenOfType<Material>(*this);
}

// While roll-ups are batched, the first call stores the list in m_pendingRollUps and later calls
// copy it from there, saving a scan of the children each time. m_pendingRollUps must be set
// whenever IsBatchingRollUps answers true, as it is used here without a check.
std::vector<Resource*> Project::GetResources() const
{
    if (!IsBatchingRollUps()) {
        return GetChildrenOfType<Resource>(*this);
    }
    std::optional<std::vector<Resource*>>& resources = m_pendingRollUps->resources;
    if (!resources) {
        resources = GetChildrenOfType<Resource>(*this);
    }
    return *resources;
}

std::vector<Baseline*> Project::GetBaselines() const
{
    return GetChildrenOfType<Baseline>(*this);
}

std::vector<Calendar*> Project::GetCalendars() const
{
    return GetChildrenOfType<Calendar>(*this);
}

std::vector<HaulResource*> Project::GetHaulResources() const
{
    return GetChildrenOfType<HaulResource>(*this);
}

// Lists the intersections in the pre-order of the locations they are asked from. Nothing here
// drops repeats, unlike GetUsageBreaks.
std::vector<Intersection*> Project::GetIntersections() const
{
    std::vector<Intersection*> intersections;
    for (const Location* location : GetLocations(true)) {
        for (Intersection* intersection : location->GetIntersections(true, false)) {
            intersections.push_back(intersection);
        }
    }
    return intersections;
}

std::vector<UsageBreak*> Project::GetUsageBreaks() const
{
    // The set removes a usage break that several locations return. It also makes the order of the
    // result unspecified, so callers must not rely on it.
    std::unordered_set<UsageBreak*> breaks;
    for (const Location* location : GetLocations(true)) {
        for (UsageBreak* usageBreak : location->GetUsageBreaks()) {
            breaks.insert(usageBreak);
        }
    }
    return std::vector<UsageBreak*>(breaks.begin(), breaks.end());
}

// Finds the dependencies through the predecessors of each task, so they come grouped by the task
// that lists them. With `onlyHard` the ones not marked hard are left out.
std::vector<Dependency*> Project::GetTaskDependencies(bool onlyHard) const
{
    std::vector<Dependency*> dependencies;
    for (const Task* task : GetTasks(true)) {
        for (Dependency* dependency : task->predecessors.Get()) {
            if (!onlyHard || dependency->hard.Get()) {
                dependencies.push_back(dependency);
            }
        }
    }
    return dependencies;
}

std::vector<const Dependency*> Project::GetConstTaskDependencies(bool onlyHard) const
{
    const std::vector<Dependency*> dependencies = GetTaskDependencies(onlyHard);
    // A vector of pointers doesn't convert to a vector of const pointers, so the elements are
    // copied over.
    return std::vector<const Dependency*>(dependencies.begin(), dependencies.end());
}

// Joins the classes set on locations with those named as exceptions by haul resources, so a class
// that no location carries can still appear. The set keeps each name once.
std::unordered_set<std::string> Project::GetRoadClasses() const
{
    std::unordered_set<std::string> roadClasses;
    for (const Location* location : GetLocations(true)) {
        const std::string& roadClass = location->roadClass.Get();
        if (!roadClass.empty()) {
            roadClasses.insert(roadClass);
        }
    }
    for (const HaulResource* haulResource : GetHaulResources()) {
        for (const std::string& exception : haulResource->exceptions.Get()) {
            roadClasses.insert(exception);
        }
    }
    return roadClasses;
}

std::vector<Object*> Project::GetPresentObjects(const ObjectPointerSet& objects,
                                                const serialization::ClassIdType& classId) const
{
    return CollectPresentObjects<Object>(GetManager(), objects, classId);
}

std::vector<const Object*> Project::GetPresentConstObjects(const ConstObjectPointerSet& objects,
                                                           const serialization::ClassIdType& classId) const
{
    const std::vector<Object*> present = CollectPresentObjects<Object>(GetManager(), objects, classId);
    return std::vector<const Object*>(present.begin(), present.end());
}

std::pair<date::Date, date::Date> Project::GetStatusTimeSpan() const
{
    const date::Date first = statusStartTime.Get();
    // Without a valid finish the span shrinks to the start time alone.
    const date::Date second = statusFinishTime.Get().IsValid() ? statusFinishTime.Get() : statusStartTime.Get();
    // Two valid times are returned in ascending order even if they were entered the other way
    // round: a start of 10 May and a finish of 3 May give 3 May to 10 May. If either is invalid
    // there is nothing to compare and they stay in place.
    if (first.IsValid() && second.IsValid() && !(first < second)) {
        return {second, first};
    }
    return {first, second};
}

ScheduleCache& Project::GetScheduleCache()
{
    if (m_scheduleCache == nullptr) {
        m_scheduleCache = std::make_unique<ScheduleCache>();
    }
    return *m_scheduleCache;
}

// Recalculates at once, or only sets timingsDirty when a transaction is open and `force` is false,
// so that a series of changes doesn't run the scheduler each time. Without a root task, or when
// called again from within a running calculation, it does nothing.
void Project::UpdateTimings(bool force)
{
    if (rootTask.Get() == nullptr || m_calculating) {
        return;
    }
    if (force || GetManager().GetTransactionManager().GetTransactionCount() <= 0) {
        // Blocks re-entry while the scheduler runs and is restored on leaving the scope, also by
        // an exception. In that case the line clearing timingsDirty isn't reached, so a pending
        // mark survives.
        const utils::ScopedValueRollback calculating(m_calculating, true);
        Scheduler::UpdateTimings(*this, GetScheduleCache());
        timingsDirty.Set(false);
    } else {
        timingsDirty.Set(true);
    }
}

// Sets both ends of the time span, or throws before changing anything if they don't fit together.
void Project::SetTimeSpan(const date::Date& start, const date::Date& finish)
{
    const boost::gregorian::date startDay = start.GetTime().date();
    const boost::gregorian::date finishDay = finish.GetTime().date();
    // Only the days are compared, so 08:00 to 17:00 on one day is refused, while 3 May to 4 May is
    // accepted. An unset end is accepted with any other, as are an open start at negative infinity
    // and an open finish at positive infinity. An ordinary start with a finish at negative
    // infinity is refused.
    const bool accepted = startDay.is_not_a_date() || finishDay.is_not_a_date() ||
                          (!startDay.is_special() && !finishDay.is_special() && startDay < finishDay) ||
                          finishDay.is_pos_infinity() || (finishDay.is_neg_infinity() && startDay.is_neg_infinity()) ||
                          startDay.is_neg_infinity();
    if (!accepted) {
        MW_THROW(Exception(ExceptionCode::BEGIN_TIME_GREATER_THAN_END_TIME));
    }
    autoFinishTime.Set(false);
    startTime.Set(start);
    finishTime.Set(finish);
}

// Creates a baseline only when GetBaseline finds none, and announces it after construction is
// complete.
Baseline* Project::GetOrCreateBaseline()
{
    if (Baseline* existing = GetBaseline()) {
        return existing;
    }
    auto* created = new Baseline(*this);
    created->NotifyCreated();
    return created;
}

Calendar* CreateCalendar(Project& project)
{
    auto* calendar = new Calendar(project);
    AnnounceCreated(calendar);
    return calendar;
}

void Project::DeleteHauls(bool first, bool second)
{
    // Packs the choices into bits: `first` adds 1, `second` adds 2, and 4 is always set. First
    // alone gives 5, second alone 6, both 7. With neither, the tasks are still called, with 4.
    const int flags = (first ? 1 : 0) + 2 * (second ? 1 : 0) + 4;
    for (Task* task : GetTasks(true)) {
        task->DeleteHauls(flags);
    }
}

}  // namespace mw::domain
