#include <algorithm>
#include <unordered_set>
#include <vector>

#include "date/Exception.h"
#include "domain/core/Exception.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/TaskGraph.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskParents.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "utils/ScopedValueRollback.h"

namespace mw::domain {

namespace {

const Calendar& GetOwnCalendar(const Task& task)
{
    const Calendar* calendar = task.calendar.Get();
    ASSERT(calendar != nullptr);
    return *calendar;
}

/// The earliest and the latest of the valid dates, each taking the other when it has none.
class DateRange {
public:
    void Add(const date::Date& value)
    {
        if (!value.IsValid()) {
            return;
        }
        if (!m_low.IsValid() || value < m_low) {
            m_low = value;
        }
        if (!m_high.IsValid() || m_high < value) {
            m_high = value;
        }
    }

    date::Date Low() const { return m_low.IsValid() ? m_low : m_high; }
    date::Date High() const { return m_high.IsValid() ? m_high : m_low; }

private:
    date::Date m_low;
    date::Date m_high;
};

/// `value` minus `offset` in absolute time; the range minimum when that leaves the range.
date::Date SubtractOrMinimum(const date::Date& value, const date::TimeDuration& offset)
{
    try {
        return value - offset;
    } catch (const date::Exception&) {
        return date::Date::GetMinimum();
    }
}

/// The task whose move SetTaskParents is making after its whole set passed one loop check:
/// SetTaskParent lets that move pass without searching again.
thread_local const Task* t_checkedMove = nullptr;

/// `child` is a task and the only child task of `task`.
bool IsLastChildTask(const Task& task, const Object* child)
{
    if (dynamic_cast<const Task*>(child) == nullptr) {
        return false;
    }
    const ObjectList& list = task.children();
    return std::none_of(list.begin(), list.end(),
                        [child](const Object* other) { return other != child && dynamic_cast<const Task*>(other); });
}

bool IsRootOrDetached(const Task& task)
{
    const Object* parentObject = task.parent();
    return parentObject == nullptr || parentObject->parent() == nullptr;
}

}  // namespace

void Task::OnBecameSumTask()
{
    ASSERT(IsSumTask());
    DeleteHauls(3);
    material.Set(nullptr);
    location.Set(nullptr);
    UpdateFromChildren();
}

void Task::UpdateFromChildren()
{
    UpdateCalendarFromChildren();
    UpdateTimingFromChildren();
    UpdateLocationFromChildren();
    UpdateActualTimingFromChildren();
    UpdateFloatFromChildren();
    UpdateStatus();
}

void Task::UpdateCalendarFromChildren()
{
    ASSERT(IsSumTask());
    if (Project* project = FindBatchingProject(*this); project != nullptr && project->DeferCalendarRollUp(*this)) {
        return;
    }
    ApplyCalendarRollUp();
}

void Task::ApplyCalendarRollUp()
{
    ASSERT(IsSumTask());
    const TaskList children = GetTasks(false);
    const Calendar* common = children.front()->calendar.Get();
    for (const Task* child : children) {
        if (child->calendar.Get() != common) {
            common = nullptr;
            break;
        }
    }
    // The setter turns null into the null calendar; passing that at once keeps an unchanged
    // roll-up from counting as a change.
    if (common == nullptr) {
        common = GetProject().nullCalendar.Get();
    }
    calendar.Set(common);
}

void Task::SetCalendar(const Calendar* newCalendar)
{
    if (newCalendar == nullptr) {
        newCalendar = GetProject().nullCalendar.Get();
    }
    NotifyChange();
    calendar.Assign(newCalendar);
    RestoreSubjects();
    OnCalendarChanged();
    if (Task* parentTask = GetTaskParent()) {
        parentTask->UpdateCalendarFromChildren();
    }
}

void Task::UpdateTimingFromChildren()
{
    ASSERT(IsSumTask());
    if (Project* project = FindBatchingProject(*this); project != nullptr && project->DeferTimingRollUp(*this)) {
        return;
    }
    ApplyTimingRollUp();
}

void Task::ApplyTimingRollUp()
{
    ASSERT(IsSumTask());
    DateRange range;
    for (const Task* child : GetTasks(false)) {
        range.Add(child->startTime.Get());
        range.Add(child->finishTime.Get());
    }
    const date::Date low = range.Low();
    const date::Date high = range.High();
    const date::TimeDuration work = GetOwnCalendar(*this).GetWorkTimeBetween(low, high);
    if (startTime.Get() == low && finishTime.Get() == high && duration.Get() == work) {
        return;
    }
    NotifyChange();
    startTime.Assign(low);
    NotifyChange();
    finishTime.Assign(high);
    NotifyChange();
    duration.Assign(work);
    if (Task* parentTask = GetTaskParent()) {
        parentTask->UpdateTimingFromChildren();
    }
    UpdateStatus();
    GetProject().UpdateTimings(false);
}

void Task::UpdateLocationFromChildren()
{
    ASSERT(IsSumTask());
    // The root task keeps the root location whatever its children share (asking for any
    // other would only log a change that SetLocation refuses), so its children, the
    // top-level tasks, need no scan on each of their changes.
    if (IsRootOrDetached(*this)) {
        location.Set(GetProject().rootLocation.Get());
        return;
    }
    // A batch rolls a summary task up once for all the children it got, not once per child.
    if (Project* project = FindBatchingProject(*this); project != nullptr && project->DeferLocationRollUp(*this)) {
        return;
    }
    ApplyLocationRollUp();
}

void Task::ApplyLocationRollUp()
{
    ASSERT(IsSumTask());
    if (IsRootOrDetached(*this)) {
        location.Set(GetProject().rootLocation.Get());
        return;
    }
    // A walk that stops at the first child elsewhere, without collecting the children.
    Location* common = nullptr;
    bool first = true;
    for (Object* child : children()) {
        const Task* task = AsTask(child);
        if (task == nullptr) {
            continue;
        }
        if (first) {
            common = task->location.Get();
            first = false;
        } else if (task->location.Get() != common) {
            common = GetProject().rootLocation.Get();
            break;
        }
    }
    location.Set(common);
}

void Task::SetLocation(Location* newLocation)
{
    Project& project = GetProject();
    Location* rootLocation = project.rootLocation.Get();
    // The root task always stays at the root location.
    if (IsRootOrDetached(*this) && newLocation != rootLocation) {
        return;
    }
    NotifyChange();
    if (Location* current = location.Get()) {
        current->RemoveTask(*this);
    }
    Location* target = newLocation != nullptr ? newLocation : rootLocation;
    location.Assign(target);
    if (target != nullptr) {
        target->AddTask(*this);
    }
    if (Task* parentTask = GetTaskParent()) {
        parentTask->UpdateLocationFromChildren();
    }
}

void Task::UpdateActualTimingFromChildren()
{
    ASSERT(IsSumTask());
    if (Project* project = FindBatchingProject(*this);
        project != nullptr && project->DeferActualTimingRollUp(*this)) {
        return;
    }
    ApplyActualTimingRollUp();
}

void Task::ApplyActualTimingRollUp()
{
    ASSERT(IsSumTask());
    DateRange range;
    for (const Task* child : GetTasks(false)) {
        range.Add(child->actualStartTime.Get());
        range.Add(child->actualFinishTime.Get());
    }
    const date::Date low = range.Low();
    const date::Date high = range.High();
    if (actualStartTime.Get() == low && actualFinishTime.Get() == high) {
        return;
    }
    NotifyChange();
    actualStartTime.Assign(low);
    NotifyChange();
    actualFinishTime.Assign(high);
    if (Task* parentTask = GetTaskParent()) {
        parentTask->UpdateActualTimingFromChildren();
    }
}

void Task::UpdateFloatFromChildren()
{
    ASSERT(IsSumTask());
    if (Project* project = FindBatchingProject(*this); project != nullptr && project->DeferFloatRollUp(*this)) {
        return;
    }
    ApplyFloatRollUp();
}

void Task::ApplyFloatRollUp()
{
    ASSERT(IsSumTask());
    const Calendar& ownCalendar = GetOwnCalendar(*this);
    date::Date early;
    date::Date late;
    for (const Task* child : GetTasks(false)) {
        // A child's float dates count from this task's start, shifted by the child's offset.
        date::TimeDuration offset = date::Seconds(0);
        if (startTime.Get().IsValid() && child->startTime.Get().IsValid()) {
            offset = ownCalendar.GetWorkTimeBetween(startTime.Get(), child->startTime.Get());
            if (!offset.IsValid()) {
                offset = date::Seconds(0);
            }
        }
        if (child->earlyStart.Get().IsValid()) {
            const date::Date candidate = SubtractOrMinimum(child->earlyStart.Get(), offset);
            if (!early.IsValid() || early < candidate) {
                early = candidate;
            }
        }
        if (child->lateStart.Get().IsValid()) {
            const date::Date candidate = SubtractOrMinimum(child->lateStart.Get(), offset);
            if (!late.IsValid() || candidate < late) {
                late = candidate;
            }
        }
    }
    early = ownCalendar.GetNextBeginOfWorkIfHoliday(early);
    late = ownCalendar.GetNextBeginOfWorkIfHoliday(late);
    if (earlyStart.Get() == early && lateStart.Get() == late && !earliestFreeStart.Get().IsValid() &&
        !latestFreeStart.Get().IsValid()) {
        return;
    }
    NotifyChange();
    earlyStart.Assign(early);
    NotifyChange();
    lateStart.Assign(late);
    NotifyChange();
    earliestFreeStart.Assign(date::Date());
    NotifyChange();
    latestFreeStart.Assign(date::Date());
    if (Task* parentTask = GetTaskParent()) {
        parentTask->UpdateFloatFromChildren();
    }
}

void Task::AddChild(Object* child)
{
    m_childStatusGeneration = 0;
    m_childUnderConstruction = child;
    m_noHaulChildrenBeforeConstruction = m_noHaulChildrenGeneration;
    if (child == nullptr || child->GetClassId() != Task::GetStaticClassId()) {
        // Possibly a haul (an object under construction reports no class of its own yet).
        m_noHaulChildrenGeneration = 0;
    }
    // A task under construction still reports Object's class id; its constructor calls
    // OnBecameSumTask on the parent itself. Only a child task needs to know what this task
    // was: the search of the children is spared for links, which a task may have thousands of.
    const bool childIsTask = child != nullptr && child->GetClassId() == Task::GetStaticClassId();
    const bool wasSumTask = childIsTask && IsSumTask();
    ForgetSumTaskState();
    Object::AddChild(child);
    ForgetSumTaskState();
    if (!childIsTask) {
        return;
    }
    if (!wasSumTask) {
        OnBecameSumTask();
    } else {
        UpdateFromChildren();
    }
}

void Task::RemoveChild(ObjectList::iterator position)
{
    // A child task being destroyed no longer reports its class: what was found while it
    // did is not trusted here.
    ForgetSumTaskState();
    if (Project* project = FindBatchingProject(*this); project != nullptr && IsLastChildTask(*this, *position)) {
        // A task without child tasks keeps the values its children last rolled up: what the
        // batch holds back must be caught up while the child that leaves still counts.
        project->FlushRollUps();
    }
    m_childStatusGeneration = 0;
    const ClassIdType childClassId = (*position)->GetClassId();
    ForgetSumTaskState();
    Object::RemoveChild(position);
    ForgetSumTaskState();
    if (!IsSumTask()) {
        return;
    }
    // A child task that is being destroyed reports Object's class id by now.
    if (childClassId != Task::GetStaticClassId() && childClassId != Object::GetStaticClassId()) {
        return;
    }
    UpdateFromChildren();
}

void Task::SetParent(Object* newParent)
{
    if (m_settingTaskParent) {
        Object::SetParent(newParent);
    } else {
        SetTaskParent(dynamic_cast<Task*>(newParent));
    }
}

void Task::SetTaskParent(Task* newParent)
{
    utils::ScopedValueRollback settingTaskParent(m_settingTaskParent, true);
    Project& project = GetProject();
    if (newParent != nullptr && t_checkedMove != this && !IsValidTaskParent(project, *newParent, *this)) {
        MW_THROW(Exception(ExceptionCode::CIRCULAR_DEPENDENCY));
    }
    if (newParent == GetTaskParent()) {
        return;
    }
    Object* target = newParent != nullptr ? static_cast<Object*>(newParent) : project.rootTask.Get();
    parent.Set(target);
    project.UpdateTimings(false);
}

void SetTaskParents(const std::vector<TaskParentChange>& changes)
{
    if (changes.empty()) {
        return;
    }
    for (const TaskParentChange& change : changes) {
        ASSERT(change.task != nullptr);
    }
    Project& project = changes.front().task->GetProject();
    std::vector<TaskGraph::LinkEnds> moves;
    moves.reserve(changes.size());
    for (const TaskParentChange& change : changes) {
        // A null parent is the root task, which SetTaskParent does not check.
        moves.emplace_back(change.task, change.parent != nullptr ? change.parent : project.rootTask.Get());
    }
    const bool setChecked = CanSetTaskParents(project, moves);
    const RollUpBatch batch(project);
    for (const TaskParentChange& change : changes) {
        // After a failed check of the set each move is checked on its own, so that the
        // first one to close a cycle fails as SetTaskParent alone would fail it.
        const utils::ScopedValueRollback checked(t_checkedMove, setChecked ? change.task : nullptr);
        change.task->SetTaskParent(change.parent);
    }
}

void AddChildTasks(Task& parent, const std::vector<Task*>& children)
{
    std::vector<TaskParentChange> changes;
    changes.reserve(children.size());
    for (Task* child : children) {
        changes.push_back({child, &parent});
    }
    SetTaskParents(changes);
}

void Task::DeleteHauls(int flags)
{
    const auto isSelected = [flags](const Haul* haul) {
        return haul->calculated.Get() ? (flags & 2) != 0 : (flags & 1) != 0;
    };
    // Destroying one haul can destroy others (its source's location may change, and the
    // hauls there go with it): the selection is held by id. A haul from a task to itself
    // is both incoming and outgoing and is listed once.
    std::vector<ObjectIdType> selected;
    std::unordered_set<const Haul*> seen;
    const auto collect = [&](const Haul* haul) {
        if (haul != nullptr && isSelected(haul) && seen.insert(haul).second) {
            selected.push_back(haul->GetObjectId());
        }
    };
    for (const Haul* haul : incomingHauls.Get()) {
        collect(haul);
    }
    const std::uint64_t generation = GetRestoreGeneration();
    if (m_noHaulChildrenGeneration == 0 || m_noHaulChildrenGeneration != generation) {
        const HaulList outgoing = GetOutgoingHauls();
        for (const Haul* haul : outgoing) {
            collect(haul);
        }
        m_noHaulChildrenGeneration = outgoing.empty() ? generation : 0;
    }
    serialization::ObjectManager& objects = GetManager().GetObjectManager();
    for (const ObjectIdType& id : selected) {
        if (serialization::StateObject* haul = objects.GetObject(id)) {
            haul->Destroy();
        }
    }
    if ((flags & 4) != 0) {
        std::vector<ObjectIdType> children;
        for (const Task* child : GetTasks(false)) {
            children.push_back(child->GetObjectId());
        }
        for (const ObjectIdType& id : children) {
            if (auto* child = dynamic_cast<Task*>(objects.GetObject(id))) {
                child->DeleteHauls(flags);
            }
        }
    }
}

void Task::AppendDescendantTasks(TaskList& tasks) const
{
    for (Task* child : GetTasks(false)) {
        tasks.push_back(child);
        child->AppendDescendantTasks(tasks);
    }
}

}  // namespace mw::domain
