#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "domain/core/Object.h"
#include "domain/core/Quantity.h"
// The classes that properties refer to are complete here: the property templates store,
// restore and cast their pointers.
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HasResourceUnits.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/QuantityIntervalMap.h"
#include "domain/tasks/TaskStatus.h"
#include "domain/tasks/TaskTypes.h"
#include "serialization/Property.h"

namespace mw::domain {

class HaulPartRouter;
class Project;

/// The unit of work of a project: a node of the task tree with timing, calendar, material,
/// location, quantity intervals along the road line, resources, hauls and dependencies.
/// A task with at least one child task is a sum task; its calendar, timing, location,
/// floats and status are rolled up from its children.
class Task : public Object, public HasResourceUnits {
    template <auto F>
    using Getter = serialization::CustomGet<decltype(F), F>;
    template <auto F>
    using Setter = serialization::CustomSet<decltype(F), F>;
    template <auto F>
    using Editable = serialization::CustomEditable<decltype(F), F>;
    using DefaultGet = serialization::DefaultGet;
    using DefaultSet = serialization::DefaultSet;
    using DefaultEditable = serialization::DefaultEditable;

public:
    using Order = TaskOrder;
    using ConstraintType = TaskConstraintType;
    using Actual = TaskActual;
    using ActualList = TaskActualList;
    using DependencyList = std::vector<Dependency*>;
    using HaulList = std::vector<Haul*>;
    using MaterialList = std::vector<Material*>;
    using TaskExceptionSet = std::unordered_set<const Task*>;

    /// The class factory's constructor: no parent, initial values only.
    Task(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// Under the project's root task, or under the project itself while it has none.
    explicit Task(Project& project);
    explicit Task(Task& parent);
    /// A null material means the project's null material; a null or root location means the
    /// first location below the root location (the root location when there is none).
    Task(Task& parent, const Material* material, Location* location, const QuantityIntervalMap& intervals);
    Task(Task& parent, const Material* material, Location* location);
    /// One interval [0, 1) holding `amount`.
    Task(Task& parent, const Material* material, Location* location, double amount);
    /// One interval [from, to) holding `amount` in all.
    Task(Task& parent, const Material* material, Location* location, double from, double to, double amount);
    /// A sibling of `source` with its planning values; dependencies, hauls and actuals are not
    /// copied. A non-const task argument picks Task(Task&) instead: pass a const reference.
    Task(const Task& source);
    ~Task() override;

    MW_OBJECT_CLASS(Task, Object, "mw::domain::Task", "5b3a000f-0674-57e0-8456-d15af1877117", 1)

    void CheckObject() const override;
    bool IsReadConcurrently() const override { return true; }
    void ManageState(serialization::Memento& memento) override;

    bool IsPresent(const Object& object) const override;
    bool IsInvisible() const override;
    bool ManageChildIndexes() const override;

    /// The next number of the task's material, 0 for the root task.
    void UpdateMaterialBasedId();
    void UpdateProjectTimings();
    /// Clears the timing and rolls it up; the timing step of the destructor.
    void InvalidateTiming();

    // ---- relations (TaskRelations.cpp) ----
    bool IsSumTask() const;
    bool IsNotSumTask() const;
    /// The child tasks in child order, or with `recursive` every descendant task in pre-order.
    TaskList GetTasks(bool recursive = false) const;
    bool HasValidTiming() const;

    void AddPredecessor(Dependency* dependency);
    void AddSuccessor(Dependency* dependency);
    void RemovePredecessor(Dependency* dependency);
    void RemoveSuccessor(Dependency* dependency);
    void AddPredecessor(Dependency& dependency) { AddPredecessor(&dependency); }
    void AddSuccessor(Dependency& dependency) { AddSuccessor(&dependency); }
    void RemovePredecessor(Dependency& dependency) { RemovePredecessor(&dependency); }
    void RemoveSuccessor(Dependency& dependency) { RemoveSuccessor(&dependency); }
    void DeleteDependencies(bool predecessors, bool successors);
    bool HasPredecessor(const Task& other, DependencyHardness kind, bool recursive) const;
    bool HasSuccessor(const Task& other, DependencyHardness kind, bool recursive) const;
    /// The common station range (begin, end) of two tasks on the same non-root location.
    std::optional<std::pair<double, double>> GetStationOverlap(const Task& other) const;

    /// The PreferInternal sub-trees of `scope` innermost first, then `scope` itself.
    static TaskList GetHaulCalculationScopes(Task& scope);
    bool IsHaulAllowed(const Task* other) const;
    void SetHaulAllowed(const Task* other, bool allowed);

    // ---- quantities, splitting, chunks (TaskQuantity.cpp, TaskSplit.cpp, Chunk.cpp) ----
    /// [begin, end); BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION unless begin < end.
    static QuantityInterval MakeInterval(double begin, double end);
    /// ([from, to), amount / (to - from)); the station check comes before NEGATIVE.
    static QuantityIntervalMap::value_type MakeMapValue(double from, double to, double amount);
    /// NEGATIVE at the first element whose density is below 0.
    void CheckIntervals(const QuantityIntervalMap& intervals) const;
    /// No quantity, or one that is 0 within the tolerance.
    bool HasNoQuantity() const;
    /// The effective material has material dependencies.
    bool HasMaterialDependencies() const;
    /// Adds `amount` spread over [from, to); without `force` an overlap fails with
    /// QUANTITIES_INTERSECT, with it the densities add up.
    void Add(double from, double to, double amount, bool force);
    /// Erases [oldFrom, oldTo) and gives [newFrom, newTo) exactly `amount`.
    void Replace(double oldFrom, double oldTo, double newFrom, double newTo, double amount, bool force);
    /// Erases [from, to), cutting the elements that reach into it.
    void Remove(double from, double to);
    /// Appends a haul whose destination is this task (called by the haul constructors).
    void AddIncomingHaul(Haul* haul);
    /// Cuts the task at the station: the task keeps the part below, the returned new sibling
    /// takes the part above with its share of hauls, actuals, duration and dependencies. Null
    /// when nothing was split.
    Task* SplitByStation(double station);
    /// The same, measuring the split hauls with `router`, which a series of splits shares.
    Task* SplitByStation(double station, HaulPartRouter& router);
    /// Moves `fraction` of every element's amount, of each haul into and out of the task and of
    /// each actual to a new sibling over the same stations.
    Task* SplitByPercentage(double fraction);

private:
    /// The steps after every change of the distribution: automatic duration, then the
    /// timings when the material has dependencies.
    void OnIntervalsChanged();
    /// Move or stretch of the distribution onto [newStart, newEnd) through `intervals`.
    void TransformIntervals(double newStart, double newEnd);

public:

    // ---- timing, summary, status, resources, floats (TaskTiming.cpp, SummaryTask.cpp, ...) ----
    // Summary tasks (SummaryTask.cpp). The roll-ups fail the internal check "IsSumTask()"
    // on a task without child tasks.
    void OnBecameSumTask();
    void UpdateCalendarFromChildren();
    void UpdateTimingFromChildren();
    void UpdateLocationFromChildren();
    void UpdateActualTimingFromChildren();
    void UpdateFloatFromChildren();
    /// The calendar, timing, location, actual timing and float roll-ups themselves; the
    /// Update calls above only mark the task while the project holds a roll-up batch.
    void ApplyCalendarRollUp();
    void ApplyTimingRollUp();
    void ApplyLocationRollUp();
    void ApplyActualTimingRollUp();
    void ApplyFloatRollUp();
    /// The five roll-ups in order, then the status update.
    void UpdateFromChildren();
    void AddChild(Object* child) override;
    void RemoveChild(ObjectList::iterator position) override;
    /// Re-parents through SetTaskParent; a parent that is no task means the root task.
    void SetParent(Object* parent) override;
    /// Bit 0: manual hauls, bit 1: calculated hauls, bit 2: the same in every child task.
    void DeleteHauls(int flags);
    void AppendDescendantTasks(TaskList& tasks) const;

    // Timing (TaskTiming.cpp).
    void SetSumTaskStartTime(const date::Date& start);
    /// Re-fits the dates to the (changed) calendar.
    void OnCalendarChanged();
    /// The scheduler's moves; both keep the duration.
    void MoveStartTime(const date::Date& start);
    void MoveFinishTime(const date::Date& finish);
    void InitializeStartTime();
    void InitializeFinishTime();
    bool HasConstraint() const;
    /// The scheduler's write path of the read-only float starts, snapped to work time.
    void SetEarlyStart(const date::Date& start);
    void SetLateStart(const date::Date& start);
    void SetEarliestFreeStart(const date::Date& start);
    void SetLatestFreeStart(const date::Date& start);
    void UpdateAutomaticDuration();
    /// AddWorkTime(start, duration, FINISH) when both are valid, else `start`.
    date::Date MakeFinishTime(const date::Date& start) const;
    date::Date GetStockPileStartTime() const;
    date::Date GetStockPileFinishTime() const;

    // Actuals and limits (TaskTiming.cpp).
    void AddActual(double firstStation, double secondStation, double amount, const date::Date& start,
                   const date::Date& finish);
    void UpdateActualTimingFromActuals();
    void ConvertIntervalsToActuals();
    /// The material's unit followed by "/h".
    std::string GetProductionPerHourUnit() const;
    double GetIntervalsLength() const;

    // Status (TaskStatus.cpp).
    /// Recomputes `status` and passes the update on; a sum task's update is only marked
    /// while the project holds a roll-up batch.
    void UpdateStatus();
    /// The status update itself, without the batch check.
    void ApplyStatusUpdate();
    /// The status of the child tasks (Unknown without any), from counts kept per change.
    TaskStatus GetChildTasksStatus();

    // Resources (TaskResources.cpp).
    double GetResourceUnits(const Resource* resource) const override;
    ResourceUnitsMap GetResourceUnitsMap(bool recursive) const override;
    void SetResourceUnits(const Resource* resource, double units) override;
    bool HasResource(const Resource* resource, bool recursive) const override;
    domain::HaulResourceSet GetHaulResources(bool recursive) const override;
    void AddHaulResource(const HaulResource* haulResource) override;
    void RemoveHaulResource(const HaulResource* haulResource) override;
    bool HasHaulResource(const HaulResource* haulResource, bool recursive) const override;
    std::unordered_map<const Material*, double> GetResourceProductionRates() const;
    double GetResourceProductionRate(const Material* material) const;
    /// ceil(quantity / rate) seconds; invalid without quantity, material or rate, or when the
    /// calendar cannot place the finish.
    date::TimeDuration MakeDurationFromResources() const;


    // ---- custom accessors of the properties ----
    // Each is defined beside the behaviour it belongs to; the file is named where it is not
    // the timing or quantity code.

    // tree and calendar
    void SetCalendar(const Calendar* calendar);
    Task* GetTaskParent() const;  // TaskProperties.cpp
    void SetTaskParent(Task* parent);
    void SetLocation(Location* location);

    // timing
    void SetStartTime(const date::Date& start);
    void SetDuration(const date::TimeDuration& duration);
    void SetFinishTime(const date::Date& finish);
    void SetLocalStockPileBefore(const date::TimeDuration& duration);
    void SetLocalStockPileAfter(const date::TimeDuration& duration);
    void SetActualStartTime(const date::Date& start);
    void SetActualFinishTime(const date::Date& finish);
    bool IsActualTimingEditable() const;
    date::TimeDuration GetActualDuration() const;
    void SetConstraintType(ConstraintType type);
    void SetConstraintDate(const date::Date& date);
    void SetPriority(int priority);  // TaskProperties.cpp
    bool IsDoNotLevel() const;
    void SetDoNotLevel(bool doNotLevel);

    // floats and baseline
    date::TimeDuration GetFreeFloat() const;
    date::TimeDuration GetTotalFloat() const;
    bool IsCritical() const;
    date::Date GetLateFinish() const;
    date::Date GetEarlyFinish() const;
    date::Date GetEarliestFreeFinish() const;
    date::Date GetLatestFreeFinish() const;
    date::Date GetBaselineStart() const;
    date::Date GetBaselineFinish() const;
    void SetBaselineStart(const date::Date& start);
    void SetBaselineFinish(const date::Date& finish);
    date::TimeDuration GetBaselineDuration() const;
    date::TimeDuration GetStartVariance() const;
    date::TimeDuration GetFinishVariance() const;
    date::TimeDuration GetDurationVariance() const;

    // order, WBS, haul rules (Wbs.cpp, TaskRelations.cpp)
    Order GetOrder() const;
    void SetOrder(Order order);
    bool IsOrderEditable() const;
    std::string GetWBS() const;
    bool IsWBSEditable() const;
    int GetOutlineLevel() const;
    TaskHaulConstraint GetHaulConstraint() const;
    bool IsHaulConstraintEditable() const;
    bool IsMustHaul() const;
    void SetMustHaul(bool mustHaul);
    bool IsMustHaulEditable() const;
    MaterialList GetPredecessorMaterials() const;
    MaterialList GetSuccessorMaterials() const;

    // material, completion, resources, production
    /// The stored material, or the project's null material for a sum task (TaskProperties.cpp).
    const Material* GetMaterial() const;
    void SetMaterial(const Material* material);
    double GetCompletion() const;
    void SetCompletion(double completion);
    bool IsCompletionEditable() const;
    void SetResourceUnitsImpl(const ResourceUnitsMap& units);
    bool IsAutomaticDuration() const;  // TaskProperties.cpp
    void SetAutomaticDuration(bool automatic);  // TaskProperties.cpp
    bool IsAutomaticDurationEditable() const;
    std::optional<double> GetProductionPerSecond() const;
    void SetProductionPerSecond(const std::optional<double>& rate);
    bool IsProductionRateEditable() const;
    std::optional<double> GetProductionPerHour() const;
    void SetProductionPerHour(const std::optional<double>& rate);

    // quantities and stations
    /// A copy of the stored map, empty for a sum task (TaskProperties.cpp).
    QuantityIntervalMap GetIntervals() const;
    void SetIntervals(const QuantityIntervalMap& intervals);
    HaulList GetOutgoingHauls() const;
    std::optional<double> GetQuantity() const;
    void SetQuantity(std::optional<double> quantity);
    std::optional<double> GetStartStation() const;
    void SetStartStation(std::optional<double> station);
    std::optional<double> GetEndStation() const;
    void SetEndStation(std::optional<double> station);
    std::optional<double> GetCenterOfMass() const;
    void SetCenterOfMass(std::optional<double> station);
    std::optional<double> GetHauledQuantity() const;
    std::optional<double> GetUnhauledQuantity() const;
    ActualList GetActuals() const;
    void SetActuals(const ActualList& actuals);
    std::optional<double> GetActualQuantity() const;
    std::optional<double> GetRemainingQuantity() const;
    std::optional<double> GetActualStartStation() const;
    std::optional<double> GetActualEndStation() const;
    void SetMaximumHaulDistance(const std::optional<double>& distance);
    void SetOffset(double offset);

    // unit proxies (TaskProperties.cpp)
    Quantity get_quantity_u() const;
    void set_quantity_u(const Quantity& quantity);
    bool is_editable_quantity_u() const;
    Quantity get_startStation_u() const;
    void set_startStation_u(const Quantity& quantity);
    bool is_editable_startStation_u() const;
    Quantity get_endStation_u() const;
    void set_endStation_u(const Quantity& quantity);
    bool is_editable_endStation_u() const;
    Quantity get_centerOfMass_u() const;
    void set_centerOfMass_u(const Quantity& quantity);
    bool is_editable_centerOfMass_u() const;
    Quantity get_hauledQuantity_u() const;
    Quantity get_unhauledQuantity_u() const;
    Quantity get_actualQuantity_u() const;
    Quantity get_remainingQuantity_u() const;
    Quantity get_maximumHaulDistance_u() const;
    void set_maximumHaulDistance_u(const Quantity& quantity);
    bool is_editable_maximumHaulDistance_u() const;
    Quantity get_offset_u() const;
    void set_offset_u(const Quantity& quantity);
    bool is_editable_offset_u() const;
    Quantity get_productionPerHour_u() const;
    void set_productionPerHour_u(const Quantity& quantity);
    bool is_editable_productionPerHour_u() const;

protected:
    void RestoreSubjects() override;

private:
    /// The public constructor: appended under `parent`, calendar, material and location
    /// from the project, then numbered, registered with its location and timed.
    explicit Task(Object& parent);

    /// Ends what this task follows of a link that left one of its link lists.
    void StopFollowingLink(const Dependency* dependency);
    /// Makes the restored link and haul lists again from their stored ids, without entries
    /// that are gone or do not name this task.
    void RepairRestoredRegistrations(const serialization::Memento& memento);
    /// Validate pass of a restored task: repairs what older or damaged files lack.
    void ValidateState(serialization::Memento& memento);
    /// Replaces or drops the numbers of a file that are not finite or out of range.
    void RepairRestoredNumbers(const serialization::Memento& memento);
    /// Stores the status and tells the location, which keeps a count per status.
    void AssignStatus(TaskStatus result);
    /// A child task's status changed; adjusts the counts behind GetChildTasksStatus.
    void OnChildStatusChanged(TaskStatus from, TaskStatus to);

    /// Set while the taskParent setter re-parents the task.
    bool m_settingTaskParent = false;
    /// The statuses of the child tasks, kept per status change of a child; any change of the
    /// children list drops them, and they are valid while m_childStatusGeneration is the
    /// restore generation.
    StatusTally m_childStatusTally;
    std::uint64_t m_childStatusGeneration = 0;
    /// The restore generation at which the children held no haul, kept while only tasks
    /// join them (0: not known), so that DeleteHauls need not look at every child each time
    /// a task is added to a large summary task.
    std::uint64_t m_noHaulChildrenGeneration = 0;
    /// A child under construction reports no class yet: what m_noHaulChildrenGeneration was
    /// before it joined, restored once its Task constructor runs.
    const Object* m_childUnderConstruction = nullptr;
    std::uint64_t m_noHaulChildrenBeforeConstruction = 0;
    /// Whether a child task is listed: the restore generation it was found at, shifted up
    /// by one bit, with the answer in bit 0 (0: not known). Every change of the children
    /// list drops it, and a restore makes it stale. Atomic because readers of a const task
    /// may run on several threads.
    mutable std::atomic<std::uint64_t> m_sumTaskState{0};
    /// Drops the answer above.
    void ForgetSumTaskState() const noexcept { m_sumTaskState.store(0, std::memory_order_relaxed); }

public:
    // Properties, in the order in which they are registered and stored.
    ValueProperty<const Calendar*, "calendar", DefaultGet, Setter<&Task::SetCalendar>,
                                       Editable<&Task::IsNotSumTask>>
        calendar{this};
    ValueProperty<date::Date, "startTime", DefaultGet, Setter<&Task::SetStartTime>> startTime{this};
    ValueProperty<date::TimeDuration, "duration", DefaultGet, Setter<&Task::SetDuration>,
                                       Editable<&Task::IsNotSumTask>>
        duration{this};
    ValueProperty<date::Date, "finishTime", DefaultGet, Setter<&Task::SetFinishTime>,
                                       Editable<&Task::IsNotSumTask>>
        finishTime{this};
    ValueProperty<date::TimeDuration, "localStockPileBefore", DefaultGet,
                                       Setter<&Task::SetLocalStockPileBefore>, Editable<&Task::IsNotSumTask>>
        localStockPileBefore{this, date::Seconds(0)};
    ValueProperty<date::TimeDuration, "localStockPileAfter", DefaultGet,
                                       Setter<&Task::SetLocalStockPileAfter>, Editable<&Task::IsNotSumTask>>
        localStockPileAfter{this, date::Seconds(0)};
    ReadValueProperty<DependencyList, "predecessors"> predecessors{this};
    ReadValueProperty<DependencyList, "successors"> successors{this};
    ProxyProperty<Task*, "taskParent", Getter<&Task::GetTaskParent>, Setter<&Task::SetTaskParent>>
        taskParent{this};
    ValueProperty<bool, "milestone", DefaultGet, DefaultSet, Editable<&Task::IsNotSumTask>>
        milestone{this, false};
    ValueProperty<Order, "order", Getter<&Task::GetOrder>, Setter<&Task::SetOrder>,
                                       Editable<&Task::IsOrderEditable>>
        order{this, Order::LOW};
    ValueProperty<date::Date, "actualStartTime", DefaultGet, Setter<&Task::SetActualStartTime>,
                                       Editable<&Task::IsActualTimingEditable>>
        actualStartTime{this};
    ValueProperty<date::Date, "actualFinishTime", DefaultGet, Setter<&Task::SetActualFinishTime>,
                                       Editable<&Task::IsActualTimingEditable>>
        actualFinishTime{this};
    ReadProxyProperty<date::TimeDuration, "actualDuration", Getter<&Task::GetActualDuration>>
        actualDuration{this};
    ValueProperty<double, "completion", Getter<&Task::GetCompletion>, Setter<&Task::SetCompletion>,
                                       Editable<&Task::IsCompletionEditable>>
        completion{this, 0.0};
    ValueProperty<TaskHaulConstraint, "haulConstraint", Getter<&Task::GetHaulConstraint>,
                                       DefaultSet, Editable<&Task::IsHaulConstraintEditable>>
        haulConstraint{this, TaskHaulConstraint::None};
    ValueProperty<const Material*, "material", Getter<&Task::GetMaterial>,
                                       Setter<&Task::SetMaterial>, Editable<&Task::IsNotSumTask>>
        material{this};
    ValueProperty<Location*, "location", DefaultGet, Setter<&Task::SetLocation>,
                                       Editable<&Task::IsNotSumTask>>
        location{this};
    ValueProperty<bool, "mustHaul", Getter<&Task::IsMustHaul>, Setter<&Task::SetMustHaul>,
                                       Editable<&Task::IsMustHaulEditable>>
        mustHaul{this, true};
    ValueProperty<QuantityIntervalMap, "intervals", Getter<&Task::GetIntervals>,
                                       Setter<&Task::SetIntervals>>
        intervals{this};
    ReadValueProperty<HaulList, "incomingHauls"> incomingHauls{this};
    ReadProxyProperty<HaulList, "outgoingHauls", Getter<&Task::GetOutgoingHauls>> outgoingHauls{
        this};
    ProxyProperty<std::optional<double>, "quantity", Getter<&Task::GetQuantity>,
                                       Setter<&Task::SetQuantity>, Editable<&Task::IsNotSumTask>>
        quantity{this};
    ProxyProperty<std::optional<double>, "startStation", Getter<&Task::GetStartStation>,
                                       Setter<&Task::SetStartStation>, Editable<&Task::IsNotSumTask>>
        startStation{this};
    ProxyProperty<std::optional<double>, "endStation", Getter<&Task::GetEndStation>,
                                       Setter<&Task::SetEndStation>, Editable<&Task::IsNotSumTask>>
        endStation{this};
    ProxyProperty<std::optional<double>, "centerOfMass", Getter<&Task::GetCenterOfMass>,
                                       Setter<&Task::SetCenterOfMass>, Editable<&Task::IsNotSumTask>>
        centerOfMass{this};
    ReadProxyProperty<std::optional<double>, "hauledQuantity", Getter<&Task::GetHauledQuantity>>
        hauledQuantity{this};
    ReadProxyProperty<std::optional<double>, "unhauledQuantity",
                                           Getter<&Task::GetUnhauledQuantity>>
        unhauledQuantity{this};
    ValueProperty<ActualList, "actuals", Getter<&Task::GetActuals>, Setter<&Task::SetActuals>>
        actuals{this};
    ReadProxyProperty<std::optional<double>, "actualQuantity", Getter<&Task::GetActualQuantity>>
        actualQuantity{this};
    ReadProxyProperty<std::optional<double>, "remainingQuantity",
                                           Getter<&Task::GetRemainingQuantity>>
        remainingQuantity{this};
    ValueProperty<ResourceUnitsMap, "resourceUnits", DefaultGet,
                                       Setter<&Task::SetResourceUnitsImpl>>
        resourceUnits{this};
    ValueProperty<bool, "autoDuration", Getter<&Task::IsAutomaticDuration>,
                                       Setter<&Task::SetAutomaticDuration>, Editable<&Task::IsAutomaticDurationEditable>>
        autoDuration{this, true};
    ProxyProperty<std::optional<double>, "productionRate", Getter<&Task::GetProductionPerSecond>,
                                       Setter<&Task::SetProductionPerSecond>, Editable<&Task::IsProductionRateEditable>>
        productionRate{this};
    ProxyProperty<std::optional<double>, "productionPerHour", Getter<&Task::GetProductionPerHour>,
                                       Setter<&Task::SetProductionPerHour>, Editable<&Task::IsProductionRateEditable>>
        productionPerHour{this};
    ValueProperty<std::string, "WBS", Getter<&Task::GetWBS>, DefaultSet,
                                       Editable<&Task::IsWBSEditable>>
        WBS{this};
    ReadProxyProperty<int, "outlineLevel", Getter<&Task::GetOutlineLevel>> outlineLevel{this};
    ReadProxyProperty<date::TimeDuration, "freeFloat", Getter<&Task::GetFreeFloat>> freeFloat{
        this};
    ReadProxyProperty<date::TimeDuration, "totalFloat", Getter<&Task::GetTotalFloat>> totalFloat{
        this};
    ReadProxyProperty<bool, "critical", Getter<&Task::IsCritical>> critical{this};
    ReadValueProperty<date::Date, "lateStart"> lateStart{this};
    ReadProxyProperty<date::Date, "lateFinish", Getter<&Task::GetLateFinish>> lateFinish{this};
    ReadValueProperty<date::Date, "earlyStart"> earlyStart{this};
    ReadProxyProperty<date::Date, "earlyFinish", Getter<&Task::GetEarlyFinish>> earlyFinish{this};
    ReadValueProperty<date::Date, "earliestFreeStart"> earliestFreeStart{this};
    ReadProxyProperty<date::Date, "earliestFreeFinish", Getter<&Task::GetEarliestFreeFinish>>
        earliestFreeFinish{this};
    ReadValueProperty<date::Date, "latestFreeStart"> latestFreeStart{this};
    ReadProxyProperty<date::Date, "latestFreeFinish", Getter<&Task::GetLatestFreeFinish>>
        latestFreeFinish{this};
    ReadValueProperty<int, "materialBasedId"> materialBasedId{this, 0};
    ProxyProperty<date::Date, "baselineStart", Getter<&Task::GetBaselineStart>,
                                       Setter<&Task::SetBaselineStart>>
        baselineStart{this};
    ProxyProperty<date::Date, "baselineFinish", Getter<&Task::GetBaselineFinish>,
                                       Setter<&Task::SetBaselineFinish>>
        baselineFinish{this};
    ReadProxyProperty<date::TimeDuration, "baselineDuration", Getter<&Task::GetBaselineDuration>>
        baselineDuration{this};
    ReadProxyProperty<date::TimeDuration, "startVariance", Getter<&Task::GetStartVariance>>
        startVariance{this};
    ReadProxyProperty<date::TimeDuration, "finishVariance", Getter<&Task::GetFinishVariance>>
        finishVariance{this};
    ReadProxyProperty<date::TimeDuration, "durationVariance", Getter<&Task::GetDurationVariance>>
        durationVariance{this};
    ValueProperty<ConstraintType, "constraintType", DefaultGet, Setter<&Task::SetConstraintType>>
        constraintType{this, ConstraintType::NO_CONSTRAINT};
    ValueProperty<date::Date, "constraintDate", DefaultGet, Setter<&Task::SetConstraintDate>>
        constraintDate{this};
    ReadProxyProperty<std::optional<double>, "actualStartStation",
                                           Getter<&Task::GetActualStartStation>>
        actualStartStation{this};
    ReadProxyProperty<std::optional<double>, "actualEndStation", Getter<&Task::GetActualEndStation>>
        actualEndStation{this};
    ValueProperty<int, "priority", DefaultGet, Setter<&Task::SetPriority>> priority{this, 500};
    ProxyProperty<bool, "doNotLevel", Getter<&Task::IsDoNotLevel>, Setter<&Task::SetDoNotLevel>>
        doNotLevel{this};
    ValueProperty<TaskExceptionSet, "haulExceptions"> haulExceptions{this};
    ValueProperty<std::optional<double>, "maximumHaulDistance", DefaultGet,
                                       Setter<&Task::SetMaximumHaulDistance>>
        maximumHaulDistance{this};
    ValueProperty<double, "offset", DefaultGet, Setter<&Task::SetOffset>> offset{this, 0.0};
    ProxyProperty<Quantity, "quantity_u", Getter<&Task::get_quantity_u>,
                                       Setter<&Task::set_quantity_u>, Editable<&Task::is_editable_quantity_u>>
        quantity_u{this};
    ProxyProperty<Quantity, "startStation_u", Getter<&Task::get_startStation_u>,
                                       Setter<&Task::set_startStation_u>, Editable<&Task::is_editable_startStation_u>>
        startStation_u{this};
    ProxyProperty<Quantity, "endStation_u", Getter<&Task::get_endStation_u>,
                                       Setter<&Task::set_endStation_u>, Editable<&Task::is_editable_endStation_u>>
        endStation_u{this};
    ProxyProperty<Quantity, "centerOfMass_u", Getter<&Task::get_centerOfMass_u>,
                                       Setter<&Task::set_centerOfMass_u>, Editable<&Task::is_editable_centerOfMass_u>>
        centerOfMass_u{this};
    ReadProxyProperty<Quantity, "hauledQuantity_u", Getter<&Task::get_hauledQuantity_u>>
        hauledQuantity_u{this};
    ReadProxyProperty<Quantity, "unhauledQuantity_u", Getter<&Task::get_unhauledQuantity_u>>
        unhauledQuantity_u{this};
    ReadProxyProperty<Quantity, "actualQuantity_u", Getter<&Task::get_actualQuantity_u>>
        actualQuantity_u{this};
    ReadProxyProperty<Quantity, "remainingQuantity_u", Getter<&Task::get_remainingQuantity_u>>
        remainingQuantity_u{this};
    ProxyProperty<Quantity, "maximumHaulDistance_u", Getter<&Task::get_maximumHaulDistance_u>,
                                       Setter<&Task::set_maximumHaulDistance_u>,
                                       Editable<&Task::is_editable_maximumHaulDistance_u>>
        maximumHaulDistance_u{this};
    ProxyProperty<Quantity, "offset_u", Getter<&Task::get_offset_u>, Setter<&Task::set_offset_u>,
                                       Editable<&Task::is_editable_offset_u>>
        offset_u{this};
    ProxyProperty<Quantity, "productionPerHour_u", Getter<&Task::get_productionPerHour_u>,
                                       Setter<&Task::set_productionPerHour_u>,
                                       Editable<&Task::is_editable_productionPerHour_u>>
        productionPerHour_u{this};
    ReadValueProperty<TaskStatus, "status"> status{this, TaskStatus::Unknown};
    ValueProperty<HaulResourceSet, "haulResources"> haulResources{this};
    ReadProxyProperty<MaterialList, "predecessorMaterials",
                                           Getter<&Task::GetPredecessorMaterials>>
        predecessorMaterials{this};
    ReadProxyProperty<MaterialList, "successorMaterials", Getter<&Task::GetSuccessorMaterials>>
        successorMaterials{this};
};

/// The object as a task; null for null and for objects of other classes. A class-id test:
/// a failing dynamic_cast compares type names along the whole hierarchy, and most children
/// of a task are its links and hauls.
inline const Task* AsTask(const Object* object)
{
    return object != nullptr && object->IsKindOf(Task::GetStaticClassId()) ? static_cast<const Task*>(object)
                                                                         : nullptr;
}

inline Task* AsTask(Object* object)
{
    return const_cast<Task*>(AsTask(static_cast<const Object*>(object)));
}

}  // namespace mw::domain
