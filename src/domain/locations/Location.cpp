/*
 * Maintains the tasks and intersections registered with a location and derives its status and
 * station range from them. Tasks enter and leave through AddTask and RemoveTask, which adjust a
 * running tally of statuses; OnTaskStatusChanged moves one task within that tally. UpdateStatus
 * then either leaves the work to the project's batch or calls ApplyStatusUpdate, which rebuilds a
 * stale tally before using it. An object must point to this location both when it is added and
 * when it is removed. Station queries and filter tests read the registered objects, the children
 * and the centerline without changing anything.
 */
#include "domain/locations/Location.h"

#include <cmath>

#include "domain/core/Exception.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/project/Project.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "serialization/Memento.h"
#include "utils/Exception.h"
#include "utils/ScopedValueRollback.h"

namespace mw::domain {

namespace {

/// Merges a candidate into a running minimum (or maximum): an empty result takes the
/// candidate, else a present candidate wins when it lies further out.
void Merge(std::optional<double>& result, const std::optional<double>& candidate, bool lowest)
{
    // With `lowest` set, a result of 100 and a candidate of 80 leave 80, while a missing candidate
    // leaves 100. Two empty values stay empty.
    if (!result) {
        result = candidate;
    } else if (candidate && (lowest ? *candidate < *result : *candidate > *result)) {
        result = candidate;
    }
}

Object& ParentForNewLocation(Project& project)
{
    if (Location* root = project.rootLocation.Get()) {
        return *root;
    }
    return project;
}

}  // namespace

Location::Location(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId)
{
}

Location::Location(Object& parent) : Object(parent) {}

// The helper returns Object&, which selects the constructor above even when the parent is the
// project. Passing `project` itself would make this constructor delegate to itself.
Location::Location(Project& project) : Location(ParentForNewLocation(project)) {}

Location::Location(const Location& other)
    : Object(other),
      centerline{this, other.centerline()},
      polygon{this, other.polygon()},
      width{this, other.width()},
      customPolygon{this, other.customPolygon()},
      roadClass{this, other.roadClass()},
      haulDirection{this, other.haulDirection()}
{
    // The registered objects and the status are left out of the copy, because they describe what
    // points to `other`. The status is therefore worked out afresh from an empty set.
    UpdateStatus();
}

Location::~Location() = default;

void Location::CheckObject() const
{
    Object::CheckObject();
    // A computed outline is empty exactly when the centerline is; a custom one is independent of
    // it.
    if (!customPolygon()) {
        if (centerline().empty()) {
            ASSERT(polygon().empty());
        } else {
            ASSERT(!polygon().empty());
        }
    }
    for (const Task* task : GetTasks()) {
        ASSERT_MSG(task->location.GetStored() == this, "GetInternal(task->location) == this");
    }
    for (const Intersection* intersection : GetIntersections(true, true)) {
        ASSERT(intersection->locationTo() == this || intersection->locationFrom() == this);
    }
    ASSERT(!(width() < 0.0));
    // The status is counted again from the tasks, not taken from the tally, so a tally that has
    // drifted from the real statuses is noticed here.
    TaskSet tasks;
    for (Task* task : GetTasks()) {
        tasks.insert(task);
    }
    ASSERT_MSG(status() == GetStatusFromTasks(tasks),
               "status() == GetStatusFromTasks(utils::MakeNonConst<TaskSet>(GetTasks()))");
}

void Location::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    if (memento.GetOperation() == serialization::Memento::VALIDATE) {
        // The outline comes last because it is computed from the centerline and the width, which
        // have to be repaired first.
        PruneRegistrations();
        RepairRestoredGeometry();
        UpdatePolygon();
    }
}

bool Location::IsInvisible() const
{
    return IsRoot();
}

bool Location::IsRoot() const
{
    const Object* up = parent();
    // In the chain project, root location, pit, the pit's parent has the project as its own
    // parent, so the pit is not a root. The root location's parent is the project, which has no
    // parent. A detached location counts as a root as well.
    return up == nullptr || up->parent() == nullptr;
}

void Location::SetParent(Object* newParent)
{
    // An outside call has the flag clear and goes to SetLocationParent, which sets it and calls
    // parent.Set. When that re-enters here, the flag is set and the base class stores the parent.
    if (m_settingParent) {
        Object::SetParent(newParent);
        return;
    }
    SetLocationParent(dynamic_cast<Location*>(newParent));
}

Location* Location::GetLocationParent() const
{
    return dynamic_cast<Location*>(parent());
}

void Location::SetLocationParent(Location* location)
{
    // The flag must be set before parent.Set; otherwise SetParent and this method would keep
    // calling each other.
    const utils::ScopedValueRollback guard(m_settingParent, true);
    // This also catches parents that are not locations, which SetParent has turned into null.
    if (location == nullptr) {
        location = GetProject().rootLocation.Get();
    }
    parent.Set(location);
}

// ---- registrations ----

void Location::PruneRegistrations()
{
    // A stored set may name objects that do not point here (a damaged file); the members
    // register themselves again when they do.
    RegisteredObjects& registered = objects.GetMutable();
    // The iterator advances only past entries that are kept, since erase already returns the next
    // one.
    for (auto it = registered.begin(); it != registered.end();) {
        const auto* task = dynamic_cast<const Task*>(*it);
        const auto* intersection = dynamic_cast<const Intersection*>(*it);
        // An entry that is neither a task nor an intersection fails both tests and is dropped. For
        // an intersection only the "to" end counts, as one that merely starts here is a child and
        // is not registered.
        const bool pointsHere = (task != nullptr && task->location.GetStored() == this) ||
                                (intersection != nullptr && intersection->locationTo() == this);
        if (pointsHere) {
            ++it;
        } else {
            NotifyChange();
            it = registered.erase(it);
            // The erased entry may have been a counted task, so the tally is rebuilt at the next
            // status update.
            InvalidateStatusTally();
        }
    }
}

void Location::AddTask(Task& task)
{
    NotifyChange();
    ASSERT_MSG(task.location.GetStored() == this, "GetInternal(task.location) == this");
    NotifyChange();
    // Only a first insertion is counted, so adding a task twice does not count it twice. A stale
    // tally is left alone because it will be rebuilt anyway, and a status that cannot be counted
    // makes the tally stale.
    if (objects.GetMutable().insert(&task).second && IsStatusTallyCurrent() && !m_statusTally.Add(task.status.Get())) {
        InvalidateStatusTally();
    }
    RestoreSubjects();
    // This must follow the insertion and the tally change, since the status is computed from them.
    UpdateStatus();
}

void Location::RemoveTask(Task& task)
{
    NotifyChange();
    // The task has to be removed before its location property changes, or this assertion fails.
    ASSERT_MSG(task.location.GetStored() == this, "GetInternal(task.location) == this");
    NotifyChange();
    // The status subtracted is the task's present one, so this relies on OnTaskStatusChanged
    // having reported earlier changes. Removing a task that is not in the set leaves the tally
    // unchanged.
    if (objects.GetMutable().erase(&task) != 0 && IsStatusTallyCurrent() && !m_statusTally.Remove(task.status.Get())) {
        InvalidateStatusTally();
    }
    RestoreSubjects();
    UpdateStatus();
}

void Location::AddIntersection(Intersection& intersection)
{
    ASSERT(intersection.locationTo() == this);
    NotifyChange();
    // A second insertion has no effect on the set. No status update follows, because only tasks
    // count towards the status.
    objects.GetMutable().insert(&intersection);
    RestoreSubjects();
}

void Location::RemoveIntersection(Intersection& intersection)
{
    ASSERT(intersection.locationTo() == this);
    NotifyChange();
    objects.GetMutable().erase(&intersection);
    RestoreSubjects();
}

void Location::UpdateStatus()
{
    // Tasks that leave while their location goes must not recompute it.
    if (IsDestroying()) {
        return;
    }
    // When the project accepts the deferral, status() keeps its old value until ApplyStatusUpdate
    // runs.
    if (Project* project = FindBatchingProject(*this); project != nullptr && project->DeferStatusUpdate(*this)) {
        return;
    }
    ApplyStatusUpdate();
}

void Location::ApplyStatusUpdate()
{
    // Repeated from UpdateStatus because this method can be called directly, for instance after a
    // deferral, when destruction may have begun.
    if (IsDestroying()) {
        return;
    }
    if (!IsStatusTallyCurrent()) {
        m_statusTally.Clear();
        bool counted = true;
        for (Object* object : objects()) {
            if (auto* task = dynamic_cast<Task*>(object)) {
                // Add stands left of && so that it runs for every task, even after an earlier one
                // could not be counted.
                counted = m_statusTally.Add(task->status.Get()) && counted;
            }
        }
        // Generation 0 marks the tally as unusable, which sends the second check below to the full
        // count.
        m_statusTallyGeneration = counted ? GetRestoreGeneration() : 0;
    }
    TaskStatus computed = m_statusTally.GetStatus();
    if (!IsStatusTallyCurrent()) {
        // A value outside the enumeration: the full count decides (or fails its check).
        const std::vector<Task*> tasks = GetTasks();
        computed = GetStatusFromTasks(TaskSet(tasks.begin(), tasks.end()));
    }
    // An unchanged status is no change: the commit would store the whole task set only to
    // find it as it was.
    if (computed != status()) {
        NotifyChange();
        status.Assign(computed);
    }
}

void Location::OnTaskStatusChanged(const Task& task, TaskStatus from, TaskStatus to)
{
    // A task that is not registered here was never counted, so moving it would subtract a status
    // the tally does not hold. With a stale tally there is nothing to adjust, as the rebuild reads
    // the current statuses.
    if (from == to || !IsStatusTallyCurrent() || objects().count(const_cast<Task*>(&task)) == 0) {
        return;
    }
    // One task leaves the count of `from` and joins that of `to`. If Remove fails, Add is skipped,
    // and if Add fails the task is already gone from the count; either way the tally no longer
    // matches and is dropped.
    if (!m_statusTally.Remove(from) || !m_statusTally.Add(to)) {
        InvalidateStatusTally();
    }
}

bool Location::IsStatusTallyCurrent() const noexcept
{
    // A tally stamped 4 goes stale once the restore generation becomes 5, because a restore can
    // replace the registered set without passing through AddTask or RemoveTask. The test against 0
    // keeps an invalidated tally from matching a generation of 0.
    return m_statusTallyGeneration != 0 && m_statusTallyGeneration == GetRestoreGeneration();
}

// ---- queries ----

std::vector<Task*> Location::GetTasks() const
{
    std::vector<Task*> result;
    // The set is unordered, so callers must not rely on the order of the tasks.
    for (Object* object : objects()) {
        if (auto* task = dynamic_cast<Task*>(object)) {
            result.push_back(task);
        }
    }
    return result;
}

std::vector<Intersection*> Location::GetIntersections(bool own, bool registered) const
{
    std::vector<Intersection*> result;
    if (own) {
        for (Object* child : children()) {
            if (auto* intersection = dynamic_cast<Intersection*>(child)) {
                result.push_back(intersection);
            }
        }
    }
    if (registered) {
        for (Object* object : objects()) {
            auto* p = dynamic_cast<Intersection*>(object);
            if (p == nullptr) {
                continue;
            }
            ASSERT(p->locationTo() == this);
            // An intersection with both ends here is a child and also registered, and the first
            // loop has already added it. With `own` false that loop did not run, so it is kept.
            if (own && p->locationFrom() == this) {
                continue;
            }
            result.push_back(p);
        }
    }
    return result;
}

std::vector<UsageBreak*> Location::GetUsageBreaks() const
{
    std::vector<UsageBreak*> result;
    for (Object* child : children()) {
        if (auto* usageBreak = dynamic_cast<UsageBreak*>(child)) {
            result.push_back(usageBreak);
        }
    }
    return result;
}

std::optional<double> Location::GetStartStation() const
{
    return CalculateStartStation(true);
}

std::optional<double> Location::GetEndStation() const
{
    return CalculateEndStation(true);
}

namespace {

// With a centerline from 100 to 500, a task from 80 to 300 without actual stations and an
// intersection ending here at 620, the lowest station is 80 and the highest 620. Without the
// centerline and with nothing tied to the location, the result is empty.
std::optional<double> CalculateExtremeStation(const Location& location, bool useCenterline, bool lowest)
{
    std::optional<double> result;
    const Location::Centerline& line = location.centerline();
    if (useCenterline && !line.empty()) {
        // The map is sorted by station, so its first and last keys are the extremes.
        result = lowest ? line.begin()->first : line.rbegin()->first;
    }
    for (const Task* task : location.GetTasks()) {
        Merge(result, lowest ? task->GetStartStation() : task->GetEndStation(), lowest);
        Merge(result, lowest ? task->GetActualStartStation() : task->GetActualEndStation(), lowest);
    }
    for (const Intersection* intersection : location.GetIntersections(true, true)) {
        // Two separate tests, not an else: an intersection with both ends here contributes both of
        // its stations.
        if (intersection->locationFrom() == &location) {
            Merge(result, intersection->stationFrom(), lowest);
        }
        if (intersection->locationTo() == &location) {
            Merge(result, intersection->stationTo(), lowest);
        }
    }
    for (const UsageBreak* usageBreak : location.GetUsageBreaks()) {
        // Both ends of a break are merged for either extreme, so it does not matter which of them
        // is lower.
        Merge(result, usageBreak->startStation(), lowest);
        Merge(result, usageBreak->endStation(), lowest);
    }
    return result;
}

}  // namespace

std::optional<double> Location::CalculateStartStation(bool useCenterline) const
{
    return CalculateExtremeStation(*this, useCenterline, true);
}

std::optional<double> Location::CalculateEndStation(bool useCenterline) const
{
    return CalculateExtremeStation(*this, useCenterline, false);
}

double Location::GetLength(double fromStation, double toStation) const
{
    // The order of the stations does not matter: 300 to 120 gives 180, as does 120 to 300. The
    // centerline's map distances are not consulted.
    return std::abs(toStation - fromStation);
}

// ---- unit twins ----

Quantity Location::get_width_u() const
{
    return Quantity(width(), LengthUnit{this}());
}

void Location::set_width_u(const Quantity& quantity)
{
    const Quantity converted = quantity.ConvertTo(LengthUnit{this}(), nullptr);
    // A quantity that cannot be converted leaves the width unchanged; a valid one takes the same
    // setter as a plain number.
    if (converted.IsValid()) {
        width.Set(converted.GetValue());
    }
}

bool Location::is_editable_width_u() const
{
    return width.IsEditable();
}

Quantity Location::get_startStation_u() const
{
    const std::optional<double> station = CalculateStartStation(true);
    // A location without stations yields an empty quantity and not 0, which would read as a real
    // station.
    return station ? Quantity(*station, LengthUnit{this}()) : Quantity();
}

Quantity Location::get_endStation_u() const
{
    const std::optional<double> station = CalculateEndStation(true);
    return station ? Quantity(*station, LengthUnit{this}()) : Quantity();
}

// ---- filter tests ----

bool Location::IsPresent(const Object& object) const
{
    if (const auto* task = dynamic_cast<const Task*>(&object)) {
        return ContainsTask(*task);
    }
    if (const auto* haul = dynamic_cast<const Haul*>(&object)) {
        return ContainsHaul(*haul);
    }
    if (const auto* dependency = dynamic_cast<const Dependency*>(&object)) {
        return ContainsDependency(*dependency);
    }
    if (const auto* intersection = dynamic_cast<const Intersection*>(&object)) {
        return ContainsIntersection(*intersection);
    }
    // Objects of other kinds are not matched by a location, not even by the root.
    return false;
}

bool Location::ContainsTask(const Task& task) const
{
    // The root matches every task. Any other location matches only tasks placed directly on it,
    // not those on its child locations.
    return IsRoot() || task.location.GetStored() == this;
}

bool Location::ContainsHaul(const Haul& haul) const
{
    if (IsRoot()) {
        return true;
    }
    const Task* source = haul.GetSource();
    const Task* destination = haul.destination();
    // Either end of the haul is enough; the route is searched only when neither task is here.
    if ((source != nullptr && source->location.GetStored() == this) ||
        (destination != nullptr && destination->location.GetStored() == this)) {
        return true;
    }
    for (const auto& [intersection, side] : haul.route()) {
        // Route entries may hold a null intersection and are skipped then. Passing through the
        // location matches too, even if the haul neither loads nor unloads here.
        if (intersection != nullptr && (intersection->locationFrom() == this || intersection->locationTo() == this)) {
            return true;
        }
    }
    return false;
}

bool Location::ContainsDependency(const Dependency& dependency) const
{
    if (IsRoot()) {
        return true;
    }
    const Task* predecessor = dependency.GetPredecessor();
    const Task* successor = dependency.successor();
    // One end is enough, so a dependency between tasks on two locations is present on both.
    return (predecessor != nullptr && predecessor->location.GetStored() == this) ||
           (successor != nullptr && successor->location.GetStored() == this);
}

bool Location::ContainsIntersection(const Intersection& intersection) const
{
    // There is no shortcut for the root here: both ends of a valid intersection are non-root
    // locations, so the root matches none.
    return intersection.locationTo() == this || intersection.locationFrom() == this;
}

}  // namespace mw::domain
