// What a task answers about the objects it is related to: its tree, its dependencies and
// its haul rules.

#include <algorithm>
#include <unordered_set>

#include "domain/project/Project.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::domain {

namespace {

bool IsTask(const Object* object)
{
    return AsTask(object) != nullptr;
}

// Each task is listed before its own descendants, in the order of the children.
void AppendTasks(const Task& task, bool recursive, TaskList& tasks)
{
    for (Object* child : task.children()) {
        if (IsTask(child)) {
            auto* childTask = static_cast<Task*>(child);
            tasks.push_back(childTask);
            if (recursive) {
                AppendTasks(*childTask, true, tasks);
            }
        }
    }
}

// Lists children before their parent, so inner scopes come ahead of those that enclose them: a
// PreferInternal task with a PreferInternal child gives the child, then the task. Prevent ends the
// walk for the whole subtree, because descendants inherit it.
void CollectScopes(Task& task, TaskList& scopes)
{
    if (task.GetHaulConstraint() == TaskHaulConstraint::Prevent) {
        return;
    }
    for (Task* child : task.GetTasks(false)) {
        CollectScopes(*child, scopes);
    }
    if (task.GetHaulConstraint() == TaskHaulConstraint::PreferInternal) {
        scopes.push_back(&task);
    }
}

bool IsFacility(const Material* material)
{
    return material != nullptr && material->GetMassUsage() == MassUsage::Facility;
}

}  // namespace

// Tree.

bool Task::IsSumTask() const
{
    // A leaf task lists all its links and hauls among its children: the search is kept
    // until the list changes or a restore writes it.
    const std::uint64_t generation = GetRestoreGeneration();
    // The cached word holds the restore generation in its upper bits and the answer in the lowest:
    // generation 5 with a sum task is 11. Since both sit in one atomic value, a reader cannot pair
    // an answer with the wrong generation, even with relaxed ordering.
    const std::uint64_t known = m_sumTaskState.load(std::memory_order_relaxed);
    // Zero stands for not known yet, and a word from another generation is ignored, so either
    // leads to a new search.
    if (known != 0 && (known >> 1U) == generation) {
        return (known & 1U) != 0;
    }
    const ObjectList& list = children();
    const bool sum = std::any_of(list.begin(), list.end(), IsTask);
    m_sumTaskState.store((generation << 1U) | (sum ? 1U : 0U), std::memory_order_relaxed);
    return sum;
}

bool Task::IsNotSumTask() const
{
    return !IsSumTask();
}

TaskList Task::GetTasks(bool recursive) const
{
    TaskList tasks;
    AppendTasks(*this, recursive, tasks);
    return tasks;
}

bool Task::HasValidTiming() const
{
    // The root task and the tasks directly below it are refused whatever their dates are.
    if (parent() == nullptr || parent()->parent() == nullptr) {
        return false;
    }
    const date::Date& start = startTime();
    const date::Date& finish = finishTime();
    // Equal start and finish are valid, so a task of no length passes.
    return start.IsValid() && finish.IsValid() && !(finish < start);
}

bool Task::IsPresent(const Object& object) const
{
    if (dynamic_cast<const Task*>(&object) != nullptr) {
        // Tasks hang only below tasks, so the subtree's tasks are the descendant tasks.
        return IsAncestorOf(object);
    }
    if (const auto* haul = dynamic_cast<const Haul*>(&object)) {
        const HaulList& incoming = incomingHauls();
        // A haul belongs to the tasks at both its ends: it is a child of the source and is listed
        // as incoming by the destination.
        return haul->parent() == this || std::find(incoming.begin(), incoming.end(), haul) != incoming.end();
    }
    if (const auto* dependency = dynamic_cast<const Dependency*>(&object)) {
        const DependencyList& into = predecessors();
        const DependencyList& outOf = successors();
        return std::find(into.begin(), into.end(), dependency) != into.end() ||
               std::find(outOf.begin(), outOf.end(), dependency) != outOf.end();
    }
    return false;
}

// Dependencies.

// A task follows each of its links: the link that comes is followed on its own and the one
// that goes is let go, so that linking a task costs the same however many links it has.

void Task::AddPredecessor(Dependency* dependency)
{
    NotifyChange();
    NotifyChange();
    predecessors.GetMutable().push_back(dependency);
    WhenDestroyedRemoveFromContainer(predecessors.GetMutable(), dependency);
    // Only hard links call for new project timings here; a soft link is recorded without them.
    if (dependency->hard()) {
        UpdateProjectTimings();
    }
}

void Task::AddSuccessor(Dependency* dependency)
{
    NotifyChange();
    NotifyChange();
    successors.GetMutable().push_back(dependency);
    WhenDestroyedRemoveFromContainer(successors.GetMutable(), dependency);
    if (dependency->hard()) {
        UpdateProjectTimings();
    }
}

// Call it after the link has been erased from its list. Otherwise the link still counts as listed
// and the task goes on following it.
void Task::StopFollowingLink(const Dependency* dependency)
{
    const DependencyList& into = predecessors();
    const DependencyList& outOf = successors();
    if (std::find(into.begin(), into.end(), dependency) != into.end() ||
        std::find(outOf.begin(), outOf.end(), dependency) != outOf.end()) {
        // Still listed (a link to the task itself): its other policy stays, as only a full
        // renewal tells the two apart.
        RestoreSubjects();
    } else {
        StopFollowing(*dependency);
    }
}

void Task::RemovePredecessor(Dependency* dependency)
{
    NotifyChange();
    NotifyChange();
    std::erase(predecessors.GetMutable(), dependency);
    StopFollowingLink(dependency);
    // The link is read after its removal, so it must still be alive at this point; removing it
    // from the list does not destroy it.
    if (dependency->hard()) {
        UpdateProjectTimings();
    }
}

void Task::RemoveSuccessor(Dependency* dependency)
{
    NotifyChange();
    NotifyChange();
    std::erase(successors.GetMutable(), dependency);
    StopFollowingLink(dependency);
    if (dependency->hard()) {
        UpdateProjectTimings();
    }
}

void Task::DeleteDependencies(bool deletePredecessors, bool deleteSuccessors)
{
    auto deleteAll = [this](auto& list) {
        // An empty list returns before the notification, so nothing is reported as changed when
        // there is nothing to delete.
        if (list().empty()) {
            return;
        }
        NotifyChange();
        while (!list().empty()) {
            // A dependency unregisters itself when destroyed, which changes the list during the
            // loop. Taking the front anew each time avoids iterators that this would invalidate.
            Dependency* dependency = list().front();
            dependency->Destroy();
            // Never loop on a dependency that failed to unregister itself.
            if (!list().empty() && list().front() == dependency) {
                std::erase(list.GetMutable(), dependency);
            }
        }
    };
    if (deletePredecessors) {
        deleteAll(predecessors);
    }
    if (deleteSuccessors) {
        deleteAll(successors);
    }
}

// Soft and Hard look at the links between tasks, while Material derives the order from the
// materials' own rules and needs no link. The direct links are tried first, and only a recursive
// query searches further.
bool Task::HasPredecessor(const Task& other, DependencyHardness kind, bool recursive) const
{
    if (kind == DependencyHardness::Material) {
        // A material rule applies just where both tasks work on common stations of the same
        // location.
        if (!GetStationOverlap(other)) {
            return false;
        }
        const Material* own = GetMaterial();
        const Material* theirs = other.GetMaterial();
        return own != nullptr && theirs != nullptr && own->HasPredecessor(*theirs, recursive);
    }
    ASSERT_MSG(kind == DependencyHardness::Soft || kind == DependencyHardness::Hard, "false");
    const bool wanted = kind == DependencyHardness::Hard;
    for (const Dependency* dependency : predecessors()) {
        if (dependency->GetPredecessor() == &other && dependency->hard() == wanted) {
            return true;
        }
    }
    if (!recursive) {
        return false;
    }
    // Depth first along hard links only; each task is visited once, so cycles end.
    std::vector<const Task*> stack{this};
    // Starting with this task in the set keeps a cycle that leads back here from being walked
    // again.
    std::unordered_set<const Task*> visited{this};
    while (!stack.empty()) {
        const Task* task = stack.back();
        stack.pop_back();
        for (const Dependency* dependency : task->predecessors()) {
            const Task* predecessor = dependency->GetPredecessor();
            // The kind is tested on the last link only, while the path to it consists of hard
            // links. If A follows B hard and B follows C softly, a recursive Soft query from A
            // finds C, but a Hard query does not.
            if (predecessor == &other && dependency->hard() == wanted) {
                return true;
            }
            if (dependency->hard() && predecessor != nullptr && visited.insert(predecessor).second) {
                stack.push_back(predecessor);
            }
        }
    }
    return false;
}

bool Task::HasSuccessor(const Task& other, DependencyHardness kind, bool recursive) const
{
    return other.HasPredecessor(*this, kind, recursive);
}

std::optional<std::pair<double, double>> Task::GetStationOverlap(const Task& other) const
{
    const Location* own = location();
    // Stations are comparable only within one location, and the root location does not count as a
    // common place.
    if (own == nullptr || own != other.location() || own->IsRoot()) {
        return std::nullopt;
    }
    const std::optional<double> start = GetStartStation();
    const std::optional<double> end = GetEndStation();
    const std::optional<double> otherStart = other.GetStartStation();
    const std::optional<double> otherEnd = other.GetEndStation();
    if (!start || !end || !otherStart || !otherEnd) {
        return std::nullopt;
    }
    const double begin = std::max(*start, *otherStart);
    const double finish = std::min(*end, *otherEnd);
    // [0, 100) and [60, 150) overlap from 60 to 100, whereas [0, 60) and [60, 150) merely touch
    // and give no value.
    if (utils::IsLessOrEqual(finish, begin)) {
        return std::nullopt;
    }
    return std::make_pair(begin, finish);
}

Task::MaterialList Task::GetPredecessorMaterials() const
{
    MaterialList materials;
    if (const Material* own = GetMaterial()) {
        // The predecessors of a material are pairs that carry the material first, unlike the
        // successors, which can be copied as they are.
        for (const auto& entry : own->predecessors()) {
            materials.push_back(entry.first);
        }
    }
    return materials;
}

Task::MaterialList Task::GetSuccessorMaterials() const
{
    MaterialList materials;
    if (const Material* own = GetMaterial()) {
        materials.assign(own->successors().begin(), own->successors().end());
    }
    return materials;
}

// Hauls.

TaskHaulConstraint Task::GetHaulConstraint() const
{
    // The recursion climbs the tree, so a Prevent on any ancestor wins over the task's own
    // setting. The stored value is kept and takes effect again once the ancestor no longer
    // prevents hauls.
    if (const Task* parentTask = GetTaskParent();
        parentTask != nullptr && parentTask->GetHaulConstraint() == TaskHaulConstraint::Prevent) {
        return TaskHaulConstraint::Prevent;
    }
    return haulConstraint.GetStored();
}

bool Task::IsHaulConstraintEditable() const
{
    const Task* parentTask = GetTaskParent();
    return parentTask == nullptr || parentTask->GetHaulConstraint() != TaskHaulConstraint::Prevent;
}

TaskList Task::GetHaulCalculationScopes(Task& scope)
{
    TaskList scopes;
    CollectScopes(scope, scopes);
    // The starting task closes the list even if it does not prefer internal hauls. CollectScopes
    // adds it last if at all, so looking at the back is enough to avoid a duplicate. The list is
    // empty only when hauls are prevented for the starting task.
    if (scope.GetHaulConstraint() != TaskHaulConstraint::Prevent && (scopes.empty() || scopes.back() != &scope)) {
        scopes.push_back(&scope);
    }
    return scopes;
}

// The set holds the forbidden partners, so a task that is not in it is allowed.
bool Task::IsHaulAllowed(const Task* other) const
{
    return haulExceptions().count(other) == 0;
}

void Task::SetHaulAllowed(const Task* other, bool allowed)
{
    NotifyChange();
    if (allowed) {
        haulExceptions.GetMutable().erase(other);
    } else {
        haulExceptions.GetMutable().insert(other);
    }
    // The followed objects are renewed to match the changed set of exceptions.
    RestoreSubjects();
}

bool Task::IsMustHaul() const
{
    // A facility need not be hauled whatever flag is stored; the flag counts again if the material
    // changes to another use.
    return mustHaul.GetStored() && !IsFacility(GetMaterial());
}

bool Task::IsMustHaulEditable() const
{
    return !IsFacility(GetMaterial()) && !IsSumTask();
}

void Task::SetMustHaul(bool value)
{
    // An unchanged effective value returns early, which spares the change notification and a new
    // calculation of the duration.
    if (IsMustHaul() == value) {
        return;
    }
    NotifyChange();
    mustHaul.Assign(value);
    if (IsAutomaticDuration()) {
        duration.Set(MakeDurationFromResources());
    }
}

}  // namespace mw::domain
