#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/uuid/uuid.hpp>

#include "date/Date.h"
#include "date/DateTypes.h"
#include "domain/core/Object.h"
#include "domain/core/Quantity.h"
// The classes that the reference settings point to must be complete wherever the property
// templates are instantiated, that is in every file that includes this one.
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskStatus.h"
#include "domain/tasks/TaskTypes.h"
#include "serialization/Property.h"
#include "serialization/Types.h"

namespace mw::domain {

class Dependency;
class HaulResource;
class Intersection;
class Message;
class Resource;
class ScheduleCache;
class UsageBreak;
struct PendingRollUps;

/// The root of one project's object tree: the project-wide settings, the four special
/// children (root task, root location, null calendar, null material), the per-class
/// running numbers and the trigger of the scheduler.
class Project : public Object {
public:
    /// Makes the automatic name of an object whose `autoname` is on.
    using NameGenerator = std::function<std::string(const Object&)>;
    /// Per class id, the last running number handed out.
    using ClassSequenceMap = std::unordered_map<serialization::ClassIdType, int, serialization::ObjectIdHash>;
    using ObjectPointerSet = std::unordered_set<Object*>;
    using ConstObjectPointerSet = std::unordered_set<const Object*>;

    MW_PERSISTENT_CLASS(Project, Object, "mw::domain::Project", "0e0c364a-0d3c-52b8-abaf-eeb482318529", 3)
    const Project* AsProject() const override { return this; }

    /// The factory constructor (used when a file is opened).
    Project(serialization::StateManager& manager, const serialization::ObjectIdType& id);
    /// A new project with a random object id; announce it with NotifyCreated.
    explicit Project(serialization::StateManager& manager);
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;
    ~Project() override;

    void CheckObject() const override;
    void Initialize() override;
    void ManageState(serialization::Memento& memento) override;
    /// After its own reconciliation, the project repairs the restored tree as a whole: its
    /// root task and root location, and every object without a proper chain of parents.
    void ReconcileRestored(ReconcilePass pass, bool wholeDocument) override;
    /// A file's hard links that close loops are made soft (see SoftenHardLinkCycles).
    void FinishRestore(bool wholeDocument) override;
    /// Always fails with IS_NULL: a project cannot be copied.
    Object* Clone() const override;
    /// The project contains every object.
    bool IsPresent(const Object& object) const override;
    bool IsCopyable() const override;
    /// Each change of the children list forgets the resources a roll-up batch remembers.
    void AddChild(Object* child) override;
    void RemoveChild(ObjectList::iterator position) override;
    void MoveChild(Object& child, Object* position) override;

    // ---- members beside the properties ----

    const NameGenerator& GetNameGenerator() const noexcept { return m_nameGenerator; }
    void SetNameGenerator(NameGenerator generator) { m_nameGenerator = std::move(generator); }
    /// Drawn at random by every constructor; never stored.
    const boost::uuids::uuid& GetInstanceUuid() const noexcept { return m_instanceUuid; }
    /// True only while UpdateTimings runs the scheduler.
    bool IsCalculating() const noexcept { return m_calculating; }
    /// What the scheduler's last run saw; the next run recalculates what changed since.
    ScheduleCache& GetScheduleCache();

    /// Recomputes `status` from the top-level tasks (always notifies); inside a roll-up
    /// batch only marks it.
    void UpdateStatus();
    /// The recomputation itself, without the batch check.
    void ApplyStatusUpdate();

    // ---- roll-up batches (RollUpBatch.cpp) ----

    /// True while a RollUpBatch is open.
    bool IsBatchingRollUps() const noexcept { return m_rollUpBatches > 0; }
    /// Inside a batch these mark the object for one recomputation later and answer true;
    /// outside they answer false and the caller recomputes at once.
    bool DeferCalendarRollUp(Task& task);
    bool DeferTimingRollUp(Task& task);
    bool DeferLocationRollUp(Task& task);
    bool DeferActualTimingRollUp(Task& task);
    bool DeferFloatRollUp(Task& task);
    bool DeferStatusUpdate(Task& task);
    bool DeferStatusUpdate(Location& location);
    bool DeferStatusUpdate();
    /// Runs the marked calendar and timing roll-ups only (deepest sum task first); the reads
    /// of rolled-up dates call this, so they see what the immediate cascade would have left.
    void FlushTimingRollUps();
    /// Runs every marked roll-up and status update until nothing is marked.
    void FlushRollUps();
    /// The next running number of the object's class, 0 for an invisible object.
    int MakeId(const Object& object);
    /// The parent under which new objects of the class go: root location, root task or the
    /// project itself.
    Object* GetRoot(const serialization::ClassIdType& classId);
    /// A null or root location becomes the last top-level location, or a new one when there
    /// is none.
    Location* EnsureNonRoot(Location* location);

    // ---- queries ----

    std::vector<Task*> GetTasks(bool recursive = false) const;
    std::vector<Location*> GetLocations(bool recursive = false) const;
    std::vector<Material*> GetMaterials() const;
    /// Within a roll-up batch the list is found once and kept until the project's children
    /// change: a batch gives many tasks their materials, each of which looks at every resource.
    std::vector<Resource*> GetResources() const;
    std::vector<Baseline*> GetBaselines() const;
    std::vector<Calendar*> GetCalendars() const;
    std::vector<HaulResource*> GetHaulResources() const;
    std::vector<Intersection*> GetIntersections() const;
    /// Each usage break once; the order carries no meaning.
    std::vector<UsageBreak*> GetUsageBreaks() const;
    /// Every dependency once, listed under its successor. (GetDependencies() is the restore order's.)
    std::vector<Dependency*> GetTaskDependencies(bool onlyHard = false) const;
    std::vector<const Dependency*> GetConstTaskDependencies(bool onlyHard = false) const;
    std::unordered_set<std::string> GetRoadClasses() const;
    /// Live objects of exactly that class that one of the given objects presents.
    std::vector<Object*> GetPresentObjects(const ObjectPointerSet& objects,
                                           const serialization::ClassIdType& classId) const;
    std::vector<const Object*> GetPresentConstObjects(const ConstObjectPointerSet& objects,
                                                      const serialization::ClassIdType& classId) const;
    /// The status period in ascending order; the finish defaults to the start.
    std::pair<date::Date, date::Date> GetStatusTimeSpan() const;

    // ---- operations that change the project ----

    /// Runs the scheduler now (force, or no open transaction) or marks `timingsDirty`.
    void UpdateTimings(bool force);
    /// Turns the automatic finish off and sets both times; a span that ends before the
    /// next day fails with BEGIN_TIME_GREATER_THAN_END_TIME.
    void SetTimeSpan(const date::Date& start, const date::Date& finish);
    Baseline* GetOrCreateBaseline();
    /// Calls every task's DeleteHauls with first + 2 * second + 4.
    void DeleteHauls(bool first, bool second);
    /// The project analysis.
    void CollectMessages(std::vector<Message>& messages) const;

    // ---- custom accessors of the settings (run inside the properties' Set) ----

    void SetStartTime(const date::Date& time);
    /// The effective finish: with `autoFinishTime` the root task's finish, never before the start.
    date::Date GetFinishTime() const;
    void SetFinishTime(const date::Date& time);
    bool IsFinishTimeEditable() const;
    void SetDefaultCalendar(Calendar* calendar);
    void SetAutoFinishTime(bool on);
    /// The chosen baseline, else the first Baseline child, else null.
    Baseline* GetBaseline() const;
    void SetResourceLeveling(bool on);
    bool IsResourceLeveling() const;
    void SetLevelWithinFloat(bool on);
    bool GetLevelWithinFloat() const;
    void SetMaximumHaulDistance(const std::optional<double>& distance);
    void SetDependencyCalendar(DependencyCalendar calendar);
    void SetStatusStartTime(const date::Date& time);
    void SetStatusFinishTime(const date::Date& time);

    Quantity get_maximumHaulDistance_u() const;
    void set_maximumHaulDistance_u(const Quantity& quantity);
    bool is_editable_maximumHaulDistance_u() const;
    Quantity get_stationResolution_u() const;
    void set_stationResolution_u(const Quantity& quantity);
    bool is_editable_stationResolution_u() const;

protected:
    void RestoreSubjects() override;

private:
    void RepairRestoredTree();
    void ConnectCommitHook();
    void CreateNullMaterial();
    /// Drops the resources a roll-up batch remembers.
    void ForgetBatchResources() noexcept;

    friend class RollUpBatch;

    bool m_calculating = false;
    int m_rollUpBatches = 0;
    std::unique_ptr<PendingRollUps> m_pendingRollUps;
    std::unique_ptr<ScheduleCache> m_scheduleCache;
    NameGenerator m_nameGenerator;
    boost::uuids::uuid m_instanceUuid;

    template <class F, F Function>
    using CustomGet = serialization::CustomGet<F, Function>;
    template <class F, F Function>
    using CustomSet = serialization::CustomSet<F, Function>;
    template <class F, F Function>
    using CustomEditable = serialization::CustomEditable<F, Function>;
    using DefaultGet = serialization::DefaultGet;
    using DefaultSet = serialization::DefaultSet;
    using DefaultEditable = serialization::DefaultEditable;

public:
    // ---- the settings, in their registration order ----

    ReadValueProperty<Task*, "rootTask"> rootTask{this};
    ReadValueProperty<Location*, "rootLocation"> rootLocation{this};
    ValueProperty<date::Date, "startTime", DefaultGet,
                                       CustomSet<void (Project::*)(const date::Date&), &Project::SetStartTime>>
        startTime{this, date::Date(2000, 1, 1, 0, 0, 0)};
    ValueProperty<date::Date, "finishTime",
                                       CustomGet<date::Date (Project::*)() const, &Project::GetFinishTime>,
                                       CustomSet<void (Project::*)(const date::Date&), &Project::SetFinishTime>,
                                       CustomEditable<bool (Project::*)() const, &Project::IsFinishTimeEditable>>
        finishTime{this};
    ReadValueProperty<Calendar*, "nullCalendar"> nullCalendar{this};
    ReadValueProperty<Material*, "nullMaterial"> nullMaterial{this};
    ValueProperty<date::WeekDay, "firstDayOfWeek"> firstDayOfWeek{this, date::SUN};
    ValueProperty<int, "minimalDaysInFirstWeek"> minimalDaysInFirstWeek{this, 0};
    ValueProperty<std::string, "lengthUnit"> lengthUnit{this};
    ValueProperty<std::string, "currencySymbol"> currencySymbol{this};
    ValueProperty<std::string, "coordinateSystem"> coordinateSystem{this};
    ValueProperty<Calendar*, "defaultCalendar", DefaultGet,
                                       CustomSet<void (Project::*)(Calendar*), &Project::SetDefaultCalendar>>
        defaultCalendar{this};
    ReadValueProperty<ClassSequenceMap, "classSequences"> classSequences{this};
    ValueProperty<bool, "generateWBS"> generateWBS{this, true};
    ValueProperty<std::string, "WBSformat"> WBSformat{this};
    ValueProperty<bool, "useSchedule"> useSchedule{this, false};
    ValueProperty<
        std::optional<double>, "maximumHaulDistance", DefaultGet,
        CustomSet<void (Project::*)(const std::optional<double>&), &Project::SetMaximumHaulDistance>>
        maximumHaulDistance{this};
    /// The station resolution of a new project, which a damaged one falls back to.
    static constexpr double kDefaultStationResolution = 20.0;
    ValueProperty<double, "stationResolution"> stationResolution{this, kDefaultStationResolution};
    ValueProperty<date::Interval, "timeResolution"> timeResolution{this, date::Interval::Second};
    ValueProperty<bool, "autoFinishTime", DefaultGet,
                                       CustomSet<void (Project::*)(bool), &Project::SetAutoFinishTime>>
        autoFinishTime{this, true};
    ValueProperty<Baseline*, "baseline", CustomGet<Baseline* (Project::*)() const, &Project::GetBaseline>>
        baseline{this};
    ValueProperty<bool, "autoLevelResources", DefaultGet,
                                       CustomSet<void (Project::*)(bool), &Project::SetResourceLeveling>>
        autoLevelResources{this, true};
    ValueProperty<bool, "levelWithinFloat",
                                       CustomGet<bool (Project::*)() const, &Project::GetLevelWithinFloat>,
                                       CustomSet<void (Project::*)(bool), &Project::SetLevelWithinFloat>,
                                       CustomEditable<bool (Project::*)() const, &Project::IsResourceLeveling>>
        levelWithinFloat{this, false};
    ProxyProperty<
        Quantity, "maximumHaulDistance_u", CustomGet<Quantity (Project::*)() const, &Project::get_maximumHaulDistance_u>,
        CustomSet<void (Project::*)(const Quantity&), &Project::set_maximumHaulDistance_u>,
        CustomEditable<bool (Project::*)() const, &Project::is_editable_maximumHaulDistance_u>>
        maximumHaulDistance_u{this};
    ProxyProperty<
        Quantity, "stationResolution_u", CustomGet<Quantity (Project::*)() const, &Project::get_stationResolution_u>,
        CustomSet<void (Project::*)(const Quantity&), &Project::set_stationResolution_u>,
        CustomEditable<bool (Project::*)() const, &Project::is_editable_stationResolution_u>>
        stationResolution_u{this};
    ValueProperty<bool, "timingsDirty"> timingsDirty{this, false};
    ValueProperty<date::Date, "statusStartTime", DefaultGet,
                                       CustomSet<void (Project::*)(const date::Date&), &Project::SetStatusStartTime>>
        statusStartTime{this};
    ValueProperty<date::Date, "statusFinishTime", DefaultGet,
                                       CustomSet<void (Project::*)(const date::Date&), &Project::SetStatusFinishTime>>
        statusFinishTime{this};
    ReadValueProperty<TaskStatus, "status"> status{this, TaskStatus::Unknown};
    ValueProperty<DependencyCalendar, "dependencyCalendar", DefaultGet,
                                       CustomSet<void (Project::*)(DependencyCalendar), &Project::SetDependencyCalendar>>
        dependencyCalendar{this, DependencyCalendar::Successor};
};

/// Defers the cascades of summary-task timing and float roll-ups and of the task, location
/// and project status updates while many tasks change at once (the scheduler writing every
/// task's dates): each marked object is recomputed once when the outermost batch closes
/// instead of once per child change. The end values and the set of changed objects are
/// those of the immediate cascade. No object may be destroyed while a batch is open.
class RollUpBatch {
public:
    explicit RollUpBatch(Project& project);
    RollUpBatch(const RollUpBatch&) = delete;
    RollUpBatch& operator=(const RollUpBatch&) = delete;
    /// The outermost batch runs what is marked; an error then is logged, not thrown.
    ~RollUpBatch();
    /// Runs what is marked now; the batch stays open.
    void Flush();

private:
    Project& m_project;
};

/// The project above `object` while it holds a roll-up batch; null otherwise (also outside
/// a project tree).
Project* FindBatchingProject(const Object& object);

/// Appends the child tasks of `task` in order, each followed by its subtree when recursive.
void CollectChildTasks(const Task& task, std::vector<Task*>& out, bool recursive);
/// The same for child locations.
void CollectChildLocations(const Location& location, std::vector<Location*>& out, bool recursive);
/// The object's children that are locations, in child order.
std::vector<Location*> GetChildLocations(const Object& object);

/// Makes a calendar under the project and announces it.
Calendar* CreateCalendar(Project& project);

/// The calendars, locations, materials, resources, intersections and usage breaks in use
/// (objects of other classes are not collected; IsUsedObject counts them as used).
std::unordered_set<const Object*> MakeUsedObjectSet(const Project& project);
bool IsUsedObject(const Object* object, const std::unordered_set<const Object*>& usedObjects);
/// The project analysis as a new vector.
std::vector<Message> MakeMessages(const Project& project);

}  // namespace mw::domain
