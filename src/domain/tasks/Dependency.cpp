/*
 * Keeps a dependency, which is a child object of its predecessor task, in step with both tasks'
 * link lists and with the project's timing. The linking constructors store the fields and then
 * call Link, which checks the ends, settles the hard flag and only then enters the object in both
 * lists; the destructor takes it out again. The property setters uphold the rule that hard needs
 * min and ask the project for new timings when a hard link is affected. CreateHardDependencies
 * checks a whole batch for cycles at once and tells CheckForLoops, through a thread-local pair of
 * ends, which link needs no further search.
 */
#include "domain/tasks/Dependency.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "domain/core/Exception.h"
#include "domain/core/Repair.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/TaskGraph.h"
#include "domain/tasks/Task.h"
#include "serialization/Memento.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/ScopedValueRollback.h"

namespace mw::domain {

namespace {

/// The root task is the task whose parent is the project (or a task without a parent).
/// The top of the object tree this object hangs in (the project while it lives).
const Object& GetTreeTop(const Object& object)
{
    const Object* top = &object;
    while (top->parent() != nullptr) {
        top = top->parent();
    }
    return *top;
}

/// The ends of the link that CreateHardDependencies is making after its whole batch passed
/// one loop check: CheckForLoops lets that link pass without searching again.
thread_local TaskGraph::LinkEnds t_checkedLink{nullptr, nullptr};

}  // namespace

Dependency::Dependency(serialization::StateManager& manager, const ObjectIdType& objectId)
    : Object(manager, objectId)
{
}

Dependency::Dependency(Task& predecessorTask, Task& successorTask, DependencyType dependencyType,
                       const date::TimeDuration& lag, bool minimum, bool isHard)
    : Object(predecessorTask)
{
    // The fields are stored with Assign, past their property setters, which could ask for new
    // timings while the object is in no list yet. Link reads the fields, so they are all set
    // before it runs.
    calendar.Assign(predecessorTask.GetProject().nullCalendar.Get());
    successor.Assign(&successorTask);
    delay.Assign(lag.IsValid() ? lag : date::Seconds(0));
    min.Assign(minimum);
    hard.Assign(isHard);
    type.Assign(dependencyType);
    customCalendar.Assign(false);
    Link();
}

// Takes over the stored calendar, not the one GetCalendar would compute, so a copy without
// customCalendar goes on following the project's setting.
Dependency::Dependency(const Dependency& other)
    : Object(other),
      calendar(this, other.calendar.GetStored()),
      successor(this, other.successor.Get()),
      delay(this, other.delay.Get()),
      min(this, other.min.Get()),
      hard(this, other.hard.Get()),
      type(this, other.type.Get()),
      customCalendar(this, other.customCalendar.Get())
{
    // The copy stands beside the original under the same predecessor.
    Link();
}

Dependency::~Dependency()
{
    // A destructor cannot pass an error on: a failed unlink is logged and the teardown goes on.
    try {
        // When the whole tree goes down the tasks go with it, so neither link list is touched.
        if (GetTreeTop(*this).IsDestroying()) {
            return;
        }
        if (Task* predecessorTask = GetPredecessor(); predecessorTask != nullptr) {
            predecessorTask->RemoveSuccessor(*this);
        }
        // The successor can be in its own teardown at this point; its list is then left alone.
        if (Task* successorTask = successor(); successorTask != nullptr && !successorTask->IsDestroying()) {
            successorTask->RemovePredecessor(*this);
        }
    } catch (const std::exception& exception) {
        MW_LOG(utils::Severity::Error) << "destroying dependency " << *this << ": " << exception.what();
    }
}

void Dependency::Link()
{
    Task* predecessorTask = GetPredecessor();
    Task* successorTask = successor();
    ASSERT(predecessorTask != nullptr && successorTask != nullptr);
    ASSERT_MSG(!IsRootTask(*predecessorTask) && !IsRootTask(*successorTask),
               "!predecessor()->IsRoot() && !successor()->IsRoot()");
    if (predecessorTask == successorTask) {
        MW_THROW(Exception(ExceptionCode::CIRCULAR_DEPENDENCY));
    }
    // Dropped before the loop check, because only hard links are searched for cycles; a soft link
    // may close one.
    if (hard() && !min()) {
        hard.Set(false);
    }
    if (hard()) {
        CheckForLoops();
    }
    // The lists are changed only after the checks above. A constructor that throws does not run
    // ~Dependency, so a link entered earlier would stay behind in a task's list as a dangling
    // pointer.
    predecessorTask->AddSuccessor(*this);
    successorTask->AddPredecessor(*this);
    if (hard() && !successorTask->IsSumTask() &&
        (predecessorTask->startTime.Get().IsValid() || predecessorTask->finishTime.Get().IsValid()) &&
        !successorTask->startTime.Get().IsValid() && !successorTask->finishTime.Get().IsValid()) {
        // A successor without any date gets one, so that the scheduler can place it.
        successorTask->startTime.Set(date::Date::GetMinimum());
    }
}

void Dependency::CheckObject() const
{
    Object::CheckObject();
    const Task* predecessorTask = GetPredecessor();
    const Task* successorTask = successor();
    ASSERT_MSG(predecessorTask != nullptr && successorTask != nullptr && !IsRootTask(*predecessorTask) &&
                   !IsRootTask(*successorTask),
               "!predecessor()->IsRoot() && !successor()->IsRoot()");
    ASSERT_MSG(!hard() || min(), "!hard() || min()");
    const auto& predecessorSuccessors = predecessorTask->successors.Get();
    // The lists hold non-const pointers, so the cast only serves the comparison; nothing is
    // changed through it.
    ASSERT(std::find(predecessorSuccessors.begin(), predecessorSuccessors.end(), const_cast<Dependency*>(this)) !=
           predecessorSuccessors.end());
    const auto& successorPredecessors = successorTask->predecessors.Get();
    ASSERT(std::find(successorPredecessors.begin(), successorPredecessors.end(), const_cast<Dependency*>(this)) !=
           successorPredecessors.end());
    ASSERT_MSG(GetCalendar() != nullptr, "calendar()");
}

void Dependency::FinishRestore(bool wholeDocument)
{
    Object::FinishRestore(wholeDocument);
    // The tasks' link lists are made again from their stored ids at validation; a link
    // whose task does not list it (a file edited by hand) is added once all are validated.
    if (Task* predecessorTask = GetPredecessor()) {
        EnsureListed(*predecessorTask, predecessorTask->successors, *this, "successor link");
    }
    if (Task* successorTask = successor()) {
        EnsureListed(*successorTask, successorTask->predecessors, *this, "predecessor link");
    }
}

void Dependency::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    switch (memento.GetOperation()) {
        case serialization::Memento::RESTORE:
            // Files written before the flag existed always used the stored calendar.
            if (!customCalendar.Restore(memento, {})) {
                NotifyChange();
                // Assign keeps SetCustomCalendar out of this, which for a hard link would ask for
                // new timings in the middle of the restore.
                customCalendar.Assign(true);
            }
            break;
        case serialization::Memento::VALIDATE:
            // With customCalendar set, GetCalendar hands out the stored pointer, which CheckObject
            // wants non-null, so a missing one is replaced by the project's null calendar.
            if (GetCalendar() == nullptr && GetPredecessor() != nullptr) {
                calendar.Set(GetProject().nullCalendar.Get());
            }
            break;
        default:
            break;
    }
}

Task* Dependency::GetPredecessor() const
{
    return AsTask(parent());
}

const Calendar* Dependency::GetCalendar() const
{
    if (customCalendar()) {
        return calendar.GetStored();
    }
    const Task* predecessorTask = GetPredecessor();
    const Task* successorTask = successor();
    // With an end missing there is no pair of tasks to derive a calendar from, so the stored one
    // is returned, which may be null.
    if (predecessorTask == nullptr || successorTask == nullptr) {
        return calendar.GetStored();
    }
    return GetDependencyCalendar(*predecessorTask, *successorTask);
}

bool Dependency::IsCalendarEditable() const
{
    return customCalendar();
}

bool Dependency::IsHardEditable() const
{
    return min();
}

bool Dependency::IsCritical() const
{
    const Task* predecessorTask = GetPredecessor();
    const Task* successorTask = successor();
    return predecessorTask != nullptr && successorTask != nullptr && predecessorTask->IsCritical() &&
           successorTask->IsCritical();
}

void Dependency::CheckForLoops() const
{
    const Task* predecessorTask = GetPredecessor();
    const Task* successorTask = successor();
    ASSERT(predecessorTask != nullptr && successorTask != nullptr);
    // Matches only the link that CreateHardDependencies is working on. Outside of that the mark is
    // a pair of nulls, which cannot equal the two non-null ends asserted above.
    if (t_checkedLink == TaskGraph::LinkEnds(predecessorTask, successorTask)) {
        return;
    }
    if (!CanAddDependency(GetProject(), *predecessorTask, *successorTask)) {
        MW_THROW(Exception(ExceptionCode::CIRCULAR_DEPENDENCY));
    }
}

DependencyType Dependency::GetEffectiveType() const
{
    const Task* predecessorTask = GetPredecessor();
    const Task* successorTask = successor();
    if (predecessorTask == nullptr || successorTask == nullptr) {
        return type();
    }
    const auto hasDate = [](const Task& task) {
        return task.startTime.Get().IsValid() || task.finishTime.Get().IsValid();
    };
    // Both tasks need at least one valid date before the ends are resolved. For a task with none,
    // resolve would swap its start for its finish or the reverse, although neither can be used.
    if (!hasDate(*predecessorTask) || !hasDate(*successorTask)) {
        return type();
    }
    // Each end is the start when the bit is set; an end without a valid date becomes the other.
    const auto resolve = [](const Task& task, bool atStart) {
        if (atStart) {
            return task.startTime.Get().IsValid();
        }
        return !task.finishTime.Get().IsValid();
    };
    // Example: FinishStart is 2, so the predecessor links at its finish and the successor at its
    // start. If the predecessor has only a valid start, its end resolves to the start and sets bit
    // 0; a successor with a valid start keeps bit 1. The result is 3, StartStart.
    const int value = static_cast<int>(type());
    const bool predecessorAtStart = resolve(*predecessorTask, (value & 1) != 0);
    const bool successorAtStart = resolve(*successorTask, (value & 2) != 0);
    return static_cast<DependencyType>((predecessorAtStart ? 1 : 0) | (successorAtStart ? 2 : 0));
}

Dependency* Dependency::Reconnect(Task* newPredecessor, Task* newSuccessor)
{
    if (newPredecessor == nullptr && newSuccessor == nullptr) {
        return this;
    }
    // The values are read while this object still exists, since the new dependency is built from
    // them after Destroy. GetCalendar gives the calendar in effect, which need not be the stored
    // one.
    const Calendar* oldCalendar = GetCalendar();
    const date::TimeDuration oldDelay = delay();
    const bool oldMin = min();
    const bool oldHard = hard();
    const DependencyType oldType = type();
    Task* predecessorTask = newPredecessor != nullptr ? newPredecessor : GetPredecessor();
    Task* successorTask = newSuccessor != nullptr ? newSuccessor : successor();
    // Compared before Destroy, so that naming the present ends again keeps this object.
    if (predecessorTask == GetPredecessor() && successorTask == successor()) {
        return this;
    }
    ASSERT(predecessorTask != nullptr && successorTask != nullptr);
    // From here on only the locals may be used. The old link has to go before the new one is
    // built, or the loop check would still count it: turning a hard A to B into B to A would then
    // be refused as a cycle.
    Destroy();
    if (predecessorTask == successorTask) {
        return nullptr;
    }
    Dependency* created = nullptr;
    try {
        created = new Dependency(*predecessorTask, *successorTask, oldType, oldDelay, oldMin, oldHard);
    } catch (const Exception& exception) {
        // Equal ends raise the same code but have returned above, so here it means that the hard
        // link closes a cycle. The soft retry passes because Link does not search soft links.
        if (exception.GetCode() != ExceptionCode::CIRCULAR_DEPENDENCY) {
            throw;
        }
        created = new Dependency(*predecessorTask, *successorTask, oldType, oldDelay, oldMin, false);
    }
    created->NotifyCreated();
    created->calendar.Set(oldCalendar);
    return created;
}

void Dependency::SetCalendar(const Calendar* newCalendar)
{
    // Null selects the project's null calendar. The callback set in RestoreSubjects relies on this
    // when it passes null.
    if (newCalendar == nullptr) {
        newCalendar = GetProject().nullCalendar.Get();
    }
    calendar.Assign(newCalendar);
    UpdateTimingsIfHard();
}

void Dependency::SetDelay(const date::TimeDuration& lag)
{
    delay.Assign(lag.IsValid() ? lag : date::Seconds(0));
    UpdateTimingsIfHard();
}

void Dependency::SetMin(bool minimum)
{
    min.Assign(minimum);
    // Hard needs min, so clearing min clears hard as well, through SetHard, which also asks for
    // new timings.
    if (!minimum) {
        hard.Set(false);
    }
}

void Dependency::SetHard(bool isHard)
{
    if (isHard) {
        // Making a link hard without min is ignored without an error, in line with IsHardEditable.
        if (!min()) {
            return;
        }
        // Can throw, so it runs before the flag is stored and a refused link stays soft.
        CheckForLoops();
    }
    hard.Assign(isHard);
    // Needed in both directions, since a link that turns soft stops binding its successor.
    // UpdateTimingsIfHard would pass over that case, because the flag is already false here.
    GetProject().UpdateTimings(false);
}

void Dependency::SetType(DependencyType dependencyType)
{
    type.Assign(dependencyType);
    UpdateTimingsIfHard();
}

void Dependency::SetCustomCalendar(bool custom)
{
    customCalendar.Assign(custom);
    UpdateTimingsIfHard();
}

void Dependency::UpdateTimingsIfHard()
{
    if (hard()) {
        GetProject().UpdateTimings(false);
    }
}

void Dependency::RestoreSubjects()
{
    Object::RestoreSubjects();
    if (const Calendar* current = GetCalendar()) {
        // Set(nullptr) ends in SetCalendar, so the link falls back to the project's null calendar
        // when the watched one goes away.
        WhenDestroyed(*current, [this] { calendar.Set(nullptr); });
    }
}

std::vector<Dependency*> CreateHardDependencies(const std::vector<HardLink>& links)
{
    std::vector<Dependency*> created;
    if (links.empty()) {
        return created;
    }
    std::vector<TaskGraph::LinkEnds> ends;
    ends.reserve(links.size());
    for (const HardLink& link : links) {
        ASSERT(link.predecessor != nullptr && link.successor != nullptr);
        ends.emplace_back(link.predecessor, link.successor);
    }
    // The project of the first link serves the whole batch, so the links must all belong to one
    // project.
    const bool batchChecked = CanAddDependencies(links.front().predecessor->GetProject(), ends);
    created.reserve(links.size());
    // Example: for A to B, B to C and C to A the batch check fails. The first two links are
    // created and announced, then the third throws and leaves them in place.
    for (std::size_t i = 0; i < links.size(); ++i) {
        const HardLink& link = links[i];
        // After a failed batch check each link is checked on its own, so that the first one
        // to close a cycle fails as the constructor alone would fail it.
        utils::ScopedValueRollback checked(t_checkedLink, batchChecked ? ends[i] : TaskGraph::LinkEnds());
        // The mark covers one link and is rolled back at the end of each round, also when the
        // constructor throws, so it cannot excuse a later link on this thread.
        auto* dependency = new Dependency(*link.predecessor, *link.successor, link.type, link.delay, true, true);
        dependency->NotifyCreated();
        created.push_back(dependency);
    }
    return created;
}

const Calendar* GetDependencyCalendar(const Task& predecessor, const Task& successor)
{
    const Project& project = predecessor.GetProject();
    switch (project.dependencyCalendar.Get()) {
        case DependencyCalendar::Predecessor:
            return predecessor.calendar.Get();
        case DependencyCalendar::Successor:
            return successor.calendar.Get();
        case DependencyCalendar::NullCalendar:
            return project.nullCalendar.Get();
        case DependencyCalendar::DefaultCalendar:
            return project.defaultCalendar.Get();
    }
    // Reached only when the setting holds a value that no case above names.
    ASSERT_MSG(false, "false");
    return nullptr;
}

}  // namespace mw::domain
