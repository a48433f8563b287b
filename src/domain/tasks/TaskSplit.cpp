// Splitting a task along its stations or its quantity, merging tasks and netting them.

#include "domain/tasks/TaskSplit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "domain/core/Exception.h"
#include "domain/locations/Haul.h"
#include "domain/locations/HaulPartRouter.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Algorithm.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::domain {

namespace {

bool IsZero(double value)
{
    return utils::AreEqual(value, 0.0, 1e-9, 1e-9);
}

/// Not both the automatic-duration conditions and the stored flag.
bool HasManualDuration(const Task& task)
{
    return !(task.IsAutomaticDuration() && task.autoDuration.GetStored());
}

/// The first multiple of `length` that lies above `station` by more than the tolerance.
double GetNextMultipleAbove(double station, double length)
{
    double index = std::floor(station / length) + 1.0;
    while (utils::IsLessOrEqual(index * length, station)) {
        index += 1.0;
    }
    return index * length;
}

/// A copy is made as its parent's last child: a part split off a task goes right after the
/// task instead, where the plan has the stretch or share it takes.
void PlaceAfter(const Task& task, Task& part)
{
    Object* parent = task.parent();
    auto next = task.GetIterator();
    ++next;
    if (parent != nullptr && part.parent() == parent && next != parent->children().end() && *next != &part) {
        parent->MoveChild(part, *next);
    }
}

/// A haul like `model` between other tasks, carrying `amount`.
Haul* CreateHaul(Task& source, const Haul& model, Task& destination, double amount)
{
    auto* haul = new Haul(source, model.sourceStartStation(), model.sourceCenterStation(), model.sourceEndStation(),
                          destination, model.destinationStartStation(), model.destinationCenterStation(),
                          model.destinationEndStation(), amount, *model.sourceMaterial(), model.refined(),
                          model.distance(), model.route(), model.startTime(), model.finishTime(), model.calculated());
    CopyViewMarks(model, *haul);
    AnnounceCreated(haul);
    return haul;
}

Haul* CreateHaul(Task& source, const Haul& model, Task& destination)
{
    return CreateHaul(source, model, destination, model.quantity());
}

/// Replaces each haul out of and into `task` by one that keeps 1 - `fraction` of its
/// quantity and one of `part` that takes `fraction`, so that neither holds more hauled
/// than its share of the quantity. Stations, route and times stay as they were.
void ShareHauls(Task& task, Task& part, double fraction)
{
    const auto share = [&](Haul& haul, bool outgoing) {
        const double moved = haul.quantity() * fraction;
        const double kept = haul.quantity() - moved;
        Task& source = outgoing ? part : *haul.GetSource();
        Task& destination = outgoing ? *haul.destination() : part;
        // A piece too small to be a haul leaves the whole haul on the side that has the rest.
        if (utils::IsLessOrEqual(moved, 0.0)) {
            return;
        }
        if (utils::IsLessOrEqual(kept, 0.0)) {
            CreateHaul(source, haul, destination, haul.quantity());
        } else {
            CreateHaul(outgoing ? task : source, haul, outgoing ? destination : task, kept);
            CreateHaul(source, haul, destination, moved);
        }
        haul.Destroy();
    };
    for (Haul* haul : task.GetOutgoingHauls()) {
        share(*haul, true);
    }
    const Task::HaulList incoming = task.incomingHauls.GetStored();
    for (Haul* haul : incoming) {
        share(*haul, false);
    }
}

/// Whether the actual lies wholly below `station` (true), wholly from it up (false) or
/// across it (none).
std::optional<bool> IsActualBelow(const Task::Actual& actual, double station)
{
    const double low = std::min(std::get<0>(actual), std::get<1>(actual));
    const double high = std::max(std::get<0>(actual), std::get<1>(actual));
    if (utils::IsLessOrEqual(high, station) && !utils::AreEqual(low, station)) {
        return true;
    }
    if (utils::IsGreaterOrEqual(low, station)) {
        return false;
    }
    return std::nullopt;
}

/// The actual's stretch from `from` to `to` (in its own direction) with its share of the
/// amount by length.
Task::Actual CutActual(const Task::Actual& actual, double from, double to)
{
    const double first = std::get<0>(actual);
    const double second = std::get<1>(actual);
    const double length = std::fabs(second - first);
    const double amount = std::get<2>(actual) * std::fabs(to - from) / length;
    const bool rising = first <= second;
    return {rising ? from : to, rising ? to : from, amount, std::get<3>(actual), std::get<4>(actual)};
}

/// Gives the task and its new part the actuals each holds after a split; a side left
/// without actuals has nothing done: no completion and no actual times.
void SetSplitActuals(Task& task, Task& part, const Task::ActualList& kept, const Task::ActualList& moved)
{
    for (auto [side, list] : {std::pair<Task*, const Task::ActualList*>{&task, &kept}, {&part, &moved}}) {
        side->actuals.Set(*list);
        if (list->empty()) {
            side->completion.Set(0.0);
            side->actualStartTime.Set(date::Date());
            side->actualFinishTime.Set(date::Date());
        }
    }
}

/// The actuals of a task split at `station`: each goes with the stations it was recorded
/// on, one across the station in two pieces by length.
void ShareActualsByStation(Task& task, Task& part, const Task::ActualList& actuals, double station)
{
    if (actuals.empty()) {
        return;
    }
    Task::ActualList kept;
    Task::ActualList moved;
    for (const Task::Actual& actual : actuals) {
        const std::optional<bool> below = IsActualBelow(actual, station);
        if (below) {
            (*below ? kept : moved).push_back(actual);
            continue;
        }
        const double low = std::min(std::get<0>(actual), std::get<1>(actual));
        const double high = std::max(std::get<0>(actual), std::get<1>(actual));
        kept.push_back(CutActual(actual, low, station));
        moved.push_back(CutActual(actual, station, high));
    }
    SetSplitActuals(task, part, kept, moved);
}

/// The actuals of a task split by quantity: each is shared by the same fraction.
void ShareActualsByFraction(Task& task, Task& part, const Task::ActualList& actuals, double fraction)
{
    if (actuals.empty()) {
        return;
    }
    Task::ActualList kept = actuals;
    Task::ActualList moved = actuals;
    for (std::size_t i = 0; i < actuals.size(); ++i) {
        std::get<2>(moved[i]) = std::get<2>(actuals[i]) * fraction;
        std::get<2>(kept[i]) = std::get<2>(actuals[i]) - std::get<2>(moved[i]);
    }
    SetSplitActuals(task, part, kept, moved);
}

}  // namespace

void CopyViewMarks(const Haul& model, Haul& made)
{
    for (const auto& [name, property] : model.GetDynamicProperties()) {
        made.SetDynamicProperty(name, property->GetValue());
    }
}

Task* Task::SplitByStation(double station)
{
    HaulPartRouter router(GetProject());
    return SplitByStation(station, router);
}

Task* Task::SplitByStation(double station, HaulPartRouter& router)
{
    if (IsSumTask() || !HasIntervals(*this)) {
        return nullptr;
    }
    const double originalStartStation = *GetStartStation();
    const double originalEndStation = *GetEndStation();
    if (utils::IsLessOrEqual(station, originalStartStation) || utils::IsGreaterOrEqual(station, originalEndStation)) {
        return nullptr;
    }
    const QuantityIntervalMap map = GetIntervals();
    const QuantityIntervalMap lowerPart = Intersect(map, originalStartStation, station);
    const QuantityIntervalMap upperPart = Intersect(map, station, originalEndStation);
    const double originalQuantity = GetQuantity().value_or(0.0);
    ASSERT(originalEndStation > originalStartStation);
    const ActualList originalActuals = actuals.GetStored();

    intervals.Set(lowerPart);
    Task* part = Clone();
    PlaceAfter(*this, *part);
    part->intervals.Set(upperPart);
    ShareActualsByStation(*this, *part, originalActuals, station);

    for (Haul* haul : GetOutgoingHauls()) {
        haul->SplitAtStation(station, true, *part, router);
    }
    const HaulList incoming = incomingHauls.GetStored();
    for (Haul* haul : incoming) {
        haul->SplitAtStation(station, false, *part, router);
    }

    const double fraction = !IsZero(originalQuantity)
                                ? GetQuantity().value_or(0.0) / originalQuantity
                                : (station - originalStartStation) / (originalEndStation - originalStartStation);
    const Order workOrder = GetOrder();
    if (duration().IsValid() && HasManualDuration(*this) && workOrder != Order::NON_LINEAR) {
        date::TimeDuration kept = duration();
        kept *= fraction;
        date::TimeDuration moved = part->duration();
        moved *= 1.0 - fraction;
        duration.Set(kept);
        part->duration.Set(moved);
    }

    if (startTime().IsValid() && finishTime().IsValid() && workOrder != Order::NON_LINEAR) {
        // The part worked second starts where the first one finishes.
        if (workOrder == Order::LOW) {
            part->startTime.Set(finishTime());
        } else {
            startTime.Set(part->finishTime());
        }
    }

    if (workOrder != Order::NON_LINEAR) {
        // The task that finishes last takes the links of the finish, the one that starts
        // first those of the start.
        const DependencyList successorLinks = successors();
        const DependencyList predecessorLinks = predecessors();
        for (Dependency* dependency : successorLinks) {
            const DependencyType type = dependency->type.Get();
            const bool finishEnd = type == DependencyType::FinishFinish || type == DependencyType::FinishStart;
            if (workOrder == Order::LOW ? finishEnd : !finishEnd) {
                dependency->Reconnect(part, nullptr);
            }
        }
        for (Dependency* dependency : predecessorLinks) {
            const DependencyType type = dependency->type.Get();
            const bool toFinish = type == DependencyType::FinishFinish || type == DependencyType::StartFinish;
            if (workOrder == Order::LOW ? toFinish : !toFinish) {
                dependency->Reconnect(nullptr, part);
            }
        }
    }
    return part;
}

Task* Task::SplitByPercentage(double fraction)
{
    if (utils::IsLessOrEqual(fraction, 0.0) || utils::IsGreaterOrEqual(fraction, 1.0)) {
        return nullptr;
    }
    // A sum task has no distribution of its own to share.
    if (IsSumTask() || !HasIntervals(*this)) {
        return nullptr;
    }
    QuantityIntervalMap kept;
    QuantityIntervalMap moved;
    for (const auto& element : GetIntervals()) {
        const double lower = boost::icl::lower(element.first);
        const double upper = boost::icl::upper(element.first);
        const double amount = GetAmount(element);
        kept.add(MakeMapValue(lower, upper, amount * (1.0 - fraction)));
        moved.add(MakeMapValue(lower, upper, amount * fraction));
    }
    const ActualList originalActuals = actuals.GetStored();
    intervals.Set(kept);
    Task* part = Clone();
    PlaceAfter(*this, *part);
    part->intervals.Set(moved);
    ShareHauls(*this, *part, fraction);
    ShareActualsByFraction(*this, *part, originalActuals, fraction);

    if (duration().IsValid() && HasManualDuration(*this)) {
        date::TimeDuration keptDuration = duration();
        keptDuration *= 1.0 - fraction;
        date::TimeDuration movedDuration = part->duration();
        movedDuration *= fraction;
        duration.Set(keptDuration);
        part->duration.Set(movedDuration);
    }
    return part;
}

std::vector<Task*> SplitByStations(Task& task, double length)
{
    HaulPartRouter router(task.GetProject());
    return SplitByStations(task, length, router);
}

std::vector<Task*> SplitByStations(Task& task, double length, HaulPartRouter& router)
{
    if (utils::IsLessOrEqual(length, 0.0)) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE_OR_ZERO));
    }
    std::vector<Task*> splitTasks;
    Task* current = &task;
    while (current != nullptr) {
        splitTasks.push_back(current);
        const double start = current->GetStartStation().value_or(0.0);
        // A start just below a multiple counts as on it, so the split lands on the next one.
        current = current->SplitByStation(GetNextMultipleAbove(start, length), router);
    }
    return splitTasks;
}

std::vector<Task*> SplitByAmounts(Task& task, double amount)
{
    HaulPartRouter router(task.GetProject());
    return SplitByAmounts(task, amount, router);
}

std::vector<Task*> SplitByAmounts(Task& task, double amount, HaulPartRouter& router)
{
    if (utils::IsLessOrEqual(amount, 0.0)) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE_OR_ZERO));
    }
    std::vector<Task*> splitTasks;
    Task* current = &task;
    while (current != nullptr) {
        splitTasks.push_back(current);
        const std::optional<double> quantity = current->GetQuantity();
        if (!quantity || utils::IsLessOrEqual(*quantity, 0.0)) {
            break;
        }
        std::optional<double> station;
        double cumulative = 0.0;
        for (const auto& element : current->GetIntervals()) {
            const double elementAmount = GetAmount(element);
            if (utils::IsLessOrEqual(amount - cumulative, elementAmount)) {
                station = utils::MapRange(amount - cumulative, 0.0, elementAmount, boost::icl::lower(element.first),
                                          boost::icl::upper(element.first));
                break;
            }
            cumulative += elementAmount;
        }
        if (!station) {
            break;
        }
        current = current->SplitByStation(*station, router);
    }
    return splitTasks;
}

TaskSet GetPresentTasks(const std::unordered_set<Object*>& objects)
{
    TaskSet tasks;
    if (objects.empty()) {
        return tasks;
    }
    const Project& project = (*objects.begin())->GetProject();
    // Tasks present themselves and their subtasks: no need to ask about every task there is.
    const bool onlyTasks = std::all_of(objects.begin(), objects.end(), [](const Object* object) {
        return object == nullptr || object->GetClassId() == Task::GetStaticClassId();
    });
    if (onlyTasks) {
        const serialization::ObjectManager& manager = project.GetManager().GetObjectManager();
        for (Object* object : objects) {
            // A task destroyed since it was chosen presents nothing.
            if (object == nullptr || manager.GetObject(object->GetObjectId()) != object) {
                continue;
            }
            auto* task = static_cast<Task*>(object);
            tasks.insert(task);
            for (Task* subtask : task->GetTasks(true)) {
                tasks.insert(subtask);
            }
        }
        return tasks;
    }
    for (Object* object : project.GetPresentObjects(objects, Task::GetStaticClassId())) {
        tasks.insert(static_cast<Task*>(object));
    }
    return tasks;
}

void MergeTask(Task& target, Task& source)
{
    if (&source == &target || source.location() != target.location() ||
        source.GetMaterial() != target.GetMaterial()) {
        return;
    }
    QuantityIntervalMap merged = target.GetIntervals();
    for (const auto& element : source.GetIntervals()) {
        merged.add(element);
    }
    target.intervals.Set(merged);

    for (const Haul* haul : source.GetOutgoingHauls()) {
        CreateHaul(target, *haul, *haul->destination());
    }
    const Task::HaulList incoming = source.incomingHauls.GetStored();
    for (const Haul* haul : incoming) {
        CreateHaul(*haul->GetSource(), *haul, target);
    }

    target.NotifyChange();
    Task::ActualList& targetActuals = target.actuals.GetMutable();
    const Task::ActualList& sourceActuals = source.actuals.GetStored();
    targetActuals.insert(targetActuals.end(), sourceActuals.begin(), sourceActuals.end());
    target.UpdateActualTimingFromActuals();

    const Task::DependencyList successorLinks = source.successors();
    for (Dependency* dependency : successorLinks) {
        dependency->Reconnect(&target, nullptr);
    }
    const Task::DependencyList predecessorLinks = source.predecessors();
    for (Dependency* dependency : predecessorLinks) {
        dependency->Reconnect(nullptr, &target);
    }

    if (HasManualDuration(target)) {
        target.duration.Set(target.duration() + source.duration());
    } else {
        // An automatic duration follows the slower of the two crews.
        const std::optional<double> targetRate = target.GetProductionPerSecond();
        const std::optional<double> sourceRate = source.GetProductionPerSecond();
        if (targetRate && sourceRate && *sourceRate < *targetRate) {
            target.resourceUnits.Set(source.resourceUnits());
        }
    }
    source.Destroy();
}

TaskSet MergeTasks(const TaskSet& tasks)
{
    std::map<std::pair<const Location*, const Material*>, std::vector<Task*>> groups;
    for (Task* task : tasks) {
        if (!task->IsSumTask()) {
            groups[{task->location(), task->GetMaterial()}].push_back(task);
        }
    }
    TaskSet survivors;
    for (auto& [key, group] : groups) {
        std::sort(group.begin(), group.end(), Object::NameLess());
        Task& target = *group.front();
        for (Task* task : group) {
            MergeTask(target, *task);
        }
        survivors.insert(&target);
    }
    return survivors;
}

void MergeSubTasks(const Task& task)
{
    const TaskList descendants = task.GetTasks(true);
    MergeTasks(TaskSet(descendants.begin(), descendants.end()));
}

QuantityIntervalMap NetTaskIntervals(const Task& a, const Task& b, double margin)
{
    return NetIntervals(a.GetIntervals(), b.GetIntervals(), margin);
}

void NetTask(Task& a, const Task& b, double margin)
{
    a.intervals.Set(NetTaskIntervals(a, b, margin));
}

void NetTasks(const TaskSet& a, const TaskSet& b, double margin)
{
    TaskSet first = a;
    TaskSet second = b;
    // Tasks in both sets cancel out. They are destroyed after the sets are settled, by id:
    // destroying a task destroys its subtasks, which may be in the sets as well.
    std::vector<serialization::ObjectIdType> common;
    for (Task* task : a) {
        if (second.erase(task) > 0) {
            first.erase(task);
            common.push_back(task->GetObjectId());
        }
    }
    if (!common.empty()) {
        serialization::ObjectManager& objects = (*a.begin())->GetManager().GetObjectManager();
        const auto ids = [](const TaskSet& set) {
            std::vector<serialization::ObjectIdType> result;
            for (const Task* task : set) {
                result.push_back(task->GetObjectId());
            }
            return result;
        };
        const std::vector<serialization::ObjectIdType> firstIds = ids(first);
        const std::vector<serialization::ObjectIdType> secondIds = ids(second);
        for (const serialization::ObjectIdType& id : common) {
            if (serialization::StateObject* task = objects.GetObject(id)) {
                task->Destroy();
            }
        }
        const auto live = [&](const std::vector<serialization::ObjectIdType>& from) {
            TaskSet result;
            for (const serialization::ObjectIdType& id : from) {
                if (auto* task = dynamic_cast<Task*>(objects.GetObject(id))) {
                    result.insert(task);
                }
            }
            return result;
        };
        first = live(firstIds);
        second = live(secondIds);
    }
    first = MergeTasks(first);
    second = MergeTasks(second);
    for (Task* ta : first) {
        for (const Task* tb : second) {
            if (ta->location() == tb->location() && ta->GetMaterial() == tb->GetMaterial()) {
                ta->intervals.Set(NetTaskIntervals(*ta, *tb, margin));
            }
        }
    }
}

}  // namespace mw::domain
