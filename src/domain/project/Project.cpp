/*
 * Holds a project's settings and keeps them consistent with one another, with the special children
 * and with the schedule. Setters announce a change with NotifyChange before assigning the stored
 * value; those that affect dates then call UpdateTimings(false), which runs the scheduler or
 * leaves a mark that the pre-commit hook settles. A new project gets its special children from
 * Initialize, while ManageState converts and repairs a stored one and RestoreSubjects installs the
 * guards and the hook. The project status takes another path: it is read from the root task's
 * counts, and an open roll-up batch can postpone it.
 */
#include "domain/project/Project.h"

#include <vector>

#include "domain/core/DynamicType.h"
#include "domain/core/Exception.h"
#include "domain/core/Repair.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/PendingRollUps.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/ScheduleCache.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "serialization/HistoryManager.h"
#include "serialization/Memento.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "utils/Algorithm.h"
#include "utils/Exception.h"

namespace mw::domain {

namespace {

/// Version 4, from the operating system's random source; not stored, so it need not be
/// an object id, but it is drawn the same way.
boost::uuids::uuid MakeRandomUuid()
{
    return MakeRandomObjectId();
}

}  // namespace

Project::Project(serialization::StateManager& manager, const serialization::ObjectIdType& id)
    : Object(manager, id), m_instanceUuid(MakeRandomUuid())
{
    // The constructor takes the null calendar as default; both are null until Initialize.
    defaultCalendar.Assign(nullCalendar.Get());
}

Project::Project(serialization::StateManager& manager) : Project(manager, MakeRandomObjectId()) {}

// Defined here because the header only forward-declares PendingRollUps and ScheduleCache, and
// destroying a unique_ptr needs the complete type.
Project::~Project() = default;

Object* Project::Clone() const
{
    MW_THROW(Exception(ExceptionCode::IS_NULL));
}

bool Project::IsPresent(const Object&) const
{
    return true;
}

bool Project::IsCopyable() const
{
    return false;
}

// Shared by Initialize and the RESTORE step of ManageState, so a stored project that lacks a null
// material gets one too.
void Project::CreateNullMaterial()
{
    auto* material = new Material(*this);
    material->NotifyCreated();
    NotifyChange();
    nullMaterial.Assign(material);
}

// Each child is made only when its pointer is still null, so those already present are kept. The
// null calendar must come first, because the default calendar falls back to it.
void Project::Initialize()
{
    Object::Initialize();
    if (nullCalendar.Get() == nullptr) {
        Calendar* calendar = CreateCalendar(*this);
        NotifyChange();
        nullCalendar.Assign(calendar);
    }
    if (nullMaterial.Get() == nullptr) {
        CreateNullMaterial();
        ASSERT_MSG(nullMaterial.Get()->id.Get() == 0, "nullMaterial()->id() == 0");
    }
    if (defaultCalendar.Get() == nullptr) {
        // Set runs SetDefaultCalendar, which announces the change itself; the Assign calls in this
        // method bypass the accessors and therefore need their own NotifyChange.
        defaultCalendar.Set(nullCalendar.Get());
    }
    if (rootLocation.Get() == nullptr) {
        auto* location = new Location(*this);
        location->NotifyCreated();
        NotifyChange();
        rootLocation.Assign(location);
    }
    if (rootTask.Get() == nullptr) {
        auto* task = new Task(*this);
        task->NotifyCreated();
        NotifyChange();
        rootTask.Assign(task);
    }
}

// The pointers are asserted before the ids are read through them. All four special children must
// have id 0, a number that MakeId never gives to a visible object.
void Project::CheckObject() const
{
    Object::CheckObject();
    ASSERT_MSG(rootTask.Get() != nullptr, "rootTask()");
    ASSERT_MSG(rootLocation.Get() != nullptr, "rootLocation()");
    ASSERT_MSG(nullCalendar.Get() != nullptr, "nullCalendar()");
    ASSERT_MSG(nullMaterial.Get() != nullptr, "nullMaterial()");
    ASSERT_MSG(defaultCalendar.Get() != nullptr, "defaultCalendar()");
    ASSERT_MSG(rootTask.Get()->id.Get() == 0, "rootTask()->id() == 0");
    ASSERT_MSG(rootLocation.Get()->id.Get() == 0, "rootLocation()->id() == 0");
    ASSERT_MSG(nullCalendar.Get()->id.Get() == 0, "nullCalendar()->id() == 0");
    ASSERT_MSG(nullMaterial.Get()->id.Get() == 0, "nullMaterial()->id() == 0");
    ASSERT_MSG(startTime.Get().IsValid(), "startTime().IsValid()");
    // Get answers the effective finish through GetFinishTime, so with the automatic finish on, the
    // root task's date is checked and not the stored one.
    const date::Date finish = finishTime.Get();
    ASSERT_MSG(finish.IsValid(), "finishTime().IsValid()");
    ASSERT_MSG(finish >= startTime.Get(), "finishTime() >= startTime()");
    // Derives the status from the tasks again, independently of the counts that ApplyStatusUpdate
    // relies on, so a missed update shows up here. While a batch holds a status update back, the
    // two may differ.
    ASSERT_MSG(status.Get() == GetStatusFromTasks(utils::MakeNonConst<TaskSet>(GetTasks())),
               "status() == GetStatusFromTasks(utils::MakeNonConst<TaskSet>(GetTasks()))");
}

void Project::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    switch (memento.GetOperation()) {
    case serialization::Memento::RESTORE:
        // Field names of older project files.
        nullMaterial.Restore(memento, "nullMaterialType");
        autoLevelResources.Restore(memento, "resourceLeveling");
        autoFinishTime.Restore(memento, "automaticFinishTime");
        stationResolution.Restore(memento, "stationPrecision");
        timeResolution.Restore(memento, "timePrecision");
        dependencyCalendar.Restore(memento, "defaultDependencyCalendar");
        // Tested only after the older field name has been tried; otherwise a file using that name
        // would get a second null material.
        if (nullMaterial.Get() == nullptr) {
            CreateNullMaterial();
        }
        break;
    case serialization::Memento::VALIDATE: {
        const int version = memento.GetVersion();
        // The version steps accumulate: version 1 takes both branches, version 2 only the next
        // one, version 3 neither. Without the automatic finish, the stored finish time stays the
        // effective one. Assign is used because Set would request a recalculation for each
        // setting, whereas one run at the end serves them all.
        if (version <= 1) {
            NotifyChange();
            autoFinishTime.Assign(false);
        }
        if (version <= 2) {
            NotifyChange();
            dependencyCalendar.Assign(DependencyCalendar::NullCalendar);
        }
        // Zero is accepted for the resolution but not for the haul limit, matching
        // SetMaximumHaulDistance, where zero means no limit.
        RepairNumber(*this, maximumHaulDistance, std::nullopt, NumberRange::Positive);
        RepairNumber(*this, stationResolution, kDefaultStationResolution, NumberRange::NonNegative);
        if (Calendar* calendar = defaultCalendar.Get()) {
            calendar->hoursPerWorkDay.Restore(memento, "hoursPerWorkDay");
            calendar->hoursPerWorkWeek.Restore(memento, "hoursPerWorkWeek");
            calendar->hoursPerWorkMonth.Restore(memento, "hoursPerWorkMonth");
            calendar->hoursPerWorkYear.Restore(memento, "hoursPerWorkYear");
            // The calendar was validated before its project: the lengths read here are checked here.
            calendar->RepairRestoredHours();
        }
        // Comes last so that the scheduler sees the converted and repaired settings.
        UpdateTimings(true);
        break;
    }
    case serialization::Memento::STORE:
    case serialization::Memento::RESET:
        break;
    }
}

// The four special children may not be destroyed while the project refers to them, whereas the
// default calendar and the baseline are optional choices that can be cleared.
void Project::RestoreSubjects()
{
    Object::RestoreSubjects();
    WhenDestroyedThrow(nullCalendar);
    WhenDestroyedThrow(nullMaterial);
    WhenDestroyedThrow(rootTask);
    WhenDestroyedThrow(rootLocation);
    // When the default is the null calendar, the throwing guard above already covers that object.
    if (defaultCalendar.Get() != nullCalendar.Get()) {
        WhenDestroyedNullify(defaultCalendar);
    }
    // The getter's answer: a first Baseline child that stands in for a null `baseline` is
    // guarded as well.
    WhenDestroyedNullify(baseline);
    ConnectCommitHook();
}

void Project::ConnectCommitHook()
{
    // Edits inside a transaction only mark the timings; the outermost commit recalculates
    // them once, and the results become part of that commit.
    GetManager().GetHistoryManager().GetPreCommitSignal().Connect(*this, [this] {
        // A nested commit, with a count of 2 or more, leaves the mark for the outer one. The call
        // must be forced: the transaction is still open here, so an unforced one would only set
        // the mark again.
        if (timingsDirty.Get() && GetManager().GetTransactionManager().GetTransactionCount() <= 1) {
            UpdateTimings(true);
        }
    });
}

int Project::MakeId(const Object& object)
{
    if (object.IsInvisible()) {
        return 0;
    }
    NotifyChange();
    // A class seen for the first time starts from a value-initialized 0, so its first object gets
    // 1 and the next 2. Nothing here lowers the counter, so a number is not handed out again after
    // its object is gone.
    return ++classSequences.GetMutable()[object.GetClassId()];
}

void Project::UpdateStatus()
{
    if (DeferStatusUpdate()) {
        return;
    }
    ApplyStatusUpdate();
}

// The root task's counts must already be current, so pending task statuses have to be settled
// before the project's. Without a root task the status is Unknown.
void Project::ApplyStatusUpdate()
{
    // The top-level tasks are the root task's children, which keep their counts per status.
    Task* root = rootTask.Get();
    const TaskStatus rolledUp = root != nullptr ? root->GetChildTasksStatus() : TaskStatus::Unknown;
    NotifyChange();
    status.Assign(rolledUp);
}

Object* Project::GetRoot(const serialization::ClassIdType& classId)
{
    if (classId == Location::GetStaticClassId()) {
        return rootLocation.Get();
    }
    if (classId == Task::GetStaticClassId()) {
        return rootTask.Get();
    }
    return this;
}

Location* Project::EnsureNonRoot(Location* location)
{
    if (location != nullptr && location->IsRoot()) {
        location = nullptr;
    }
    // Reusing an existing top-level location means that repeated calls with null do not pile up
    // new ones.
    if (location == nullptr) {
        const std::vector<Location*> topLevel = GetLocations(false);
        if (!topLevel.empty()) {
            location = topLevel.back();
        } else {
            location = new Location(*this);
            location->NotifyCreated();
        }
    }
    // Initialize makes the root location with the same constructor call, so the result is checked
    // before it is handed out.
    ASSERT_MSG(location != nullptr && !location->IsRoot(), "object && !object->IsRoot()");
    return location;
}

// ---- settings ----

void Project::SetStartTime(const date::Date& time)
{
    // An invalid date is ignored before anything is announced, so the project stays unchanged.
    if (!time.IsValid()) {
        return;
    }
    NotifyChange();
    startTime.Assign(time);
    // A fixed finish is pushed along: with a finish of 3 May, moving the start to 10 May sets both
    // to 10 May. In automatic mode the stored finish is not in use and is left alone.
    if (!autoFinishTime.Get() && finishTime.GetStored() < time) {
        NotifyChange();
        finishTime.Assign(time);
    }
    UpdateTimings(false);
}

date::Date Project::GetFinishTime() const
{
    if (!autoFinishTime.Get()) {
        return finishTime.GetStored();
    }
    const Task* root = rootTask.Get();
    if (root == nullptr) {
        return startTime.Get();
    }
    if (m_rollUpBatches > 0) {
        // The root's finish must include the roll-ups that a batch still holds back.
        const_cast<Project*>(this)->FlushTimingRollUps();
    }
    const date::Date finish = root->finishTime.Get();
    // An invalid finish or one before the start is replaced by the start, which keeps the order
    // that CheckObject asserts.
    if (finish.IsValid() && !(finish < startTime.Get())) {
        return finish;
    }
    return startTime.Get();
}

void Project::SetFinishTime(const date::Date& time)
{
    if (!time.IsValid()) {
        return;
    }
    NotifyChange();
    finishTime.Assign(time);
    // Mirrors SetStartTime by pulling the start back to an earlier finish. Assigning directly
    // avoids SetStartTime, which would request the timings a second time.
    if (time < startTime.Get()) {
        NotifyChange();
        startTime.Assign(time);
    }
    UpdateTimings(false);
}

bool Project::IsFinishTimeEditable() const
{
    return !autoFinishTime.Get();
}

void Project::SetDefaultCalendar(Calendar* calendar)
{
    NotifyChange();
    // Null selects the null calendar, so once Initialize has run this setter cannot leave the
    // project without a default.
    defaultCalendar.Assign(calendar != nullptr ? calendar : nullCalendar.Get());
}

void Project::SetAutoFinishTime(bool on)
{
    NotifyChange();
    if (on) {
        autoFinishTime.Assign(true);
        UpdateTimings(false);
        return;
    }
    // The order matters: GetFinishTime has to run while the flag is still true, since afterwards
    // it answers the stored date. If 1 January is stored and the root task ends on 20 March, 20
    // March is stored first and the flag cleared after that, so the visible finish does not jump.
    if (autoFinishTime.Get()) {
        // Freezes the finish that was shown.
        const date::Date shown = GetFinishTime();
        NotifyChange();
        finishTime.Assign(shown);
        NotifyChange();
        autoFinishTime.Assign(false);
    }
}

Baseline* Project::GetBaseline() const
{
    if (Baseline* chosen = baseline.GetStored()) {
        return chosen;
    }
    // The first of GetBaselines.
    for (Object* child : children.Get()) {
        if (child != nullptr && IsOfType<Baseline>(*child)) {
            return static_cast<Baseline*>(child);
        }
    }
    return nullptr;
}

void Project::SetResourceLeveling(bool on)
{
    NotifyChange();
    autoLevelResources.Assign(on);
    UpdateTimings(false);
}

bool Project::IsResourceLeveling() const
{
    return autoLevelResources.Get();
}

void Project::SetLevelWithinFloat(bool on)
{
    NotifyChange();
    levelWithinFloat.Assign(on);
    UpdateTimings(false);
}

bool Project::GetLevelWithinFloat() const
{
    // The stored choice survives while leveling is off: it reads as false then and takes effect
    // again once leveling is turned back on.
    return levelWithinFloat.GetStored() && autoLevelResources.Get();
}

void Project::SetMaximumHaulDistance(const std::optional<double>& distance)
{
    NotifyChange();
    // Zero and negative values mean no limit: 0 or -5 clears it, 350 is stored.
    if (distance && *distance <= 0.0) {
        maximumHaulDistance.Assign(std::nullopt);
    } else {
        maximumHaulDistance.Assign(distance);
    }
}

void Project::SetDependencyCalendar(DependencyCalendar calendar)
{
    NotifyChange();
    dependencyCalendar.Assign(calendar);
    UpdateTimings(false);
}

void Project::SetStatusStartTime(const date::Date& time)
{
    NotifyChange();
    statusStartTime.Assign(time);
    if (rootTask.Get() != nullptr) {
        // Every task changes: each parent, location and the project once, not per task.
        const RollUpBatch batch(*this);
        // The updates these calls mark run when `batch` goes out of scope, or later if an outer
        // batch is still open.
        for (Task* task : GetTasks(true)) {
            task->UpdateStatus();
        }
    }
}

void Project::SetStatusFinishTime(const date::Date& time)
{
    NotifyChange();
    statusFinishTime.Assign(time);
    if (rootTask.Get() != nullptr) {
        // Every task changes: each parent, location and the project once, not per task.
        const RollUpBatch batch(*this);
        for (Task* task : GetTasks(true)) {
            task->UpdateStatus();
        }
    }
}

Quantity Project::get_maximumHaulDistance_u() const
{
    if (const std::optional<double>& distance = maximumHaulDistance.Get()) {
        // The stored number carries no unit; it is labelled with the project's current length unit
        // at each read.
        return Quantity(*distance, nullptr, lengthUnit.Get());
    }
    return Quantity();
}

void Project::set_maximumHaulDistance_u(const Quantity& quantity)
{
    const Quantity converted = quantity.ConvertTo(lengthUnit.Get(), nullptr);
    // A quantity that cannot be expressed in the length unit removes the limit. Set passes through
    // SetMaximumHaulDistance, so a converted value of zero or less removes it as well.
    if (converted.IsValid()) {
        maximumHaulDistance.Set(converted.GetValue());
    } else {
        maximumHaulDistance.Set(std::nullopt);
    }
}

bool Project::is_editable_maximumHaulDistance_u() const
{
    return maximumHaulDistance.IsEditable();
}

Quantity Project::get_stationResolution_u() const
{
    return Quantity(stationResolution.Get(), nullptr, lengthUnit.Get());
}

void Project::set_stationResolution_u(const Quantity& quantity)
{
    const Quantity converted = quantity.ConvertTo(lengthUnit.Get(), nullptr);
    // Unlike the haul limit, the resolution has no unset state, so a failed conversion keeps the
    // previous value.
    if (converted.IsValid()) {
        stationResolution.Set(converted.GetValue());
    }
}

bool Project::is_editable_stationResolution_u() const
{
    return stationResolution.IsEditable();
}

}  // namespace mw::domain
