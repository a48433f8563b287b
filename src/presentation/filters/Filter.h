#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "domain/core/Object.h"
#include "presentation/filters/ObjectFilter.h"
#include "serialization/Property.h"

namespace mw::serialization {
struct DiffStats;
}  // namespace mw::serialization

namespace mw::domain {
class Haul;
class Intersection;
class Location;
class Material;
class Task;
class UsageBreak;
}  // namespace mw::domain

namespace mw::presentation {

class Settings;

/// Decides which tasks, locations, materials, hauls, dependencies and intersections a view
/// shows: up to four class filters (children of the filter), two date filters against the
/// project's status period and two flags dropping locations and materials no shown task
/// works on. The passing objects are cached per kind and recomputed lazily.
///
/// The cached sets hold plain pointers to objects owned by the object manager. They are
/// invalidated by every committed change, by undo and redo, and by any object created or
/// destroyed since the last recomputation, also inside an open transaction, so that a view
/// that updates before it repaints never meets a freed object.
class Filter : public domain::Object {
    template <auto F>
    using Setter = serialization::CustomSet<decltype(F), F>;

public:
    using TaskSet = std::unordered_set<domain::Task*>;
    using LocationSet = std::unordered_set<domain::Location*>;
    using MaterialSet = std::unordered_set<domain::Material*>;
    using HaulSet = std::unordered_set<domain::Haul*>;
    using IntersectionSet = std::unordered_set<domain::Intersection*>;
    using UsageBreakSet = std::unordered_set<domain::UsageBreak*>;

    /// Factory constructor, for loading.
    Filter(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// A new filter under the presentation settings; the caller announces it.
    explicit Filter(Settings& parent);
    /// Clones of the four class filters (children of the copy), the four flags, an empty
    /// cache.
    Filter(const Filter& other);
    Filter& operator=(const Filter&) = delete;
    ~Filter() override;

    MW_OBJECT_CLASS(Filter, domain::Object, "mw::presentation::Filter", "ba2eae67-77f6-5fa8-bba5-a982a3d7f852", 1)

    void CheckObject() const override;
    /// Also reads the field names of older files (see the stored form).
    void ManageState(serialization::Memento& memento) override;
    /// Whether the object passes; objects of classes the filter does not know always pass.
    bool IsPresent(const Object& object) const override;
    /// The settings' default filter is invisible (and so has no running number).
    bool IsInvisible() const override;
    /// A removed class filter leaves its property without a signal or a destroy.
    void RemoveChild(ObjectList::iterator position) override;

    /// Recomputes the cached sets when `force` is set or they are out of date.
    void Update(bool force = false) const;
    /// The cached sets; they do not refresh, so run an unforced Update first.
    const TaskSet& GetTasks() const noexcept { return m_tasks; }
    const LocationSet& GetLocations() const noexcept { return m_locations; }
    const MaterialSet& GetMaterials() const noexcept { return m_materials; }
    const HaulSet& GetHauls() const noexcept { return m_hauls; }
    /// The project's intersections whose two locations pass.
    IntersectionSet GetIntersections() const;
    /// The usage breaks of `location`, unfiltered.
    UsageBreakSet GetUsageBreaks(const domain::Location& location) const;

    /// The class filter for the class id of Task, Location, Material or Haul; possibly
    /// null. Any other class id fails the internal check.
    ObjectFilter* GetFilterForClass(const serialization::ClassIdType& classId) const;
    /// Sets the class filter through the property (logged, undoable, signalled).
    void SetFilterForClass(const serialization::ClassIdType& classId, ObjectFilter* filter);
    /// The existing class filter, or a new, announced one installed for the class. Needs a
    /// transaction. The filter keeps ownership.
    ObjectFilter* MakeFilterForClass(const serialization::ClassIdType& classId);

    // Custom setters of the class-filter properties: the replaced filter is destroyed and
    // the new one becomes a child of this filter.
    void SetTaskFilter(ObjectFilter* filter);
    void SetLocationFilter(ObjectFilter* filter);
    void SetMaterialFilter(ObjectFilter* filter);
    void SetHaulFilter(ObjectFilter* filter);

protected:
    void RestoreSubjects() override;

private:
    template <class P>
    void ReplaceClassFilter(P& property, ObjectFilter* filter);
    /// Called when the cache must be rebuilt before its next use, the tree of tasks and
    /// hauls included.
    void MarkDirty() const noexcept
    {
        m_dirty = true;
        m_treeDirty = true;
        m_changedObjects.clear();
    }
    /// A committed change, undo or redo: only the objects it changed can have moved in
    /// the tree, so the kept tree is checked against those.
    void OnChanges(const serialization::DiffStats& stats) const;
    void Recompute() const;
    /// Makes m_tree the tree of the project's tasks and hauls again, or brings it up to
    /// date with the objects changed since it was made.
    void UpdateTree() const;
    void CollectTree() const;
    /// Whether the kept tree still holds the children of the changed objects, whose hauls'
    /// destinations it reads again.
    bool RefreshTree() const;
    /// Pending creations, pending destructions and live objects of the document, and the
    /// removals so far, which also a rolled-back transaction's recreated objects move.
    using ObjectCounts = std::tuple<std::size_t, std::size_t, std::size_t, std::uint64_t>;
    ObjectCounts CountObjects() const;
    bool HaveObjectsComeOrGone() const;

public:
    // Properties, in declaration order.
    domain::ValueProperty<ObjectFilter*, "taskFilter", serialization::DefaultGet, Setter<&Filter::SetTaskFilter>>
        taskFilter{this, nullptr};
    domain::ValueProperty<ObjectFilter*, "locationFilter", serialization::DefaultGet,
                          Setter<&Filter::SetLocationFilter>>
        locationFilter{this, nullptr};
    domain::ValueProperty<ObjectFilter*, "materialFilter", serialization::DefaultGet,
                          Setter<&Filter::SetMaterialFilter>>
        materialFilter{this, nullptr};
    domain::ValueProperty<ObjectFilter*, "haulFilter", serialization::DefaultGet, Setter<&Filter::SetHaulFilter>>
        haulFilter{this, nullptr};
    domain::ValueProperty<bool, "excludeEmptyLocations"> excludeEmptyLocations{this, false};
    domain::ValueProperty<bool, "excludeEmptyMaterials"> excludeEmptyMaterials{this, false};
    domain::ValueProperty<bool, "taskDateFilter"> taskDateFilter{this, false};
    domain::ValueProperty<bool, "haulDateFilter"> haulDateFilter{this, false};

private:
    mutable TaskSet m_tasks;
    mutable LocationSet m_locations;
    mutable MaterialSet m_materials;
    mutable HaulSet m_hauls;
    mutable bool m_dirty = true;
    /// CountObjects at the last recomputation.
    mutable ObjectCounts m_counts{};
    /// The last lists the sets were made from: a set holds exactly its list's objects.
    mutable std::vector<domain::Task*> m_taskList;
    mutable std::vector<domain::Location*> m_locationList;
    mutable std::vector<domain::Material*> m_materialList;
    mutable std::vector<domain::Haul*> m_haulList;

    /// The tasks below the root task and their hauls, as a recomputation walks them. Walking
    /// tens of thousands of children reads each child's memory; a commit mostly changes a
    /// few objects and no child list.
    struct Tree {
        /// The tasks in the order of Project::GetTasks(true).
        std::vector<domain::Task*> tasks;
        /// The index of each task in `tasks`.
        std::unordered_map<const domain::Task*, std::size_t> indexes;
        /// The task and haul children of each task (of the root task first, then of each of
        /// `tasks` in order): the children of the root are children[0, childStart[0]), those
        /// of tasks[i] children[childStart[i], childStart[i + 1]).
        std::vector<const domain::Object*> children;
        std::vector<std::size_t> childStart;
        /// The hauls among the children of each task, in child order: those of tasks[i] are
        /// hauls[haulStart[i], haulStart[i + 1]); with their destinations.
        std::vector<domain::Haul*> hauls;
        std::vector<domain::Task*> destinations;
        std::vector<std::size_t> haulStart;
    };
    mutable Tree m_tree;
    mutable bool m_treeDirty = true;
    /// The tasks and hauls changed since the tree was made or brought up to date.
    mutable std::vector<const domain::Object*> m_changedObjects;
};

}  // namespace mw::presentation
