/*
 * Builds a directed graph of the materials joined by time links and derives from it the pairs of
 * tasks that follow one another. The constructor walks the links in both directions and numbers
 * the materials as it meets them; GetTopologicalOrder uses those numbers to turn sorted vertices
 * back into materials. MakeMaterialDependencies starts from the project's linked materials, visits
 * them in that order and pairs the tasks of a material with those of its predecessors.
 */
#include "domain/locations/MaterialGraph.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/topological_sort.hpp>

#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "utils/Exception.h"

namespace mw::domain {

struct MaterialGraph::Impl {
    // vecS out-edge lists keep the edges in the order in which they were added.
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;

    // A material's id is both its place in materials and its vertex number, so the two must grow
    // together, as they do here. With two materials known, a third gets id 2; asking for it again
    // returns 2 and adds nothing.
    Id GetId(const Material* material)
    {
        const auto [found, added] = ids.emplace(material, materials.size());
        if (added) {
            materials.push_back(material);
            boost::add_vertex(graph);
        }
        return found->second;
    }

    Graph graph;
    std::unordered_map<const Material*, Id> ids;
    std::vector<const Material*> materials;
};

MaterialGraph::MaterialGraph(const std::unordered_set<const Material*>& materials) : m_impl(std::make_unique<Impl>())
{
    // An explicit work list instead of recursion: long chains of links must not exhaust
    // the stack.
    std::unordered_set<const Material*> visited;
    std::vector<const Material*> open;
    for (const Material* start : materials) {
        open.push_back(start);
        while (!open.empty()) {
            const Material* material = open.back();
            open.pop_back();
            // A material can be pushed several times, and linked materials lead back to each
            // other; without this test the loop would not end.
            if (!visited.insert(material).second) {
                continue;
            }
            const Id id = m_impl->GetId(material);
            for (const Material* successor : material->successors()) {
                // A link is kept on both materials, so it is added once from each side; the
                // parallel edge does not disturb the topological sort.
                boost::add_edge(id, m_impl->GetId(successor), m_impl->graph);
                open.push_back(successor);
            }
            for (const auto& [predecessor, delay] : material->predecessors()) {
                boost::add_edge(m_impl->GetId(predecessor), id, m_impl->graph);
                open.push_back(predecessor);
            }
        }
    }
}

MaterialGraph::~MaterialGraph() = default;

const Material* MaterialGraph::GetType(Id id) const
{
    ASSERT_MSG(id < m_impl->materials.size(), "MaterialGraph::GetType: Invalid type id");
    return m_impl->materials[id];
}

std::vector<const Material*> MaterialGraph::GetTopologicalOrder() const
{
    std::vector<Impl::Graph::vertex_descriptor> finished;
    try {
        boost::topological_sort(m_impl->graph, std::back_inserter(finished));
    } catch (const boost::not_a_dag&) {
        ASSERT_MSG(false, "MaterialGraph::GetTopologicalOrder: type graph has cycles");
    }
    std::vector<const Material*> result;
    result.reserve(finished.size());
    // The sort writes a vertex after those it leads to, so its output is read backwards to put
    // predecessors first.
    for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
        result.push_back(GetType(*it));
    }
    return result;
}

std::unordered_set<const Material*> MaterialGraph::GetTypes() const
{
    return {m_impl->materials.begin(), m_impl->materials.end()};
}

std::vector<MaterialDependency> MakeMaterialDependencies(const Project& project)
{
    std::unordered_set<const Material*> linked;
    for (const Material* material : project.GetMaterials()) {
        if (material->HasDependencies()) {
            linked.insert(material);
        }
    }
    std::vector<MaterialDependency> result;
    if (linked.empty()) {
        return result;
    }
    const MaterialGraph graph(linked);

    std::unordered_map<const Material*, std::vector<Task*>> tasksByMaterial;
    for (Task* task : project.GetTasks(true)) {
        tasksByMaterial[task->GetMaterial()].push_back(task);
    }

    for (const Material* material : graph.GetTopologicalOrder()) {
        const auto successors = tasksByMaterial.find(material);
        if (successors == tasksByMaterial.end()) {
            continue;
        }
        for (const auto& [predecessorMaterial, delay] : material->predecessors()) {
            const auto predecessors = tasksByMaterial.find(predecessorMaterial);
            if (predecessors == tasksByMaterial.end()) {
                continue;
            }
            for (Task* successor : successors->second) {
                for (Task* predecessor : predecessors->second) {
                    // The pair is left out when the predecessor task already comes after the
                    // successor task through hard dependencies, since the two orders would
                    // contradict each other.
                    if (successor->HasPredecessor(*predecessor, DependencyHardness::Material, false) &&
                        !predecessor->HasPredecessor(*successor, DependencyHardness::Hard, true)) {
                        result.push_back({predecessor, successor, delay});
                    }
                }
            }
        }
    }
    return result;
}

}  // namespace mw::domain
