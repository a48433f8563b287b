#include "domain/scheduling/TaskGraph.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "domain/core/Repair.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "utils/DepthFirst.h"
#include "utils/Exception.h"

namespace mw::domain {

bool IsRootTask(const Task& task)
{
    return task.parent() == nullptr || task.parent()->parent() == nullptr;
}

TaskGraph::TaskGraph(const Project& project, const Task* extraParent, const Task* extraChild,
                     const Task* extraPredecessor, const Task* extraSuccessor)
    : m_project(project)
{
    ASSERT((extraParent ? true : false) == (extraChild ? true : false));
    ASSERT((extraPredecessor ? true : false) == (extraSuccessor ? true : false));
    std::vector<LinkEnds> extraLinks;
    if (extraPredecessor != nullptr) {
        extraLinks.emplace_back(extraPredecessor, extraSuccessor);
    }
    Build(extraParent, extraChild, extraLinks);
}

TaskGraph::TaskGraph(const Project& project, const std::vector<LinkEnds>& extraLinks) : m_project(project)
{
    for (const auto& [predecessor, successor] : extraLinks) {
        ASSERT(predecessor != nullptr && successor != nullptr);
    }
    Build(nullptr, nullptr, extraLinks);
}

void TaskGraph::Build(const Task* extraParent, const Task* extraChild, const std::vector<LinkEnds>& extraLinks)
{
    const ChildTasks children = CollectTasks();
    const auto count = static_cast<Index>(m_tasks.size());
    m_originRanges.assign(count, Range(0, 0));
    const Task* root = m_project.rootTask();
    const Index taskCount = root != nullptr ? count - 1 : count;

    // Tree edges, child to parent; a moved child leaves its old parent for the new one.
    for (Index vertex = 0; vertex < taskCount; ++vertex) {
        for (const Task* child : children[vertex]) {
            if (child != extraChild) {
                AddEdge(*child, *m_tasks[vertex]);
            }
        }
    }
    if (extraParent != nullptr) {
        AddEdge(*extraChild, *extraParent);
        if (HasCycles()) {
            // Only a what-if move can make the tree cyclic; HasCycles reports it.
            return;
        }
        // The root task takes no tree edges and has no timing origins to hand on.
        ASSERT(extraChild != root);
    }
    CollectTimingOrigins(children, extraParent, extraChild);

    // Hard dependencies, from the predecessor to the leaves behind the successor. The
    // links of each leaf are grouped in the order they were met.
    std::vector<std::pair<Index, const Dependency*>> incoming;
    std::vector<std::pair<Index, const Dependency*>> outgoing;
    for (Index vertex = 0; vertex < taskCount; ++vertex) {
        const Task* task = m_tasks[vertex];
        for (const Dependency* dependency : task->successors()) {
            // A link is an edge only when whole: a damaged file's task may still list one
            // that names another predecessor, or none, until validation mends the lists.
            if (!dependency->hard() || !dependency->min() || dependency->successor() == nullptr ||
                dependency->GetPredecessor() != task) {
                continue;
            }
            for (const Task* origin : FindTimingOrigins(*dependency->successor())) {
                AddEdge(*task, *origin);
                incoming.emplace_back(m_edges.back().second, dependency);
            }
            for (const Task* origin : FindTimingOrigins(*task)) {
                outgoing.emplace_back(FindIndex(*origin), dependency);
            }
        }
    }
    m_incoming = utils::GroupedValues<const Dependency*>(count, incoming);
    m_outgoing = utils::GroupedValues<const Dependency*>(count, outgoing);

    for (const auto& [predecessor, successor] : extraLinks) {
        for (const Task* origin : FindTimingOrigins(*successor)) {
            AddEdge(*predecessor, *origin);
        }
    }
}

TaskGraph::ChildTasks TaskGraph::CollectTasks()
{
    // Project::GetTasks(true)'s order (depth first, parents before their children), each
    // task's child tasks listed once: telling a task child from a link or a haul reads the
    // child object, which is the costly part of the walk.
    const Task* root = m_project.rootTask();
    if (root == nullptr) {
        return {};
    }
    std::vector<const Task*> pending;
    std::vector<std::pair<Index, const Task*>> children;
    const auto listChildren = [&](const Task& task, Index vertex) {
        const std::size_t first = pending.size();
        for (const Object* child : task.children()) {
            if (const Task* childTask = AsTask(child)) {
                children.emplace_back(vertex, childTask);
                pending.push_back(childTask);
            }
        }
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    };
    // The root task's vertex comes last, after every task under it.
    constexpr Index kRootPlaceholder = ~Index(0);
    listChildren(*root, kRootPlaceholder);
    while (!pending.empty()) {
        const Task* task = pending.back();
        pending.pop_back();
        const auto vertex = static_cast<Index>(m_tasks.size());
        m_ids.emplace(task, vertex);
        m_tasks.push_back(task);
        listChildren(*task, vertex);
    }
    const auto rootVertex = static_cast<Index>(m_tasks.size());
    m_ids.emplace(root, rootVertex);
    m_tasks.push_back(root);
    for (auto& [vertex, child] : children) {
        if (vertex == kRootPlaceholder) {
            vertex = rootVertex;
        }
    }
    return ChildTasks(m_tasks.size(), children);
}

void TaskGraph::CollectTimingOrigins(const ChildTasks& children, const Task* extraParent, const Task* extraChild)
{
    // Depth first over the tree as the graph takes it, so that the leaves under each task
    // lie side by side: a task's origins are one stretch of the leaf list.
    if (m_tasks.empty()) {
        return;
    }
    struct Step {
        Index vertex;
        bool leave;
    };
    std::vector<Step> steps;
    const auto enterChildren = [&](Index vertex) {
        const std::size_t mark = steps.size();
        if (m_tasks[vertex] == extraParent) {
            steps.push_back({static_cast<Index>(GetId(*extraChild)), false});
        }
        const TaskRange childTasks = children[vertex];
        for (auto it = childTasks.rbegin(); it != childTasks.rend(); ++it) {
            if (*it != extraChild) {
                steps.push_back({static_cast<Index>(GetId(**it)), false});
            }
        }
        return steps.size() > mark;
    };
    enterChildren(static_cast<Index>(m_tasks.size() - 1));
    m_origins.reserve(m_tasks.size());
    while (!steps.empty()) {
        const Step step = steps.back();
        steps.pop_back();
        Range& range = m_originRanges[step.vertex];
        if (step.leave) {
            range.second = static_cast<Index>(m_origins.size());
            continue;
        }
        range.first = static_cast<Index>(m_origins.size());
        steps.push_back({step.vertex, true});
        if (!enterChildren(step.vertex)) {
            steps.pop_back();
            m_origins.push_back(m_tasks[step.vertex]);
            range.second = range.first + 1;
        }
    }
}

TaskGraph::~TaskGraph() = default;

void TaskGraph::AddEdge(const Task& from, const Task& to)
{
    m_edges.emplace_back(static_cast<Index>(GetId(from)), static_cast<Index>(GetId(to)));
}

TaskGraph::Index TaskGraph::FindIndex(const Task& task) const
{
    const auto it = m_ids.find(&task);
    return it == m_ids.end() ? static_cast<Index>(m_tasks.size()) : it->second;
}

template <class Finish>
bool TaskGraph::VisitEdgesDepthFirst(Finish&& finish) const
{
    return utils::VisitDepthFirst(utils::GroupedValues<Index>(m_tasks.size(), m_edges), m_tasks.size(), finish);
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
    return !VisitEdgesDepthFirst([](std::size_t) {});
}

std::vector<const Task*> TaskGraph::GetTopologicalOrder(bool reverse) const
{
    // Finishing order: sinks first.
    std::vector<const Task*> result;
    result.reserve(m_tasks.size());
    const bool acyclic = VisitEdgesDepthFirst([&](std::size_t vertex) { result.push_back(m_tasks[vertex]); });
    ASSERT_MSG(acyclic, "TaskGraph::GetTopologicalOrder: task graph has cycles");
    if (!reverse) {
        std::reverse(result.begin(), result.end());
    }
    return result;
}

TaskGraph::DependencyRange TaskGraph::FindIncomingDependencies(const Task& task) const
{
    return m_incoming[FindIndex(task)];
}

TaskGraph::DependencyRange TaskGraph::FindOutgoingDependencies(const Task& task) const
{
    return m_outgoing[FindIndex(task)];
}

TaskGraph::TaskRange TaskGraph::FindTimingOrigins(const Task& task) const
{
    const Index vertex = FindIndex(task);
    if (vertex == m_tasks.size()) {
        return {};
    }
    const auto [first, last] = m_originRanges[vertex];
    return {m_origins.data() + first, last - first};
}

TaskGraph::DependencySet TaskGraph::GetIncomingDependencies(const Task& task) const
{
    const DependencyRange found = FindIncomingDependencies(task);
    return DependencySet(found.begin(), found.end());
}

TaskGraph::DependencySet TaskGraph::GetOutgoingDependencies(const Task& task) const
{
    const DependencyRange found = FindOutgoingDependencies(task);
    return DependencySet(found.begin(), found.end());
}

TaskGraph::OriginSet TaskGraph::GetTimingOrigins(const Task& task) const
{
    const TaskRange found = FindTimingOrigins(task);
    return OriginSet(found.begin(), found.end());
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
    // The leaves of the tree the graph was made of (the root task is the last vertex).
    // Per vertex the edges still to pass; -1 for a vertex outside the order.
    std::vector<std::int32_t> counts(m_tasks.size(), -1);
    std::size_t ordered = 0;
    for (Index vertex = 0; vertex + 1 < m_tasks.size(); ++vertex) {
        const Range origins = m_originRanges[vertex];
        const Task* task = m_tasks[vertex];
        if (origins.second != origins.first + 1 || m_origins[origins.first] != task) {
            continue;
        }
        ++ordered;
        std::int32_t count = 0;
        for (const Dependency* dependency : m_incoming[vertex]) {
            count += static_cast<std::int32_t>(FindTimingOrigins(*dependency->GetPredecessor()).size());
        }
        counts[vertex] = count;
        if (count == 0) {
            ready.push(task);
        }
    }
    std::vector<const Task*> order;
    order.reserve(ordered);
    while (!ready.empty()) {
        const Task* task = ready.top();
        ready.pop();
        order.push_back(task);
        for (const Dependency* dependency : FindOutgoingDependencies(*task)) {
            for (const Task* origin : FindTimingOrigins(*dependency->successor())) {
                const Index vertex = FindIndex(*origin);
                if (vertex != m_tasks.size() && counts[vertex] > 0 && --counts[vertex] == 0) {
                    ready.push(origin);
                }
            }
        }
    }
    return order;
}

namespace {

/// Whether a dependency that `predecessor` lists is an edge of the graph: hard, with `min`,
/// whole (from `predecessor` itself) and to a task that has timing origins.
bool IsGraphEdge(const Task& predecessor, const Dependency& dependency)
{
    const Task* successor = dependency.successor();
    return dependency.hard() && dependency.min() && successor != nullptr && !IsRootTask(*successor) &&
           dependency.GetPredecessor() == &predecessor;
}

/// The task tree the graph is made of: as it stands, or with `movedChild` under `newParent`.
class TreeView {
public:
    explicit TreeView(const Task& root, const Task* movedChild = nullptr, const Task* newParent = nullptr)
        : m_root(root), m_movedChild(movedChild), m_newParent(newParent)
    {
    }

    /// The end of the task's tree edge; null for none, as the root task takes no edges.
    const Task* GetParent(const Task& task) const
    {
        const Task* parent = &task == m_movedChild ? m_newParent : AsTask(task.parent());
        return parent == &m_root ? nullptr : parent;
    }

    template <class F>
    void ForEachChild(const Task& task, F&& action) const
    {
        for (const Object* child : task.children()) {
            if (child == m_movedChild) {
                continue;
            }
            if (const Task* childTask = AsTask(child)) {
                action(*childTask);
            }
        }
        if (&task == m_newParent) {
            action(*m_movedChild);
        }
    }

private:
    const Task& m_root;
    const Task* m_movedChild;
    const Task* m_newParent;
};

/// A search along the graph's edges without building the graph. A hard link leads to every
/// leaf under its successor, and the leaves climb to every task in between, so the link
/// reaches the successor's whole subtree at once. Each task is reached once and its subtree
/// walked once: the cost is linear in what the search reaches.
class EdgeSearch {
public:
    explicit EdgeSearch(const TreeView& tree) : m_tree(tree) {}

    /// Reaches the task and every task under it.
    void ReachSubtree(const Task& top)
    {
        std::vector<const Task*> pending{&top};
        while (!pending.empty()) {
            const Task* task = pending.back();
            pending.pop_back();
            if (!m_covered.insert(task).second) {
                continue;
            }
            Reach(*task);
            m_tree.ForEachChild(*task, [&](const Task& child) { pending.push_back(&child); });
        }
    }

    /// Reaches the ends of the task's edges, without the task itself.
    void ReachEdgeEnds(const Task& task)
    {
        if (const Task* parent = m_tree.GetParent(task)) {
            Reach(*parent);
        }
        for (const Dependency* dependency : task.successors()) {
            if (IsGraphEdge(task, *dependency)) {
                ReachSubtree(*dependency->successor());
            }
        }
    }

    /// Follows the edges from what is reached until `isTarget` holds for a reached task.
    template <class F>
    bool Find(F&& isTarget)
    {
        while (!m_pending.empty()) {
            const Task* task = m_pending.back();
            m_pending.pop_back();
            if (isTarget(*task)) {
                return true;
            }
            ReachEdgeEnds(*task);
        }
        return false;
    }

private:
    void Reach(const Task& task)
    {
        if (m_reached.insert(&task).second) {
            m_pending.push_back(&task);
        }
    }

    const TreeView& m_tree;
    std::unordered_set<const Task*> m_reached;
    std::unordered_set<const Task*> m_covered;
    std::vector<const Task*> m_pending;
};

/// The task is the project's root task or lies under it.
bool IsInTaskTree(const Project& project, const Task& task)
{
    const Task* root = project.rootTask();
    return root != nullptr && root->IsAncestorOf(task);
}

/// HasCycles of the graph with hard links for `links` (tasks of the project's tree), found
/// in a lean copy: each task stands for itself (vertex 2i) and for its whole subtree
/// (2i + 1), which a link enters instead of reaching each leaf. The copy has a cycle
/// exactly when the graph has one, and it grows with the tasks and links only.
/// Each of `moves` (child, new parent) adds the child under the new parent as well, keeping
/// it under its old one: the union of every tree that the moves pass through in turn.
bool HasCycleWithLinks(const Project& project, const std::vector<TaskGraph::LinkEnds>& links,
                       const std::vector<TaskGraph::LinkEnds>& moves = {})
{
    const Task& root = *project.rootTask();
    std::vector<const Task*> tasks{&root};
    for (const Task* task : project.GetTasks(true)) {
        tasks.push_back(task);
    }
    std::unordered_map<const Task*, std::size_t> ids;
    ids.reserve(tasks.size());
    for (std::size_t id = 0; id < tasks.size(); ++id) {
        ids.emplace(tasks[id], id);
    }
    std::unordered_multimap<const Task*, const Task*> extraSuccessors;
    for (const auto& [predecessor, successor] : links) {
        extraSuccessors.emplace(predecessor, successor);
    }
    std::unordered_multimap<const Task*, const Task*> extraParents;
    std::unordered_multimap<const Task*, const Task*> extraChildren;
    for (const auto& [child, parent] : moves) {
        extraParents.emplace(child, parent);
        extraChildren.emplace(parent, child);
    }
    const auto appendEdgeEnds = [&](std::size_t vertex, std::vector<std::size_t>& ends) {
        const Task& task = *tasks[vertex / 2];
        if (vertex % 2 == 1) {
            ends.push_back(vertex - 1);
            for (const Object* child : task.children()) {
                if (const Task* childTask = AsTask(child)) {
                    ends.push_back(2 * ids.at(childTask) + 1);
                }
            }
            const auto [first, last] = extraChildren.equal_range(&task);
            for (auto it = first; it != last; ++it) {
                ends.push_back(2 * ids.at(it->second) + 1);
            }
            return;
        }
        // A link to the root task, or to a task outside the tree, has no leaves to reach.
        const auto enter = [&](const Task& successor) {
            if (IsRootTask(successor)) {
                return;
            }
            if (const auto it = ids.find(&successor); it != ids.end()) {
                ends.push_back(2 * it->second + 1);
            }
        };
        // As in the graph, the root task takes no tree edge and gives none of its links.
        if (&task != &root) {
            if (const auto* parent = AsTask(task.parent()); parent != &root) {
                ends.push_back(2 * ids.at(parent));
            }
            const auto [firstParent, lastParent] = extraParents.equal_range(&task);
            for (auto it = firstParent; it != lastParent; ++it) {
                if (it->second != &root) {
                    ends.push_back(2 * ids.at(it->second));
                }
            }
            for (const Dependency* dependency : task.successors()) {
                if (IsGraphEdge(task, *dependency)) {
                    enter(*dependency->successor());
                }
            }
        }
        const auto [first, last] = extraSuccessors.equal_range(&task);
        for (auto it = first; it != last; ++it) {
            enter(*it->second);
        }
    };

    return !utils::VisitDepthFirst(2 * tasks.size(), appendEdgeEnds, [](std::size_t) {});
}

}  // namespace

bool IsValidTaskParent(const Project& project, const Task& parent, const Task& child)
{
    const Task* root = project.rootTask();
    if (!IsInTaskTree(project, parent) || !IsInTaskTree(project, child) || &child == root) {
        // Not a move inside the tree: the full graph gives its answer or its error.
        return !TaskGraph(project, &parent, &child).HasCycles();
    }
    if (child.IsAncestorOf(parent)) {
        return false;
    }
    const Task* oldParent = child.GetTaskParent();
    std::unordered_set<const Task*> oldAncestors;
    for (const Task* task = oldParent; task != root; task = task->GetTaskParent()) {
        oldAncestors.insert(task);
    }
    // The tasks that become ancestors of the child. Only a task under the child and one of
    // these become related in the tree, so a new cycle takes a link between two such
    // tasks; without any, the move opens no path that the graph did not have.
    std::unordered_set<const Task*> newAncestors;
    for (const Task* task = &parent; task != root && oldAncestors.count(task) == 0; task = task->GetTaskParent()) {
        newAncestors.insert(task);
    }
    if (newAncestors.empty()) {
        return true;
    }
    const TreeView moved(*root, &child, &parent);
    // A link going down, into the child's subtree from a new ancestor or from what that
    // reaches: the cycle climbs back up through the child.
    EdgeSearch fromChild(moved);
    fromChild.ReachEdgeEnds(child);
    if (fromChild.Find([&](const Task& task) { return &task == &child; })) {
        return false;
    }
    // A link going up, into a new ancestor, which now leads to every leaf under the child:
    // a cycle when its predecessor is reached from the child's subtree.
    EdgeSearch fromSubtree(moved);
    fromSubtree.ReachSubtree(child);
    return !fromSubtree.Find([&](const Task& task) {
        const auto& links = task.successors();
        return std::any_of(links.begin(), links.end(), [&](const Dependency* dependency) {
            return IsGraphEdge(task, *dependency) && newAncestors.count(dependency->successor()) != 0;
        });
    });
}

bool CanAddDependency(const Project& project, const Task& predecessor, const Task& successor)
{
    if (&predecessor == &successor) {
        return false;
    }
    if (!IsInTaskTree(project, predecessor) || !IsInTaskTree(project, successor)) {
        // The full graph has no vertex for such a task and says so.
        return !TaskGraph(project, nullptr, nullptr, &predecessor, &successor).HasCycles();
    }
    if (IsRootTask(successor)) {
        // The root task has no timing origins: the link would add no edge.
        return true;
    }
    // The new edges lead from the predecessor to the successor's leaves: a cycle when the
    // predecessor is reached from them.
    const TreeView tree(*project.rootTask());
    EdgeSearch search(tree);
    search.ReachSubtree(successor);
    return !search.Find([&](const Task& task) { return &task == &predecessor; });
}

bool CanAddDependencies(const Project& project, const std::vector<TaskGraph::LinkEnds>& links)
{
    for (const auto& [predecessor, successor] : links) {
        if (predecessor == nullptr || successor == nullptr || !IsInTaskTree(project, *predecessor) ||
            !IsInTaskTree(project, *successor)) {
            return false;
        }
    }
    return !HasCycleWithLinks(project, links);
}

namespace {
constexpr std::uint32_t kNoIndex = std::numeric_limits<std::uint32_t>::max();
}

// The vertices mirror EdgeSearch: a task's own vertex leads to its parent's and into the
// subtree vertex of each hard successor; a subtree vertex leads to its task and to the
// subtree vertices of the children. So CanLink answers exactly as CanAddDependency does.
LinkReachability::LinkReachability(const Project& project) : m_project(project)
{
    const Task* root = project.rootTask();
    if (root == nullptr) {
        return;
    }
    std::vector<const Task*> tasks{root};
    for (const Task* task : project.GetTasks(true)) {
        tasks.push_back(task);
    }
    m_ids.reserve(tasks.size());
    for (std::size_t id = 0; id < tasks.size(); ++id) {
        m_ids.emplace(tasks[id], static_cast<Index>(id));
    }
    m_incoming.resize(2 * tasks.size());
    const TreeView tree(*root);
    for (Index id = 0; id < tasks.size(); ++id) {
        const Task& task = *tasks[id];
        const Index self = 2 * id;
        m_incoming[self].push_back(self + 1);
        tree.ForEachChild(task, [&](const Task& child) {
            if (const Index childId = FindIndex(child); childId != kNoIndex) {
                m_incoming[2 * childId + 1].push_back(self + 1);
            }
        });
        if (const Task* parent = tree.GetParent(task)) {
            if (const Index parentId = FindIndex(*parent); parentId != kNoIndex) {
                m_incoming[2 * parentId].push_back(self);
            }
        }
        for (const Dependency* dependency : task.successors()) {
            if (!IsGraphEdge(task, *dependency)) {
                continue;
            }
            if (const Index successorId = FindIndex(*dependency->successor()); successorId != kNoIndex) {
                m_incoming[2 * successorId + 1].push_back(self);
            }
        }
    }
}

LinkReachability::~LinkReachability() = default;

LinkReachability::Index LinkReachability::FindIndex(const Task& task) const
{
    const auto it = m_ids.find(&task);
    return it == m_ids.end() ? kNoIndex : it->second;
}

void LinkReachability::SetPredecessor(const Task& predecessor)
{
    if (&predecessor != m_predecessor) {
        m_predecessor = &predecessor;
        m_dirty = true;
    }
}

void LinkReachability::CollectReaching() const
{
    m_reaching.assign(m_incoming.size(), false);
    const Index start = 2 * FindIndex(*m_predecessor);
    std::vector<Index> pending{start};
    m_reaching[start] = true;
    while (!pending.empty()) {
        const Index vertex = pending.back();
        pending.pop_back();
        for (const Index from : m_incoming[vertex]) {
            if (!m_reaching[from]) {
                m_reaching[from] = true;
                pending.push_back(from);
            }
        }
    }
    m_dirty = false;
}

bool LinkReachability::CanLink(const Task& successor) const
{
    ASSERT(m_predecessor);
    if (&successor == m_predecessor) {
        return false;
    }
    const Index successorId = FindIndex(successor);
    if (successorId == kNoIndex || FindIndex(*m_predecessor) == kNoIndex) {
        return CanAddDependency(m_project, *m_predecessor, successor);
    }
    if (IsRootTask(successor)) {
        return true;
    }
    if (m_dirty) {
        CollectReaching();
    }
    // The link would lead from the predecessor into the successor's subtree.
    return !m_reaching[2 * successorId + 1];
}

void LinkReachability::AddLink(const Task& predecessor, const Task& successor)
{
    const Index predecessorId = FindIndex(predecessor);
    const Index successorId = FindIndex(successor);
    if (predecessorId == kNoIndex || successorId == kNoIndex || IsRootTask(successor)) {
        return;
    }
    m_incoming[2 * successorId + 1].push_back(2 * predecessorId);
    // A new path through the link starts at the predecessor, so only another task's link
    // can change what reaches the one set.
    if (&predecessor != m_predecessor) {
        m_dirty = true;
    }
}

std::vector<Dependency*> SoftenHardLinkCycles(Project& project)
{
    if (project.rootTask() == nullptr || !HasCycleWithLinks(project, {})) {
        return {};
    }
    // All soft first, so that the graph has no cycle and CanAddDependency is exact; then
    // each link made hard again where it may be. The kept ones end as they were stored.
    std::vector<Dependency*> links;
    for (const Task* task : project.GetTasks(true)) {
        for (Dependency* dependency : task->successors()) {
            if (IsGraphEdge(*task, *dependency)) {
                links.push_back(dependency);
            }
        }
    }
    for (Dependency* dependency : links) {
        dependency->hard.Assign(false);
    }
    std::vector<Dependency*> softened;
    for (Dependency* dependency : links) {
        const Task& predecessor = *dependency->GetPredecessor();
        const Task& successor = *dependency->successor();
        if (CanAddDependency(project, predecessor, successor)) {
            dependency->hard.Assign(true);
            continue;
        }
        dependency->hard.Assign(true);
        dependency->NotifyChange();
        dependency->hard.Assign(false);
        RecordRepair(*dependency, "hard link from " + Describe(predecessor) + " to " + Describe(successor) +
                                      " made soft: it closed a loop of hard links");
        softened.push_back(dependency);
    }
    return softened;
}

bool CanSetTaskParents(const Project& project, const std::vector<TaskGraph::LinkEnds>& moves)
{
    const Task* root = project.rootTask();
    for (const auto& [child, parent] : moves) {
        if (child == nullptr || parent == nullptr || child == parent || child == root ||
            !IsInTaskTree(project, *child) || !IsInTaskTree(project, *parent)) {
            return false;
        }
    }
    return !HasCycleWithLinks(project, {}, moves);
}

}  // namespace mw::domain
