#pragma once

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

#include "date/TimeDuration.h"

namespace mw::domain {

class Material;
class Project;
class Task;

/// The materials linked in time, as a directed graph from predecessor to successor, over
/// every material reachable from the given ones through links in either direction.
class MaterialGraph {
public:
    /// A vertex index, 0-based, in discovery order.
    using Id = std::size_t;

    explicit MaterialGraph(const std::unordered_set<const Material*>& materials);
    MaterialGraph(const MaterialGraph&) = delete;
    MaterialGraph& operator=(const MaterialGraph&) = delete;
    ~MaterialGraph();

    /// Fails the internal check "MaterialGraph::GetType: Invalid type id" for an unknown id.
    const Material* GetType(Id id) const;
    /// Every material after all of its predecessors; fails the internal check
    /// "MaterialGraph::GetTopologicalOrder: type graph has cycles" on a cycle.
    std::vector<const Material*> GetTopologicalOrder() const;
    std::unordered_set<const Material*> GetTypes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// A derived dependency: `successor` (a task of a successor material) follows
/// `predecessor` (a task of its predecessor material) on a shared stretch, by `delay`.
struct MaterialDependency {
    Task* predecessor = nullptr;
    Task* successor = nullptr;
    date::TimeDuration delay;
};

/// The task pairs that the material links of the project give, grouped by the successor
/// task's material in topological order. Computed afresh on every call.
std::vector<MaterialDependency> MakeMaterialDependencies(const Project& project);

}  // namespace mw::domain
