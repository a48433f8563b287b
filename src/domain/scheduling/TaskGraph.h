#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "utils/DepthFirst.h"

namespace mw::domain {

class Dependency;
class Project;
class Task;

/// Whether the task hangs directly below the project (or in no tree at all): a top-level task.
bool IsRootTask(const Task& task);

/// A directed graph over all tasks of a project: child-to-parent edges of the task tree
/// and edges from each hard dependency's predecessor to the leaf tasks of its successor.
/// Built for one operation (a scheduling run or a what-if test); it does not follow later
/// changes of the project.
class TaskGraph {
public:
    /// Vertex index: tasks in Project::GetTasks(true) order from 0, then the root task.
    using TaskId = std::size_t;
    using OriginSet = std::unordered_set<const Task*>;
    using DependencySet = std::unordered_set<const Dependency*>;
    /// Tasks or links held by the graph, valid while it lives; each element once.
    using TaskRange = std::span<const Task* const>;
    using DependencyRange = std::span<const Dependency* const>;
    /// The predecessor and the successor of a hard dependency that is not made yet.
    using LinkEnds = std::pair<const Task*, const Task*>;

    /// `extraParent`/`extraChild` build the graph as if the child stood under the parent;
    /// `extraPredecessor`/`extraSuccessor` add an edge as if a hard dependency linked them.
    /// Each pair is given together or not at all.
    explicit TaskGraph(const Project& project, const Task* extraParent = nullptr, const Task* extraChild = nullptr,
                       const Task* extraPredecessor = nullptr, const Task* extraSuccessor = nullptr);
    /// The graph as if a hard dependency linked each of `extraLinks`.
    TaskGraph(const Project& project, const std::vector<LinkEnds>& extraLinks);
    TaskGraph(const TaskGraph&) = delete;
    TaskGraph& operator=(const TaskGraph&) = delete;
    ~TaskGraph();

    /// Fails with "TaskGraph::GetId: Task not found" for a task outside the graph.
    TaskId GetId(const Task& task) const;
    /// Fails with "TaskGraph::GetTask: Invalid task ID".
    const Task& GetTask(TaskId id) const;
    bool HasCycles() const;
    /// Every task after the tasks with edges into it; reversed with `reverse`.
    /// Fails with "TaskGraph::GetTopologicalOrder: task graph has cycles".
    std::vector<const Task*> GetTopologicalOrder(bool reverse) const;
    DependencySet GetIncomingDependencies(const Task& task) const;
    DependencySet GetOutgoingDependencies(const Task& task) const;
    /// The leaf tasks whose timing makes up the task's timing; empty for the root task.
    OriginSet GetTimingOrigins(const Task& task) const;
    /// The leaf tasks in dependency order, ready tasks by higher priority, then lower id.
    /// Tasks on a cycle are left out.
    std::vector<const Task*> MakeSchedulingOrder() const;

    // Lookups without copies, for the scheduler's passes; empty for a task outside the graph.
    DependencyRange FindIncomingDependencies(const Task& task) const;
    DependencyRange FindOutgoingDependencies(const Task& task) const;
    TaskRange FindTimingOrigins(const Task& task) const;

    const Project& GetProject() const { return m_project; }

private:
    using Index = std::uint32_t;
    /// Where a vertex's leaves lie in the leaf list: [begin, end).
    using Range = std::pair<Index, Index>;
    /// Each vertex's child tasks in the project's tree; only the build reads them.
    using ChildTasks = utils::GroupedValues<const Task*>;

    void Build(const Task* extraParent, const Task* extraChild, const std::vector<LinkEnds>& extraLinks);
    ChildTasks CollectTasks();
    void CollectTimingOrigins(const ChildTasks& children, const Task* extraParent, const Task* extraChild);
    void AddEdge(const Task& from, const Task& to);
    /// The vertex of a task, or the vertex count for a task outside the graph.
    Index FindIndex(const Task& task) const;
    /// utils::VisitDepthFirst over the edges.
    template <class Finish>
    bool VisitEdgesDepthFirst(Finish&& finish) const;

    const Project& m_project;
    boost::unordered_flat_map<const Task*, Index> m_ids;
    std::vector<const Task*> m_tasks;
    /// Every edge, in the order it was added (which the depth-first sort follows).
    std::vector<std::pair<Index, Index>> m_edges;
    /// Per vertex: its leaves (each subtree's leaves lie side by side in depth-first order),
    /// and the hard links into and out of a leaf.
    std::vector<Range> m_originRanges;
    std::vector<const Task*> m_origins;
    utils::GroupedValues<const Dependency*> m_incoming;
    utils::GroupedValues<const Dependency*> m_outgoing;
};

// IsValidTaskParent and CanAddDependency answer as HasCycles of the what-if graph, but
// search only from the edges that the edit adds, in time linear in what they reach. That
// is exact while the project's own graph has no cycle, which the checked edits keep; in a
// project read with a cycle they refuse only what closes a cycle through the new edges.

/// No cycle when `child` is moved under `parent`.
bool IsValidTaskParent(const Project& project, const Task& parent, const Task& child);
/// False for the same task, or when a hard link from `predecessor` to `successor` would
/// close a cycle.
bool CanAddDependency(const Project& project, const Task& predecessor, const Task& successor);
/// True when the graph with hard links for all of `links` has no cycle, in one pass over
/// the whole graph: then each of them, made in turn, passes CanAddDependency. False also
/// when an end is not a task of the project's tree.
bool CanAddDependencies(const Project& project, const std::vector<TaskGraph::LinkEnds>& links);
/// True when no graph on the way through `moves` (child, new parent) made in turn has a
/// cycle, checked in one pass over the whole graph: then each move, made in turn, passes
/// IsValidTaskParent. False also for a null, the root task as a child, a task moved under
/// itself, or a task outside the project's tree.
bool CanSetTaskParents(const Project& project, const std::vector<TaskGraph::LinkEnds>& moves);

/// Answers CanAddDependency for many pairs from one look at the project: for one
/// predecessor at a time, it collects once what reaches that predecessor along the graph's
/// edges, and then answers each successor in constant time. AddLink keeps it current as
/// hard links are made. Tasks are those of the project's tree when it is built; for a task
/// outside them CanLink asks CanAddDependency. Does not follow other changes of the project.
class LinkReachability {
public:
    explicit LinkReachability(const Project& project);
    LinkReachability(const LinkReachability&) = delete;
    LinkReachability& operator=(const LinkReachability&) = delete;
    ~LinkReachability();

    /// Linear in the tasks and links.
    void SetPredecessor(const Task& predecessor);
    /// CanAddDependency(project, predecessor, successor) for the predecessor last set, with
    /// the links given to AddLink as made. Fails "m_predecessor" before SetPredecessor.
    bool CanLink(const Task& successor) const;
    /// Takes a hard link with `min` from `predecessor` to `successor` as made. A link from
    /// the predecessor last set leaves what reaches it as it is; after a link from another
    /// task, the next CanLink collects again.
    void AddLink(const Task& predecessor, const Task& successor);

private:
    using Index = std::uint32_t;
    /// Vertex 2i stands for the task of index i, 2i + 1 for it and every task under it.
    Index FindIndex(const Task& task) const;
    void CollectReaching() const;

    const Project& m_project;
    boost::unordered_flat_map<const Task*, Index> m_ids;
    /// Per vertex, the vertices with an edge into it.
    std::vector<std::vector<Index>> m_incoming;
    const Task* m_predecessor = nullptr;
    /// Per vertex, whether it reaches the predecessor's own vertex; stale when m_dirty.
    mutable std::vector<bool> m_reaching;
    mutable bool m_dirty = true;
};

/// For a project read from a file, whose hard links may close cycles (the checked edits
/// never make one): when they do, the hard links are taken again in the tree's order, each
/// only where it closes no cycle, and every other one is made soft with a repair note.
/// Returns the links made soft; a project without such a cycle is left as it is.
std::vector<Dependency*> SoftenHardLinkCycles(Project& project);

}  // namespace mw::domain
