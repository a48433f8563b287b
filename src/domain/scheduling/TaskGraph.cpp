#include "domain/scheduling/TaskGraph.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <queue>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/exception.hpp>
#include <boost/graph/topological_sort.hpp>

#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "utils/Exception.h"

namespace mw::domain {

struct TaskGraph::Graph {
    using Type = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;
    explicit Graph(std::size_t vertexCount) : graph(vertexCount) {}
    Type graph;
};

namespace {

/// Vertex ids in the order boost's depth-first sort finishes them (sinks first); fails
/// with boost::not_a_dag on a cycle.
std::vector<std::size_t> SortVertices(const boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>& graph)
{
    std::vector<std::size_t> vertices;
    vertices.reserve(boost::num_vertices(graph));
    boost::topological_sort(graph, std::back_inserter(vertices));
    return vertices;
}

bool IsRootTask(const Task& task)
{
    return task.parent() == nullptr || task.parent()->parent() == nullptr;
}

}  // namespace

TaskGraph::TaskGraph(const Project& project, const Task* extraParent, const Task* extraChild,
                     const Task* extraPredecessor, const Task* extraSuccessor)
    : m_project(project)
{
    ASSERT((extraParent ? true : false) == (extraChild ? true : false));
    ASSERT((extraPredecessor ? true : false) == (extraSuccessor ? true : false));

    const std::vector<Task*> tasks = project.GetTasks(true);
    m_tasks.reserve(tasks.size() + 1);
    for (const Task* task : tasks) {
        m_ids.emplace(task, m_tasks.size());
        m_tasks.push_back(task);
    }
    if (const Task* root = project.rootTask()) {
        m_ids.emplace(root, m_tasks.size());
        m_tasks.push_back(root);
    }
    m_graph = std::make_unique<Graph>(m_tasks.size());

    // Tree edges, child to parent; a moved child leaves its old parent for the new one.
    for (const Task* task : tasks) {
        for (const Task* child : task->GetTasks(false)) {
            if (child != extraChild) {
                AddEdge(*child, *task);
            }
        }
    }
    if (extraParent != nullptr) {
        AddEdge(*extraChild, *extraParent);
    }
    if (HasCycles()) {
        // Only a what-if move can make the tree cyclic; HasCycles reports it.
        ASSERT_MSG(extraParent, "extraParent");
        return;
    }

    // Timing origins, children before their parents.
    for (const Task* task : GetTopologicalOrder(false)) {
        if (IsRootTask(*task)) {
            continue;
        }
        OriginSet& origins = m_timingOrigins[task];
        bool hasChild = false;
        for (const Task* child : task->GetTasks(false)) {
            if (child == extraChild) {
                continue;
            }
            const auto it = m_timingOrigins.find(child);
            ASSERT(it != m_timingOrigins.end());
            origins.insert(it->second.begin(), it->second.end());
            hasChild = true;
        }
        if (task == extraParent) {
            const auto it = m_timingOrigins.find(extraChild);
            ASSERT(m_timingOrigins.find(extraChild) != m_timingOrigins.end());
            origins.insert(it->second.begin(), it->second.end());
        } else if (!hasChild) {
            origins.insert(task);
        }
    }

    // Hard dependencies, from the predecessor to the leaves behind the successor.
    for (const Task* task : tasks) {
        for (const Dependency* dependency : task->successors()) {
            if (!dependency->hard() || !dependency->min() || dependency->successor() == nullptr) {
                continue;
            }
            if (const OriginSet* successors = FindTimingOrigins(*dependency->successor())) {
                for (const Task* origin : *successors) {
                    AddEdge(*task, *origin);
                    m_incoming[origin].insert(dependency);
                }
            }
            if (const OriginSet* predecessors = FindTimingOrigins(*task)) {
                for (const Task* origin : *predecessors) {
                    m_outgoing[origin].insert(dependency);
                }
            }
        }
    }
    if (extraPredecessor != nullptr) {
        if (const OriginSet* successors = FindTimingOrigins(*extraSuccessor)) {
            for (const Task* origin : *successors) {
                AddEdge(*extraPredecessor, *origin);
            }
        }
    }
}

TaskGraph::~TaskGraph() = default;

void TaskGraph::AddEdge(const Task& from, const Task& to)
{
    boost::add_edge(GetId(from), GetId(to), m_graph->graph);
}

TaskGraph::TaskId TaskGraph::GetId(const Task& task) const
{
    const auto it = m_ids.find(&task);
    ASSERT_MSG(it != m_ids.end(), "TaskGraph::GetId: Task not found");
    return it->second;
}

const Task& TaskGraph::GetTask(TaskId id) const
{
    ASSERT_MSG(id < m_tasks.size(), "TaskGraph::GetTask: Invalid task ID");
    return *m_tasks[id];
}

bool TaskGraph::HasCycles() const
{
    try {
        SortVertices(m_graph->graph);
    } catch (const boost::not_a_dag&) {
        return true;
    }
    return false;
}

std::vector<const Task*> TaskGraph::GetTopologicalOrder(bool reverse) const
{
    std::vector<std::size_t> vertices;
    try {
        vertices = SortVertices(m_graph->graph);
    } catch (const boost::not_a_dag&) {
        ASSERT_MSG(false, "TaskGraph::GetTopologicalOrder: task graph has cycles");
    }
    std::vector<const Task*> result;
    result.reserve(vertices.size());
    for (const std::size_t vertex : vertices) {
        result.push_back(m_tasks[vertex]);
    }
    if (!reverse) {
        std::reverse(result.begin(), result.end());
    }
    return result;
}

const TaskGraph::DependencySet* TaskGraph::FindIncomingDependencies(const Task& task) const
{
    const auto it = m_incoming.find(&task);
    return it == m_incoming.end() ? nullptr : &it->second;
}

const TaskGraph::DependencySet* TaskGraph::FindOutgoingDependencies(const Task& task) const
{
    const auto it = m_outgoing.find(&task);
    return it == m_outgoing.end() ? nullptr : &it->second;
}

const TaskGraph::OriginSet* TaskGraph::FindTimingOrigins(const Task& task) const
{
    const auto it = m_timingOrigins.find(&task);
    return it == m_timingOrigins.end() ? nullptr : &it->second;
}

TaskGraph::DependencySet TaskGraph::GetIncomingDependencies(const Task& task) const
{
    const DependencySet* found = FindIncomingDependencies(task);
    return found != nullptr ? *found : DependencySet();
}

TaskGraph::DependencySet TaskGraph::GetOutgoingDependencies(const Task& task) const
{
    const DependencySet* found = FindOutgoingDependencies(task);
    return found != nullptr ? *found : DependencySet();
}

TaskGraph::OriginSet TaskGraph::GetTimingOrigins(const Task& task) const
{
    const OriginSet* found = FindTimingOrigins(task);
    return found != nullptr ? *found : OriginSet();
}

std::vector<const Task*> TaskGraph::MakeSchedulingOrder() const
{
    // Kahn's algorithm; of the ready tasks the highest priority goes first, then the
    // first in object order (the lowest id).
    const auto later = [](const Task* a, const Task* b) {
        if (a->priority() != b->priority()) {
            return a->priority() < b->priority();
        }
        return Object::Less{}(b, a);
    };
    std::priority_queue<const Task*, std::vector<const Task*>, decltype(later)> ready(later);
    std::unordered_map<const Task*, std::int32_t> counts;
    for (const Task* task : m_project.GetTasks(true)) {
        if (task->IsSumTask()) {
            continue;
        }
        std::int32_t count = 0;
        if (const DependencySet* incoming = FindIncomingDependencies(*task)) {
            for (const Dependency* dependency : *incoming) {
                if (const OriginSet* origins = FindTimingOrigins(*dependency->GetPredecessor())) {
                    count += static_cast<std::int32_t>(origins->size());
                }
            }
        }
        counts[task] = count;
        if (count == 0) {
            ready.push(task);
        }
    }
    std::vector<const Task*> order;
    order.reserve(counts.size());
    while (!ready.empty()) {
        const Task* task = ready.top();
        ready.pop();
        order.push_back(task);
        const DependencySet* outgoing = FindOutgoingDependencies(*task);
        if (outgoing == nullptr) {
            continue;
        }
        for (const Dependency* dependency : *outgoing) {
            const OriginSet* origins = FindTimingOrigins(*dependency->successor());
            if (origins == nullptr) {
                continue;
            }
            for (const Task* origin : *origins) {
                const auto it = counts.find(origin);
                if (it != counts.end() && --it->second == 0) {
                    ready.push(origin);
                }
            }
        }
    }
    return order;
}

bool IsValidTaskParent(const Project& project, const Task& parent, const Task& child)
{
    return !TaskGraph(project, &parent, &child).HasCycles();
}

bool CanAddDependency(const Project& project, const Task& predecessor, const Task& successor)
{
    if (&predecessor == &successor) {
        return false;
    }
    return !TaskGraph(project, nullptr, nullptr, &predecessor, &successor).HasCycles();
}

}  // namespace mw::domain
