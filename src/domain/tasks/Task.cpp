/*
 * Builds, copies, numbers and tears down tasks. The constructors for new tasks meet in
 * Task(Object&), which stores the project's defaults, numbers the task and lists it at its
 * location. Only afterwards do the public ones call OnBecameSumTask on the parent, because
 * AddChild saw a bare object and left that step to them; material, location and quantities then go
 * through the property setters. The copy constructor fills the properties directly and repeats the
 * registration itself. The destructor leaves the location, destroys the predecessor links and
 * clears the timing, so that the parent's roll-up no longer counts the task.
 */
#include "domain/tasks/Task.h"

#include <exception>

#include "domain/core/Exception.h"
#include "domain/project/Project.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Baseline.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::domain {

namespace {

Object& GetNewTaskParent(Project& project)
{
    if (Task* root = project.rootTask()) {
        return *root;
    }
    return project;
}

// Over a length of 1 the density equals the amount: 5 is stored as density 5 on [0, 1). The map is
// filled without MakeMapValue, so the sign is tested here. An amount of 0 still leaves an element,
// as this map type keeps zero densities.
QuantityIntervalMap MakeUnitInterval(double amount)
{
    if (amount < 0.0) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE));
    }
    QuantityIntervalMap map;
    map.add(std::make_pair(QuantityInterval::right_open(0.0, 1.0), amount));
    return map;
}

// MakeMapValue turns the amount into a density and rejects from >= to: 50 over [10, 30) is stored
// as 50 / 20 = 2.5.
QuantityIntervalMap MakeSingleInterval(double from, double to, double amount)
{
    QuantityIntervalMap map;
    map.add(Task::MakeMapValue(from, to, amount));
    return map;
}

}  // namespace

Task::Task(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId)
{
}

Task::Task(Object& parent) : Object(parent)
{
    auto* parentTask = dynamic_cast<Task*>(&parent);
    if (parentTask != nullptr) {
        // The parent listed this task while it was a bare object.
        parentTask->ForgetSumTaskState();
    }
    // AddChild could not tell this object from a haul, so it saved the no-haul mark and zeroed it.
    // A matching pointer means no other child was added since, and the saved value still holds.
    if (parentTask != nullptr && parentTask->m_childUnderConstruction == this) {
        // The child that joined as a bare object is a task: still no haul among them.
        parentTask->m_noHaulChildrenGeneration = parentTask->m_noHaulChildrenBeforeConstruction;
        parentTask->m_childUnderConstruction = nullptr;
    }
    Project& project = GetProject();
    // Assign bypasses the setters, whose roll-ups would reach the parent before this task is
    // complete. The listing that SetLocation would do is made up for by AddTask below.
    calendar.Assign(project.defaultCalendar());
    material.Assign(project.nullMaterial());
    location.Assign(project.rootLocation());
    UpdateMaterialBasedId();
    if (Location* current = location()) {
        current->AddTask(*this);
    }
    project.UpdateTimings(false);
}

Task::Task(Project& project) : Task(GetNewTaskParent(project))
{
    if (Task* parentTask = GetTaskParent()) {
        parentTask->OnBecameSumTask();
    }
}

Task::Task(Task& parent) : Task(static_cast<Object&>(parent))
{
    // The roll-ups read calendar and location from the children, so this has to wait until the new
    // task has both. It also deletes the parent's own hauls and clears its material.
    parent.OnBecameSumTask();
}

Task::Task(Task& parent, const Material* newMaterial, Location* newLocation, const QuantityIntervalMap& newIntervals)
    : Task(static_cast<Object&>(parent))
{
    parent.OnBecameSumTask();
    Project& project = GetProject();
    material.Set(newMaterial != nullptr ? newMaterial : project.nullMaterial());
    location.Set(newLocation);
    if (newLocation == nullptr || newLocation->IsRoot()) {
        const std::vector<Location*> locations = project.GetLocations(false);
        location.Set(locations.empty() ? project.rootLocation() : locations.front());
    }
    intervals.Set(newIntervals);
    // The delegated constructor has finished by now, so an exception from this check runs ~Task,
    // which takes the task off its location again.
    CheckIntervals(newIntervals);
}

Task::Task(Task& parent, const Material* newMaterial, Location* newLocation)
    : Task(parent, newMaterial, newLocation, QuantityIntervalMap())
{
}

Task::Task(Task& parent, const Material* newMaterial, Location* newLocation, double amount)
    : Task(parent, newMaterial, newLocation, MakeUnitInterval(amount))
{
}

Task::Task(Task& parent, const Material* newMaterial, Location* newLocation, double from, double to, double amount)
    : Task(parent, newMaterial, newLocation, MakeSingleInterval(from, to, amount))
{
}

// GetStored copies the raw value, while the getters apply the sum task rules: the copy of a sum
// task gets the null material and an empty distribution.
Task::Task(const Task& source)
    : Object(source),
      HasResourceUnits(source),
      calendar(this, source.calendar.GetStored()),
      startTime(this, source.startTime.GetStored()),
      duration(this, source.duration.GetStored()),
      finishTime(this, source.finishTime.GetStored()),
      localStockPileBefore(this, source.localStockPileBefore.GetStored()),
      localStockPileAfter(this, source.localStockPileAfter.GetStored()),
      milestone(this, source.milestone.GetStored()),
      order(this, source.GetOrder()),
      completion(this, source.GetCompletion()),
      haulConstraint(this, source.GetHaulConstraint()),
      material(this, source.GetMaterial()),
      location(this, source.location.GetStored()),
      mustHaul(this, source.IsMustHaul()),
      intervals(this, source.GetIntervals()),
      resourceUnits(this, source.resourceUnits.GetStored()),
      autoDuration(this, source.IsAutomaticDuration()),
      constraintType(this, source.constraintType.GetStored()),
      constraintDate(this, source.constraintDate.GetStored()),
      priority(this, source.priority.GetStored()),
      haulExceptions(this, source.haulExceptions.GetStored()),
      maximumHaulDistance(this, source.maximumHaulDistance.GetStored()),
      offset(this, source.offset.GetStored()),
      haulResources(this, source.haulResources.GetStored())
{
    if (const Task* parentTask = GetTaskParent()) {
        // The parent listed the copy while it was a bare object.
        parentTask->ForgetSumTaskState();
    }
    UpdateMaterialBasedId();
    if (Location* current = location()) {
        current->AddTask(*this);
    }
    UpdateStatus();
    UpdateProjectTimings();
}

Task::~Task()
{
    // A destructor cannot pass an error on: a broken rule is logged and the teardown goes on.
    try {
        NotifyChange();
        if (Location* current = location(); current != nullptr && !current->IsDestroying()) {
            current->RemoveTask(*this);
        }
        // The project is looked for only below the root (a whole-document teardown has reset
        // the parent already).
        const bool belowRoot = parent() != nullptr && parent()->parent() != nullptr;
        Project* const project = belowRoot ? const_cast<Project*>(FindProject()) : nullptr;
        if (project != nullptr && !project->IsDestroying()) {
            // Each destroyed dependency normally takes itself out of this list, so the loop takes
            // the front until none is left instead of iterating over a changing vector.
            while (!predecessors().empty()) {
                Dependency* dependency = predecessors().front();
                dependency->Destroy();
                // A dependency that did not unregister itself must not stop the teardown.
                if (!predecessors().empty() && predecessors().front() == dependency) {
                    std::erase(predecessors.GetMutable(), dependency);
                }
            }
            // The parent still lists this task, but its timing roll-up skips invalid dates, so
            // clearing them first removes the task's share.
            InvalidateTiming();
        }
    } catch (const std::exception& exception) {
        MW_LOG(utils::Severity::Error) << "destroying task " << *this << ": " << exception.what();
    }
    // From here on the task reports no class of its own while its parent still lists it.
    if (const Task* parentTask = AsTask(parent.GetStored())) {
        parentTask->ForgetSumTaskState();
    }
}

bool Task::IsInvisible() const
{
    return parent() == nullptr || parent()->parent() == nullptr;
}

bool Task::ManageChildIndexes() const
{
    return true;
}

// Draws from a counter kept on the material: with lastTaskId at 7 the task gets 8 and the counter
// becomes 8. The counter only moves forward here, so a deleted task's number is not handed out
// again. A sum task counts on the project's null material.
void Task::UpdateMaterialBasedId()
{
    if (parent() == nullptr || parent()->parent() == nullptr) {
        NotifyChange();
        materialBasedId.Assign(0);
        return;
    }
    auto* current = const_cast<Material*>(GetMaterial());
    ASSERT(current != nullptr);
    const int number = current->lastTaskId() + 1;
    NotifyChange();
    materialBasedId.Assign(number);
    current->lastTaskId.Set(number);
}

void Task::UpdateProjectTimings()
{
    GetProject().UpdateTimings(false);
}

void Task::InvalidateTiming()
{
    // All three values are cleared before the parent is told, as its roll-up would otherwise still
    // find a valid date here.
    NotifyChange();
    duration.Assign(date::TimeDuration());
    NotifyChange();
    startTime.Assign(date::Date());
    NotifyChange();
    finishTime.Assign(date::Date());
    if (Task* parentTask = GetTaskParent()) {
        parentTask->UpdateTimingFromChildren();
    }
    UpdateStatus();
    UpdateProjectTimings();
}

}  // namespace mw::domain
