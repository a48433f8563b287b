/*
 * Works out which tasks, hauls, materials and locations pass the class filters, the date options
 * and the exclude-empty options, and answers look-ups from cached sets. Change signals just mark
 * the results stale; the next query calls Update, which runs Recompute if something changed.
 * Recompute reads a flattened copy of the task tree, which is kept between runs and patched by
 * RefreshTree when the recorded changes allow it, else rebuilt by CollectTree. The class filters
 * are child objects of this one, so replacing, removing or destroying one has to keep field and
 * child list in step.
 */
#include "presentation/filters/Filter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "domain/core/DynamicType.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/views/Settings.h"
#include "serialization/DiffStats.h"
#include "serialization/HistoryManager.h"
#include "serialization/Memento.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "utils/Exception.h"

namespace mw::presentation {

namespace {

/// Whether an object of this kind can enter one of the cached sets.
bool IsFilteredClass(const serialization::StateObject* object)
{
    return dynamic_cast<const domain::Task*>(object) != nullptr ||
           dynamic_cast<const domain::Location*>(object) != nullptr ||
           dynamic_cast<const domain::Material*>(object) != nullptr ||
           dynamic_cast<const domain::Haul*>(object) != nullptr;
}

/// An unset period lets everything through; otherwise the strict overlap rule.
bool PassesDate(const std::pair<date::Date, date::Date>& period, const date::Date& start, const date::Date& finish)
{
    if (!period.first.IsValid() || !period.second.IsValid()) {
        return true;
    }
    return date::Overlaps(period.first, period.second, start, finish);
}

/// Makes `set` hold the objects of `passing` (which has each once); `last` is the list the
/// set was made from. Most updates find the same objects again, mostly in the same order;
/// refilling a set of tens of thousands of entries would allocate and free a node for each.
template <class T>
void AssignIfChanged(std::unordered_set<T*>& set, std::vector<T*>& last, std::vector<T*>& passing)
{
    // Compares and hashes addresses alone, so entries of objects destroyed since are not
    // dereferenced. If last is a, b and passing is b, a, the lists differ, but the sizes match and
    // both are found, so the set stays and just the list is replaced.
    if (passing == last) {
        return;
    }
    if (passing.size() != set.size() ||
        !std::all_of(passing.begin(), passing.end(), [&set](T* object) { return set.count(object) != 0; })) {
        set.clear();
        set.insert(passing.begin(), passing.end());
    }
    last.swap(passing);
}

/// Membership in a set of pointers fixed when made: open addressing over a power-of-two
/// table of at least twice as many slots, so a look-up reads one or two neighbouring slots
/// of one block instead of a node of its own.
class PointerTable {
public:
    template <class T>
    explicit PointerTable(const std::vector<T*>& pointers)
    {
        // Ten pointers give 32 slots, as 16 is below 20; eight stay at 16. At least half the slots
        // remain empty, which is what ends the probing loops here and in Contains.
        std::size_t size = 16;
        while (size < 2 * pointers.size()) {
            size *= 2;
        }
        // With a power of two the mask wraps an index round the end: in 32 slots, (31 + 1) & 31 is
        // 0.
        m_mask = size - 1;
        m_slots.assign(size, nullptr);
        for (const T* pointer : pointers) {
            std::size_t slot = Slot(pointer);
            while (m_slots[slot] != nullptr && m_slots[slot] != pointer) {
                slot = (slot + 1) & m_mask;
            }
            m_slots[slot] = pointer;
        }
    }

    bool Contains(const void* pointer) const noexcept
    {
        if (pointer == nullptr) {
            return false;
        }
        // Follows the same path as the insertion did; as entries are not removed, the first empty
        // slot proves the pointer absent.
        for (std::size_t slot = Slot(pointer); m_slots[slot] != nullptr; slot = (slot + 1) & m_mask) {
            if (m_slots[slot] == pointer) {
                return true;
            }
        }
        return false;
    }

private:
    std::size_t Slot(const void* pointer) const noexcept
    {
        // Fibonacci hashing: the low bits of an address are alike for objects of one size.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 32U) & m_mask;
    }

    std::vector<const void*> m_slots;
    std::size_t m_mask = 0;
};

/// Whether a child enters the tree of tasks and hauls.
bool IsTreeChild(const domain::Object& child)
{
    // Must agree with the child test in CollectTree: RefreshTree compares the children accepted
    // here one by one with the kept list, and a difference would make it give up the tree.
    return domain::AsTask(&child) != nullptr || domain::IsOfType<domain::Haul>(child);
}

/// A missing object never passes a class filter that is set.
bool Accepts(const ObjectFilter* filter, const domain::Object* object)
{
    return filter == nullptr || (object != nullptr && filter->IsPresent(*object));
}

}  // namespace

Filter::Filter(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId)
{
}

Filter::Filter(Settings& parent) : Object(static_cast<domain::Object&>(parent)) {}

// The copy gets clones of the class filters, reparented to it as CheckObject demands, and Assign
// stores them without going through ReplaceClassFilter. Cached results are not taken over.
Filter::Filter(const Filter& other)
    : Object(other),
      excludeEmptyLocations{this, other.excludeEmptyLocations()},
      excludeEmptyMaterials{this, other.excludeEmptyMaterials()},
      taskDateFilter{this, other.taskDateFilter()},
      haulDateFilter{this, other.haulDateFilter()}
{
    const auto cloneInto = [this](auto& property, const ObjectFilter* source) {
        if (source == nullptr) {
            return;
        }
        auto* copy = static_cast<ObjectFilter*>(source->Clone());
        copy->parent.Set(this);
        property.Assign(copy);
    };
    cloneInto(taskFilter, other.taskFilter());
    cloneInto(locationFilter, other.locationFilter());
    cloneInto(materialFilter, other.materialFilter());
    cloneInto(haulFilter, other.haulFilter());
}

Filter::~Filter() = default;

// Two rules hold: a class filter in a field is also a child of this object, and an invisible
// filter has no class filters.
void Filter::CheckObject() const
{
    Object::CheckObject();
    ASSERT(!taskFilter() || taskFilter()->parent() == this);
    ASSERT(!locationFilter() || locationFilter()->parent() == this);
    ASSERT(!materialFilter() || materialFilter()->parent() == this);
    ASSERT(!haulFilter() || haulFilter()->parent() == this);
    if (IsInvisible()) {
        ASSERT(!taskFilter());
        ASSERT(!locationFilter());
        ASSERT(!materialFilter());
        ASSERT(!haulFilter());
    }
}

void Filter::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    if (memento.GetOperation() == serialization::Memento::RESTORE) {
        // Field names of older files; read after the current ones, so they win.
        ObjectFilter* legacyFilter = nullptr;
        if (memento.Get("materialTypeFilter", legacyFilter)) {
            // Assign bypasses the setter, which would destroy the filter held before and reparent
            // the other one in the middle of loading.
            materialFilter.Assign(legacyFilter);
        }
        bool legacyExclude = false;
        if (memento.Get("excludeEmptyMaterialTypes", legacyExclude)) {
            excludeEmptyMaterials.Assign(legacyExclude);
        }
    } else if (memento.GetOperation() == serialization::Memento::VALIDATE) {
        serialization::ObjectIdType legacyId{};
        if (memento.Get("quantityTypeFilter", legacyId)) {
            // This field is read as an id and looked up at validation. An id that leads to no
            // ObjectFilter clears the material filter, as the cast gives null.
            serialization::StateObject* found = GetManager().GetObjectManager().GetObject(legacyId);
            materialFilter.Set(dynamic_cast<ObjectFilter*>(found));
        }
    }
    // Restoring or validating may have changed a field, so the cached results are stale after
    // every operation but storing.
    if (memento.GetOperation() != serialization::Memento::STORE) {
        MarkDirty();
    }
}

// The default filter of the settings is invisible, and so is this one as long as no default is
// set. The parent must be a Settings.
bool Filter::IsInvisible() const
{
    const auto* settings = dynamic_cast<const Settings*>(parent());
    ASSERT(settings);
    const Filter* defaultFilter = settings->defaultFilter();
    return defaultFilter == nullptr || defaultFilter == this;
}

// Clears a field that points at the child before the base class removes it, so that no field
// refers to an object outside the child list. Assign is used because the setter would destroy the
// child, while a removal by itself does not ask for that.
void Filter::RemoveChild(ObjectList::iterator position)
{
    if (position != children().end()) {
        const domain::Object* child = *position;
        bool notified = false;
        const auto clear = [&](auto& property) {
            if (property.GetStored() != nullptr && property.GetStored() == child) {
                if (!notified) {
                    NotifyChange();
                    notified = true;
                }
                property.Assign(nullptr);
            }
        };
        clear(taskFilter);
        clear(locationFilter);
        clear(materialFilter);
        clear(haulFilter);
    }
    Object::RemoveChild(position);
}

// Rebuilds the links of this object. The base call has to come first, since it ends earlier links
// and would drop the new ones too.
void Filter::RestoreSubjects()
{
    Object::RestoreSubjects();
    // Whatever made us rewire may have changed what passes.
    MarkDirty();

    serialization::StateManager& manager = GetManager();
    const auto onChanges = [this](const serialization::DiffStats& stats) { OnChanges(stats); };
    manager.GetTransactionManager().GetChangesSignal().Connect(*this, onChanges);
    // Undo and redo run outside transactions; their changes arrive here.
    manager.GetHistoryManager().GetChangesSignal().Connect(*this, onChanges);
    // A new object of a filtered class must show before the transaction ends.
    manager.GetObjectManager().GetCreatedSignal().Connect(*this, [this](serialization::StateObject* created) {
        if (IsFilteredClass(created)) {
            // Also a new child of a task, which the kept tree does not have.
            MarkDirty();
        }
    });

    const auto watch = [this](ObjectFilter* filter) {
        if (filter == nullptr) {
            return;
        }
        // A field that ReplaceClassFilter has already given another filter no longer matches and
        // is left alone. While this object itself is being destroyed, its fields need no repair.
        WhenDestroyed(*filter, [this, filter] {
            if (IsDestroying()) {
                return;
            }
            const auto release = [filter](auto& property) {
                if (property() == filter) {
                    property.Set(nullptr);
                }
            };
            release(taskFilter);
            release(locationFilter);
            release(materialFilter);
            release(haulFilter);
        });
    };
    watch(taskFilter());
    watch(locationFilter());
    watch(materialFilter());
    watch(haulFilter());
}

// The field is rewritten before the old filter is destroyed; otherwise the callback set up in
// RestoreSubjects would still find the old one there and try to clear it. The filter passed in
// must differ from the one held, which is destroyed; null just removes it. Setting the parent last
// completes the rule CheckObject tests.
template <class P>
void Filter::ReplaceClassFilter(P& property, ObjectFilter* filter)
{
    ObjectFilter* const old = property.GetStored();
    NotifyChange();
    property.Assign(filter);
    if (old != nullptr) {
        old->Destroy();
    }
    if (filter != nullptr) {
        filter->parent.Set(this);
    }
}

void Filter::SetTaskFilter(ObjectFilter* filter)
{
    ReplaceClassFilter(taskFilter, filter);
}

void Filter::SetLocationFilter(ObjectFilter* filter)
{
    ReplaceClassFilter(locationFilter, filter);
}

void Filter::SetMaterialFilter(ObjectFilter* filter)
{
    ReplaceClassFilter(materialFilter, filter);
}

void Filter::SetHaulFilter(ObjectFilter* filter)
{
    ReplaceClassFilter(haulFilter, filter);
}

// Matches the exact class id, so the id of a derived class ends in the assertion. For a known
// class, null means that no filter is set.
ObjectFilter* Filter::GetFilterForClass(const serialization::ClassIdType& classId) const
{
    if (classId == domain::Task::GetStaticClassId()) {
        return taskFilter();
    }
    if (classId == domain::Location::GetStaticClassId()) {
        return locationFilter();
    }
    if (classId == domain::Material::GetStaticClassId()) {
        return materialFilter();
    }
    if (classId == domain::Haul::GetStaticClassId()) {
        return haulFilter();
    }
    ASSERT(false);
    return nullptr;
}

void Filter::SetFilterForClass(const serialization::ClassIdType& classId, ObjectFilter* filter)
{
    if (classId == domain::Task::GetStaticClassId()) {
        taskFilter.Set(filter);
    } else if (classId == domain::Location::GetStaticClassId()) {
        locationFilter.Set(filter);
    } else if (classId == domain::Material::GetStaticClassId()) {
        materialFilter.Set(filter);
    } else if (classId == domain::Haul::GetStaticClassId()) {
        haulFilter.Set(filter);
    } else {
        ASSERT(false);
    }
}

// Returns the existing filter unchanged if there is one, so repeated calls give the same object. A
// new one is constructed as a child of this object and announced before the field refers to it.
ObjectFilter* Filter::MakeFilterForClass(const serialization::ClassIdType& classId)
{
    if (ObjectFilter* existing = GetFilterForClass(classId)) {
        return existing;
    }
    auto* filter = new ObjectFilter(*this);
    domain::AnnounceCreated(filter);
    SetFilterForClass(classId, filter);
    return filter;
}

// The queries below start with this, so it has to be cheap when nothing changed: it then compares
// a few counts. It can be const because the caches are mutable.
void Filter::Update(bool force) const
{
    if (force || HaveObjectsComeOrGone()) {
        // The tree may hold objects that are gone.
        MarkDirty();
    }
    if (m_dirty) {
        Recompute();
    }
}

// Chooses how much is stale: the results, or the kept tree as well. Changed tasks and hauls are
// recorded for RefreshTree, which follows the pointers; a creation or destruction drops the tree
// instead, so that destroyed objects are not visited.
void Filter::OnChanges(const serialization::DiffStats& stats) const
{
    if (stats.IsEmpty()) {
        return;
    }
    m_dirty = true;
    if (m_treeDirty) {
        return;
    }
    // Beyond a quarter of the tree, walking it again costs no more than checking.
    const std::size_t checkable = m_tree.children.size() / 4 + 64;
    // With 1000 children the limit is 250 + 64 = 314, so 300 recorded objects and 20 further
    // changes exceed it. All changed objects in the statistics count here, not just tasks and
    // hauls.
    if (!stats.created.empty() || !stats.destroyed.empty() ||
        m_changedObjects.size() + stats.changed.size() > checkable) {
        MarkDirty();
        return;
    }
    const serialization::ObjectManager& objects = GetManager().GetObjectManager();
    for (const serialization::ObjectIdType& id : stats.changed) {
        const auto* object = dynamic_cast<const domain::Object*>(objects.GetObject(id));
        if (object == nullptr) {
            MarkDirty();
            return;
        }
        if (IsTreeChild(*object)) {
            m_changedObjects.push_back(object);
        }
    }
}

// A failed RefreshTree may have updated some destinations already, which does not matter as
// CollectTree starts from nothing. Either way the tree is current afterwards, so the recorded
// changes are spent.
void Filter::UpdateTree() const
{
    if (m_treeDirty || !RefreshTree()) {
        CollectTree();
    }
    m_treeDirty = false;
    m_changedObjects.clear();
}

// Flattens the tree into parallel lists. Task i has its children from childStart[i] up to
// childStart[i + 1], and its hauls likewise through haulStart; the root's children lie before
// childStart[0]. Say the root holds tasks A and B, and A holds haul h and task C: children becomes
// A, B, h, C, the tasks are numbered A, C, B, childStart is 2, 4, 4, 4 and haulStart is 0, 1, 1,
// 1.
void Filter::CollectTree() const
{
    Tree& tree = m_tree;
    tree.tasks.clear();
    tree.indexes.clear();
    tree.children.clear();
    tree.childStart.clear();
    tree.hauls.clear();
    tree.destinations.clear();
    tree.haulStart.clear();
    const domain::Task* root = GetProject().rootTask.Get();
    // Returning here leaves childStart empty, which RefreshTree takes as no tree to patch.
    if (root == nullptr) {
        return;
    }
    // Each task's children are listed when it is reached, before its subtasks are: tasks
    // are reached in the order of their indexes, so the lists of children and of hauls
    // come in that order too. The root task's hauls are not shown.
    const auto reach = [&tree](const auto& self, const domain::Task& task, bool withHauls) -> void {
        const std::size_t first = tree.children.size();
        for (domain::Object* child : task.children()) {
            if (domain::AsTask(child) != nullptr) {
                tree.children.push_back(child);
            } else if (domain::IsOfType<domain::Haul>(*child)) {
                tree.children.push_back(child);
                if (withHauls) {
                    auto* haul = static_cast<domain::Haul*>(child);
                    tree.hauls.push_back(haul);
                    tree.destinations.push_back(haul->destination());
                }
            }
        }
        // The end is fixed before the recursion, which appends further children to the same
        // vector; indexes are used because that growth may move its storage.
        const std::size_t last = tree.children.size();
        for (std::size_t c = first; c < last; ++c) {
            if (domain::Task* childTask = domain::AsTask(const_cast<domain::Object*>(tree.children[c]))) {
                tree.indexes.emplace(childTask, tree.tasks.size());
                tree.tasks.push_back(childTask);
                tree.childStart.push_back(tree.children.size());
                tree.haulStart.push_back(tree.hauls.size());
                self(self, *childTask, true);
            }
        }
    };
    reach(reach, *root, false);
    // The closing entries let the range of the last task be read through i + 1 like the others.
    tree.childStart.push_back(tree.children.size());
    tree.haulStart.push_back(tree.hauls.size());
}

// Tries to keep the tree by checking just the recorded objects; false means that it must be
// collected again. Times need no attention here, as Recompute reads them from the objects.
bool Filter::RefreshTree() const
{
    Tree& tree = m_tree;
    const domain::Task* root = GetProject().rootTask.Get();
    if (root == nullptr || tree.childStart.empty()) {
        return false;
    }
    // The children of each changed task, as the tree has them.
    const auto sameChildren = [&tree](const domain::Task& task, std::size_t begin, std::size_t end) {
        std::size_t at = begin;
        for (const domain::Object* child : task.children()) {
            if (!IsTreeChild(*child)) {
                continue;
            }
            // The order has to match too, as a reordered child list would change the numbering of
            // the tasks.
            if (at == end || tree.children[at] != child) {
                return false;
            }
            ++at;
        }
        return at == end;
    };
    for (const domain::Object* object : m_changedObjects) {
        const domain::Task* task = domain::AsTask(object);
        if (task == nullptr) {
            continue;
        }
        // The root has no index of its own; its children fill the list up to childStart[0].
        if (task == root) {
            if (!sameChildren(*task, 0, tree.childStart[0])) {
                return false;
            }
            continue;
        }
        const auto found = tree.indexes.find(task);
        if (found == tree.indexes.end() ||
            !sameChildren(*task, tree.childStart[found->second], tree.childStart[found->second + 1])) {
            return false;
        }
    }
    // With every child list as kept, a changed haul is where the tree has it; only its
    // destination may have changed.
    for (const domain::Object* object : m_changedObjects) {
        if (!domain::IsOfType<domain::Haul>(*object)) {
            continue;
        }
        const auto* haul = static_cast<const domain::Haul*>(object);
        const auto* source = dynamic_cast<const domain::Task*>(haul->parent());
        // Hauls of the root were not collected, so there is no entry to update. A haul whose
        // parent is not a task gives null here, is not found below, and leads to a new collection.
        if (source == root) {
            continue;
        }
        const auto found = tree.indexes.find(source);
        if (found == tree.indexes.end()) {
            return false;
        }
        const auto begin = tree.hauls.begin() + std::ptrdiff_t(tree.haulStart[found->second]);
        const auto end = tree.hauls.begin() + std::ptrdiff_t(tree.haulStart[found->second + 1]);
        const auto at = std::find(begin, end, haul);
        if (at == end) {
            return false;
        }
        tree.destinations[std::size_t(at - tree.hauls.begin())] = haul->destination();
    }
    return true;
}

// Destroying one object and creating another can bring the total back, say from 100 to 99 to 100,
// so the total alone would not show the exchange.
Filter::ObjectCounts Filter::CountObjects() const
{
    const serialization::StateManager& manager = GetManager();
    const serialization::HistoryManager& history = manager.GetHistoryManager();
    return {history.GetCreatedSinceCommit().size(), history.GetDestroyedSinceCommit().size(),
            manager.GetObjectManager().GetObjects().size(), manager.GetObjectManager().GetRemovalCount()};
}

bool Filter::HaveObjectsComeOrGone() const
{
    // A view may repaint while the transaction that destroyed cached objects is still open;
    // the commit's change signal comes too late for it, and a rolled-back transaction sends
    // none. Every creation and destruction moves one of these counts.
    return CountObjects() != m_counts;
}

// The order follows the dependencies: tasks are tested against the location and material filters,
// while hauls and the exclude-empty options need the finished list of passing tasks.
void Filter::Recompute() const
{
    // Cleared and counted before the work, so that a change signalled while it runs marks the
    // results stale again, and a look-up from within it does not start a second run.
    m_dirty = false;
    m_counts = CountObjects();

    const domain::Project& project = GetProject();
    const ObjectFilter* const locations = locationFilter();
    const ObjectFilter* const tasks = taskFilter();
    const ObjectFilter* const materials = materialFilter();
    const ObjectFilter* const hauls = haulFilter();

    // Each kind is gathered in a list and replaces its set only when they differ.
    std::vector<domain::Location*> passingLocations;
    for (domain::Location* location : project.GetLocations(true)) {
        if (Accepts(locations, location)) {
            passingLocations.push_back(location);
        }
    }

    const auto period = project.GetStatusTimeSpan();
    const bool byTaskDate = taskDateFilter();
    UpdateTree();
    const Tree& tree = m_tree;
    const std::vector<domain::Task*>& allTasks = tree.tasks;
    std::vector<domain::Task*> passingTasks;
    passingTasks.reserve(m_taskList.size());
    std::vector<char> taskPasses(allTasks.size(), 0);
    for (std::size_t i = 0; i < allTasks.size(); ++i) {
        domain::Task* task = allTasks[i];
        if (byTaskDate && !PassesDate(period, task->startTime(), task->finishTime())) {
            continue;
        }
        // A task must pass its own filter and those for its location and material. If a material
        // filter is set, a task without material therefore fails.
        if (!Accepts(tasks, task) || !Accepts(locations, task->location()) ||
            !Accepts(materials, task->GetMaterial())) {
            continue;
        }
        taskPasses[i] = 1;
        passingTasks.push_back(task);
    }

    std::vector<domain::Material*> passingMaterials;
    for (domain::Material* material : project.GetMaterials()) {
        if (Accepts(materials, material)) {
            passingMaterials.push_back(material);
        }
    }

    const PointerTable passingTaskTable(passingTasks);
    const bool byHaulDate = haulDateFilter();
    std::vector<domain::Haul*> passingHauls;
    passingHauls.reserve(m_haulList.size());
    // In the project's order, which is near the order of the objects in memory: the outgoing
    // hauls of each passing task.
    for (std::size_t i = 0; i < allTasks.size(); ++i) {
        // A haul needs both its ends to pass: the source is checked here, once for all its hauls,
        // the destination in the table, which turns down null.
        if (taskPasses[i] == 0) {
            continue;
        }
        for (std::size_t k = tree.haulStart[i]; k < tree.haulStart[i + 1]; ++k) {
            if (!passingTaskTable.Contains(tree.destinations[k])) {
                continue;
            }
            domain::Haul* haul = tree.hauls[k];
            if (byHaulDate && !PassesDate(period, haul->startTime(), haul->finishTime())) {
                continue;
            }
            if (Accepts(hauls, haul)) {
                passingHauls.push_back(haul);
            }
        }
    }

    // Empty means used by no passing task, so a date or class filter on tasks can empty a location
    // or material as well. Tasks already chosen are not affected by what is dropped here.
    const bool dropMaterials = excludeEmptyMaterials();
    const bool dropLocations = excludeEmptyLocations();
    if (dropMaterials || dropLocations) {
        std::unordered_set<const domain::Material*> usedMaterials;
        std::unordered_set<const domain::Location*> usedLocations;
        for (const domain::Task* task : passingTasks) {
            if (dropMaterials) {
                usedMaterials.insert(task->GetMaterial());
            }
            if (dropLocations) {
                usedLocations.insert(task->location());
            }
        }
        if (dropMaterials) {
            std::erase_if(passingMaterials,
                          [&](const domain::Material* material) { return usedMaterials.count(material) == 0; });
        }
        if (dropLocations) {
            std::erase_if(passingLocations,
                          [&](const domain::Location* location) { return usedLocations.count(location) == 0; });
        }
    }
    AssignIfChanged(m_tasks, m_taskList, passingTasks);
    AssignIfChanged(m_hauls, m_haulList, passingHauls);
    AssignIfChanged(m_materials, m_materialList, passingMaterials);
    AssignIfChanged(m_locations, m_locationList, passingLocations);
}

// Objects of kinds without a cached set pass, except for a dependency, which needs both its tasks
// to pass. The casts away from const serve the look-up, as the sets hold non-const pointers; the
// object is not changed.
bool Filter::IsPresent(const Object& object) const
{
    Update(false);
    if (const auto* task = dynamic_cast<const domain::Task*>(&object)) {
        return m_tasks.count(const_cast<domain::Task*>(task)) != 0;
    }
    if (const auto* location = dynamic_cast<const domain::Location*>(&object)) {
        return m_locations.count(const_cast<domain::Location*>(location)) != 0;
    }
    if (const auto* material = dynamic_cast<const domain::Material*>(&object)) {
        return m_materials.count(const_cast<domain::Material*>(material)) != 0;
    }
    if (const auto* haul = dynamic_cast<const domain::Haul*>(&object)) {
        return m_hauls.count(const_cast<domain::Haul*>(haul)) != 0;
    }
    if (const auto* dependency = dynamic_cast<const domain::Dependency*>(&object)) {
        const domain::Task* predecessor = dependency->predecessor();
        const domain::Task* successor = dependency->successor();
        return predecessor != nullptr && successor != nullptr && IsPresent(*predecessor) && IsPresent(*successor);
    }
    return true;
}

// Built anew on each call from the cached locations. An intersection that lacks an end, or has one
// filtered out, is left out.
Filter::IntersectionSet Filter::GetIntersections() const
{
    Update(false);
    IntersectionSet result;
    for (domain::Intersection* intersection : GetProject().GetIntersections()) {
        const domain::Location* from = intersection->locationFrom();
        const domain::Location* to = intersection->locationTo();
        if (from != nullptr && to != nullptr && IsPresent(*from) && IsPresent(*to)) {
            result.insert(intersection);
        }
    }
    return result;
}

// Returns all breaks the location reports, whether or not the location itself passes.
Filter::UsageBreakSet Filter::GetUsageBreaks(const domain::Location& location) const
{
    Update(false);
    const std::vector<domain::UsageBreak*> breaks = location.GetUsageBreaks();
    return UsageBreakSet(breaks.begin(), breaks.end());
}

}  // namespace mw::presentation
