/*
 * Checks the dependency graph built from a project: its ids, its orders, the leaf tasks that stand
 * for a sum task, and the what-if graphs that include a move or links not yet made. The small
 * tests build a plan by hand and compare exact results. The random tests use RandomPlan, which
 * makes its own project and edits it in transactions, and compare the quick checks with a slower
 * reference. CanAddDependency, CanAddDependencies and IsValidTaskParent are held to HasCycles of a
 * whole what-if graph, and LinkReachability is then held to CanAddDependency.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/core/Exception.h"
#include "domain/project/Project.h"
#include "domain/scheduling/TaskGraph.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "serialization/Transaction.h"
#include "SchedulingTestUtils.h"

namespace mw::domain::test {
namespace {

using Order = std::vector<const Task*>;

class TaskGraphTest : public SchedulingTest {
protected:
    // Sets the priority in a transaction of its own, so a graph must be built after the call to
    // see the new value.
    void SetPriority(Task& task, int priority)
    {
        InTransaction([&] { task.priority.Set(priority); });
    }
};

TEST_F(TaskGraphTest, OnlyTheRootTask)
{
    TaskGraph graph(GetProject());
    EXPECT_FALSE(graph.HasCycles());
    // The root task has a place in the topological order but not in the scheduling order, so a
    // project without tasks gives one entry there and none here.
    EXPECT_TRUE(graph.MakeSchedulingOrder().empty());
    EXPECT_EQ(graph.GetTopologicalOrder(false), (Order{GetProject().rootTask()}));
    EXPECT_EQ(graph.GetId(*GetProject().rootTask()), 0u);
    EXPECT_TRUE(graph.GetTimingOrigins(*GetProject().rootTask()).empty());
}

TEST_F(TaskGraphTest, IdsOriginsAndErrors)
{
    Task& sum = MakeTask();
    Task& a = MakeTask(&sum);
    Task& b = MakeTask(&sum);
    Task& single = MakeTask();
    TaskGraph graph(GetProject());
    // Ids follow creation order from 0, with the root after the last task: sum 0, a 1, b 2, single
    // 3, root 4. That makes 5 the first invalid id, which GetTask is given below.
    EXPECT_EQ(graph.GetId(sum), 0u);
    EXPECT_EQ(graph.GetId(b), 2u);
    EXPECT_EQ(graph.GetId(*GetProject().rootTask()), 4u);
    EXPECT_EQ(&graph.GetTask(3), &single);
    EXPECT_EQ(graph.GetTimingOrigins(sum), (TaskGraph::OriginSet{&a, &b}));
    // A leaf is its own only timing origin, while a sum task is represented by its leaves and does
    // not appear in its own set.
    EXPECT_EQ(graph.GetTimingOrigins(single), (TaskGraph::OriginSet{&single}));
    // Children come before their parents.
    const Order order = graph.GetTopologicalOrder(false);
    const auto position = [&](const Task* task) { return std::find(order.begin(), order.end(), task) - order.begin(); };
    EXPECT_LT(position(&a), position(&sum));
    EXPECT_LT(position(&b), position(&sum));
    const Order reversed = graph.GetTopologicalOrder(true);
    EXPECT_EQ(Order(reversed.rbegin(), reversed.rend()), order);

    // The message is compared as well as the type, hence the try block. ADD_FAILURE records a
    // failure when the call returns without throwing.
    try {
        graph.GetTask(5);
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "TaskGraph::GetTask: Invalid task ID");
    }
    // The graph was built before this task existed and does not pick it up, so looking up its id
    // must throw.
    Task& later = MakeTask();
    try {
        graph.GetId(later);
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "TaskGraph::GetId: Task not found");
    }
}

TEST_F(TaskGraphTest, WhatIfDependencies)
{
    Task& sum = MakeTask();
    Task& child = MakeTask(&sum);
    Task& other = MakeTask();
    Task& last = MakeTask();
    Link(child, other);
    struct Case {
        const char* name;
        const Task& predecessor;
        const Task& successor;
        bool allowed;
    };
    // With child -> other in place, other -> sum stands for other -> child and closes the loop
    // child -> other -> child. Links between a sum task and its own child are refused in both
    // directions, even without another link.
    const Case cases[] = {
        {"same task", other, other, false},
        {"sum to own child", sum, child, false},
        {"child to own parent", child, sum, false},
        {"closes a cycle", other, child, false},
        {"closes a cycle through the sum", other, sum, false},
        {"parallel link", child, last, true},
        {"extends the chain", other, last, true},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(CanAddDependency(GetProject(), test.predecessor, test.successor), test.allowed) << test.name;
    }
}

TEST_F(TaskGraphTest, WhatIfParents)
{
    Task& a = MakeTask();
    Task& b = MakeTask();
    Task& aChild = MakeTask(&a);
    Task& leaf = MakeTask();
    Task& empty = MakeTask();
    Link(b, leaf);
    EXPECT_FALSE(IsValidTaskParent(GetProject(), aChild, a));  // under its own descendant
    // With leaf under b, b becomes a sum task represented by leaf, so the link b -> leaf would
    // lead from leaf to itself.
    EXPECT_FALSE(IsValidTaskParent(GetProject(), b, leaf));    // under its hard predecessor
    EXPECT_TRUE(IsValidTaskParent(GetProject(), a, leaf));

    // The empty task becomes the sum task of the moved leaf.
    TaskGraph graph(GetProject(), &empty, &leaf);
    EXPECT_FALSE(graph.HasCycles());
    EXPECT_EQ(graph.GetTimingOrigins(empty), (TaskGraph::OriginSet{&leaf}));
    // The move must not drop the link b -> leaf, which still comes in at leaf under its new
    // parent.
    EXPECT_EQ(graph.GetIncomingDependencies(leaf).size(), 1u);
}

TEST_F(TaskGraphTest, WhatIfMoveHandsTheLeavesOverWithTheirLinks)
{
    // a {a1, a2}, b {b1 {b11}}, c; a2 moves under b1.
    Task& a = MakeTask();
    Task& a1 = MakeTask(&a);
    Task& a2 = MakeTask(&a);
    Task& b = MakeTask();
    Task& b1 = MakeTask(&b);
    Task& b11 = MakeTask(&b1);
    Task& c = MakeTask();
    // In the project as it stands, the links mean a1 and a2 -> c -> b11. After the move they mean
    // a1 -> c -> b11 and a2.
    const Dependency& intoB = Link(c, b);
    const Dependency& outOfA = Link(a, c);

    const TaskGraph graph(GetProject(), &b1, &a2);
    // This holds only if a2 gives up the link of its old parent. If it kept a -> c while gaining c
    // -> b, the loop a2 -> c -> a2 would appear.
    ASSERT_FALSE(graph.HasCycles());
    using Origins = TaskGraph::OriginSet;
    using Links = TaskGraph::DependencySet;
    // The moved leaf must leave the set of a and join the sets of both b1 and b, since origins are
    // gathered through all levels of sum tasks.
    const struct {
        const char* name;
        const Task& task;
        Origins origins;
    } cases[] = {
        {"old parent", a, Origins{&a1}}, {"left behind", a1, Origins{&a1}}, {"moved", a2, Origins{&a2}},
        {"new parent", b1, Origins{&b11, &a2}}, {"above it", b, Origins{&b11, &a2}}, {"elsewhere", c, Origins{&c}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(graph.GetTimingOrigins(test.task), test.origins) << test.name;
    }
    // The links go with the leaves: into every leaf under b, out of the leaves left under a.
    EXPECT_EQ(graph.GetIncomingDependencies(a2), (Links{&intoB}));
    EXPECT_EQ(graph.GetIncomingDependencies(b11), (Links{&intoB}));
    EXPECT_EQ(graph.GetOutgoingDependencies(a1), (Links{&outOfA}));
    EXPECT_TRUE(graph.GetOutgoingDependencies(a2).empty());
    EXPECT_EQ(graph.GetIncomingDependencies(c), (Links{&outOfA}));

    // The project itself is left as it is.
    const TaskGraph current(GetProject());
    // This graph is built without a what-if move and after the other one, so it would show a
    // change that the first had made to the project.
    EXPECT_EQ(current.GetTimingOrigins(a), (Origins{&a1, &a2}));
    EXPECT_EQ(current.GetTimingOrigins(b1), (Origins{&b11}));
}

TEST_F(TaskGraphTest, ReadyTasksByPriorityThenId)
{
    Task& low = MakeTask();
    Task& high = MakeTask();
    Task& equalFirst = MakeTask();
    Task& equalSecond = MakeTask();
    SetPriority(low, 0);
    SetPriority(high, 10);
    SetPriority(equalFirst, 0);
    SetPriority(equalSecond, 0);
    // Shows that id order alone would put low before high, so high can come first below only
    // through its priority. The three tasks with priority 0 then follow by id.
    ASSERT_LT(low.id(), high.id());
    EXPECT_EQ(TaskGraph(GetProject()).MakeSchedulingOrder(), (Order{&high, &low, &equalFirst, &equalSecond}));
}

TEST_F(TaskGraphTest, ALinkListedByATaskThatIsNotItsPredecessorIsNoEdge)
{
    // A damaged file's task lists its links by id before validation mends the lists: one of
    // them may name no predecessor yet, or another one. Taken as an edge, such a link closes
    // the loop below and its missing end is read when the tasks are ordered.
    Task& a = MakeTask();
    Task& b = MakeTask();
    Task& c = MakeTask();
    Link(b, c);
    // Made soft, because a hard c -> b would close a loop with b -> c. The fields are overwritten
    // below to produce the damaged state.
    Dependency& listed = Link(c, b, DependencyType::FinishStart, date::Seconds(0), false);
    for (Task* predecessor : {static_cast<Task*>(nullptr), &a}) {
        SCOPED_TRACE(predecessor == nullptr ? "no predecessor" : "another predecessor");
        listed.parent.Assign(predecessor);
        listed.hard.Assign(true);
        // The case depends on c still listing the link after its parent field has changed. Without
        // that entry, the graph would have nothing to ignore.
        ASSERT_EQ(std::count(c.successors().begin(), c.successors().end(), &listed), 1);
        {
            TaskGraph graph(GetProject());
            EXPECT_FALSE(graph.HasCycles());
            // Only b -> c counts as an edge, so a, b, c come out in id order. Had the listed link
            // counted as c -> b, neither b nor c could come first.
            EXPECT_EQ(graph.MakeSchedulingOrder(), (Order{&a, &b, &c}));
            EXPECT_TRUE(graph.FindIncomingDependencies(b).empty());
        }
        // Softened before c is put back as predecessor, so the link is at no moment a hard c -> b.
        // The next pass then starts from the state the link was created in.
        listed.hard.Assign(false);
        listed.parent.Assign(&c);
    }
}

TEST_F(TaskGraphTest, SumTasksActThroughTheirLeaves)
{
    Task& predecessors = MakeTask();
    Task& p1 = MakeTask(&predecessors);
    Task& p2 = MakeTask(&predecessors);
    Task& successors = MakeTask();
    Task& s1 = MakeTask(&successors);
    Task& s2 = MakeTask(&successors);
    Task& s3 = MakeTask(&successors);
    Task& soft = MakeTask();
    // Successor leaves first in id order: only the dependency can put them after p1 and p2.
    SetPriority(s1, 900);
    SetPriority(s2, 900);
    SetPriority(s3, 900);
    const Dependency& dependency = Link(predecessors, successors);
    Link(s3, soft, DependencyType::FinishStart, date::Seconds(0), false);

    TaskGraph graph(GetProject());
    for (const Task* leaf : {&s1, &s2, &s3}) {
        // The sets hold pointers, so each leaf must report the very link drawn between the sum
        // tasks, not a copy made for the leaf.
        EXPECT_EQ(graph.GetIncomingDependencies(*leaf), (TaskGraph::DependencySet{&dependency}));
    }
    for (const Task* leaf : {&p1, &p2}) {
        EXPECT_EQ(graph.GetOutgoingDependencies(*leaf), (TaskGraph::DependencySet{&dependency}));
    }
    // A soft link gives no edge, so it is missing at both of its ends.
    EXPECT_TRUE(graph.GetOutgoingDependencies(s3).empty());
    EXPECT_TRUE(graph.GetIncomingDependencies(soft).empty());
    // The task soft is ready from the start but has the highest id, so p1 and p2 go first. Once
    // both are done, s1 to s3 become ready and their priority of 900 puts them ahead of it. The
    // sum tasks themselves are not listed.
    EXPECT_EQ(graph.MakeSchedulingOrder(), (Order{&p1, &p2, &s1, &s2, &s3, &soft}));
}

// The checks search from the edited edges only; these cases hold them to HasCycles of the
// whole what-if graph on random plans.

/// What each check answered when it built the whole what-if graph.
bool FullGraphAllowsLink(const Project& project, const Task& predecessor, const Task& successor)
{
    // A link from a task to itself is refused before a graph is built. The two null arguments mean
    // that no move is tried, only the extra link.
    return &predecessor != &successor && !TaskGraph(project, nullptr, nullptr, &predecessor, &successor).HasCycles();
}

bool FullGraphAllowsParent(const Project& project, const Task& parent, const Task& child)
{
    return !TaskGraph(project, &parent, &child).HasCycles();
}

/// A project of its own with a few tasks in a random tree, linked and moved at random through
/// the public calls. Tasks are named by their index in `tasks`.
class RandomPlan {
public:
    // The generator is held by reference and must outlive the plan. Plans sharing one generator
    // continue its sequence, so each gets different draws.
    RandomPlan(std::mt19937& random, std::unique_ptr<serialization::StateManager> manager)
        : m_random(random), m_manager(std::move(manager))
    {
        Change([&] {
            m_project = new Project(*m_manager);
            m_project->NotifyCreated();
        });
        const int count = Draw(4, 11);
        for (int i = 0; i < count; ++i) {
            // About a third at the top, the others under a task drawn so far.
            Task* parent = tasks.empty() || Draw(0, 2) == 0 ? nullptr : tasks[Draw(0, Last())];
            Change([&] {
                Task* task = parent != nullptr ? new Task(*parent) : new Task(*m_project);
                task->NotifyCreated();
                tasks.push_back(task);
            });
        }
    }

    Project& GetProject() { return *m_project; }
    // Both ends are included, and low must not exceed high. Draw(0, Last()) therefore needs at
    // least one task; the constructor tests for an empty list before it draws a parent.
    int Draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    int Last() const { return static_cast<int>(tasks.size()) - 1; }
    Task& Any() { return *tasks[Draw(0, Last())]; }
    /// A task, or the root task once in a while.
    Task& AnyOrRoot() { return Draw(0, 5) == 0 ? *m_project->rootTask() : Any(); }

    /// Runs `action` in a committed transaction; a domain error rolls it back and comes back.
    template <class F>
    std::optional<ExceptionCode> Change(F&& action)
    {
        // On an Exception the function returns before Commit, so the transaction ends uncommitted.
        // Other exception types are not caught and pass through to the caller. An empty result
        // means the edit was committed.
        serialization::Transaction transaction(m_manager->GetTransactionManager());
        try {
            action();
        } catch (const Exception& error) {
            return error.GetCode();
        }
        transaction.Commit("random edit");
        return std::nullopt;
    }

    std::string Name(const Task& task) const
    {
        // Whatever is not in `tasks` is called "root", so a task created outside the constructor
        // would get that name too.
        const auto it = std::find(tasks.begin(), tasks.end(), &task);
        return it == tasks.end() ? "root" : std::to_string(it - tasks.begin());
    }

    /// The tree and the links, for a failure message.
    std::string Describe() const
    {
        std::ostringstream text;
        for (const Task* task : tasks) {
            text << Name(*task) << " under " << Name(*task->GetTaskParent()) << ":";
            for (const Dependency* dependency : task->successors()) {
                text << " -" << (dependency->hard() ? "hard" : "soft") << "-> " << Name(*dependency->successor());
            }
            text << "\n";
        }
        return text.str();
    }

    std::vector<Task*> tasks;

private:
    std::mt19937& m_random;
    std::unique_ptr<serialization::StateManager> m_manager;
    Project* m_project = nullptr;
};

TEST_F(TaskGraphTest, ChecksAgreeWithTheWholeGraphOnRandomPlans)
{
    // The fixed seed makes a failing round repeatable with the same standard library. The
    // distributions may draw other values elsewhere, so the exact counts can differ between
    // platforms.
    std::mt19937 random(20240611);
    int refusedLinks = 0;
    int allowedLinks = 0;
    int movesRefusedByLinks = 0;
    int allowedMoves = 0;
    int refusedBatches = 0;
    for (int round = 0; round < 150; ++round) {
        RandomPlan plan(random, MakeManager());
        Project& project = plan.GetProject();
        // Returns the answer of the whole graph rather than that of the check, so the expectations
        // on the edits below do not rest on the code under test.
        const auto expectLink = [&](const Task& predecessor, const Task& successor) {
            const bool allowed = FullGraphAllowsLink(project, predecessor, successor);
            EXPECT_EQ(CanAddDependency(project, predecessor, successor), allowed)
                << "round " << round << ": link " << plan.Name(predecessor) << " -> " << plan.Name(successor)
                << "\n"
                << plan.Describe();
            ++(allowed ? allowedLinks : refusedLinks);
            return allowed;
        };
        const auto expectParent = [&](const Task& parent, const Task& child) {
            const bool allowed = FullGraphAllowsParent(project, parent, child);
            EXPECT_EQ(IsValidTaskParent(project, parent, child), allowed)
                << "round " << round << ": " << plan.Name(child) << " under " << plan.Name(parent) << "\n"
                << plan.Describe();
            // A refused move counts here only when the child is not above the new parent. Refusals
            // for the tree alone would otherwise hide that no link had ever caused one.
            if (allowed) {
                ++allowedMoves;
            } else if (!child.IsAncestorOf(parent)) {
                ++movesRefusedByLinks;
            }
            return allowed;
        };

        // Links and moves at random, each checked before it is made; the constructor, the
        // hard setter and the parent setter must refuse exactly what the check refuses.
        const int edits = plan.Draw(4, 24);
        for (int edit = 0; edit < edits; ++edit) {
            // Kind 0 makes a soft link, 1 and 2 a hard one, 3 hardens an existing soft link, and 4
            // and 5 move a task.
            const int kind = plan.Draw(0, 5);
            if (kind <= 2) {
                Task& predecessor = plan.Any();
                Task& successor = plan.Any();
                const bool hard = kind != 0;
                // expectLink stands first so that it runs for soft links too. A soft link that
                // would close a loop gets false from it but is still allowed, and only one from a
                // task to itself is refused.
                const bool allowed = expectLink(predecessor, successor) || (!hard && &predecessor != &successor);
                const auto error = plan.Change([&] {
                    (new Dependency(predecessor, successor, DependencyType::FinishStart, date::Seconds(0), true, hard))
                        ->NotifyCreated();
                });
                EXPECT_EQ(error.has_value(), !allowed) << "round " << round << ", edit " << edit;
            } else if (kind == 3) {
                Task& task = plan.Any();
                // Hardens the first soft link of the task, if it has one, and stops. The soft link
                // is no edge yet, so asking about a new link between the same ends gives the right
                // answer.
                for (Dependency* dependency : task.successors()) {
                    if (!dependency->hard()) {
                        const bool allowed = expectLink(task, *dependency->successor());
                        const auto error = plan.Change([&] { dependency->hard.Set(true); });
                        EXPECT_EQ(error.has_value(), !allowed) << "round " << round << ", edit " << edit;
                        break;
                    }
                }
            } else {
                Task& child = plan.Any();
                Task& parent = plan.AnyOrRoot();
                const bool allowed = expectParent(parent, child);
                const auto error = plan.Change([&] { child.taskParent.Set(&parent); });
                EXPECT_EQ(error.has_value(), !allowed) << "round " << round << ", edit " << edit;
            }
        }

        // Then every pair on the plan as it came out, and a few batches of links.
        for (const Task* first : plan.tasks) {
            for (const Task* second : plan.tasks) {
                expectLink(*first, *second);
                expectParent(*first, *second);
            }
            expectParent(*project.rootTask(), *first);
        }
        for (int batch = 0; batch < 6; ++batch) {
            // Links that are each allowed can close a loop together, such as x -> y with y -> x. A
            // batch may also repeat a link or join a task to itself, and here HasCycles alone
            // decides, without the separate test for equal ends.
            std::vector<TaskGraph::LinkEnds> links(plan.Draw(1, 4));
            for (TaskGraph::LinkEnds& link : links) {
                link = {&plan.Any(), &plan.Any()};
            }
            const bool allowed = !TaskGraph(project, links).HasCycles();
            EXPECT_EQ(CanAddDependencies(project, links), allowed) << "round " << round << ", batch " << batch;
            refusedBatches += allowed ? 0 : 1;
        }
    }
    // The plans must give both answers, and moves refused for their links alone.
    EXPECT_GT(refusedLinks, 1000);
    EXPECT_GT(allowedLinks, 1000);
    EXPECT_GT(movesRefusedByLinks, 500);
    EXPECT_GT(allowedMoves, 1000);
    EXPECT_GT(refusedBatches, 200);
}

TEST_F(TaskGraphTest, LinkReachabilityAgreesWithCanAddDependencyOnRandomPlans)
{
    std::mt19937 random(20261228);
    int refused = 0;
    int allowed = 0;
    for (int round = 0; round < 120; ++round) {
        RandomPlan plan(random, MakeManager());
        Project& project = plan.GetProject();
        // Returns true when the link was committed. A refused link leaves the plan unchanged, so
        // the building loop below can ignore the result.
        const auto makeLink = [&](Task& predecessor, Task& successor, bool hard) {
            return !plan.Change([&] {
                (new Dependency(predecessor, successor, DependencyType::FinishStart, date::Seconds(0), true, hard))
                    ->NotifyCreated();
            });
        };
        for (int edit = plan.Draw(2, 16); edit > 0; --edit) {
            // About three links in four are hard; the rest are soft.
            makeLink(plan.Any(), plan.Any(), plan.Draw(0, 3) != 0);
        }
        std::vector<Task*> all = plan.tasks;
        // The root is added so that it is tried at both ends of a link as well.
        all.push_back(project.rootTask());
        // Built once per plan and kept while links are added, so its later answers depend on
        // AddLink having brought it up to date.
        LinkReachability reachability(project);
        const auto expectAll = [&](const char* stage) {
            for (const Task* predecessor : all) {
                reachability.SetPredecessor(*predecessor);
                for (const Task* successor : all) {
                    const bool expected = CanAddDependency(project, *predecessor, *successor);
                    EXPECT_EQ(reachability.CanLink(*successor), expected)
                        << stage << ", round " << round << ": " << plan.Name(*predecessor) << " -> "
                        << plan.Name(*successor) << "\n"
                        << plan.Describe();
                    ++(expected ? allowed : refused);
                }
            }
        };
        expectAll("as built");

        // Hard links made one after another, as the dependency creator makes them: from one
        // predecessor while it stays set, then from others.
        Task& predecessor = plan.Any();
        // expectAll leaves the last task of its list set as predecessor, so the wanted one has to
        // be set again.
        reachability.SetPredecessor(predecessor);
        for (int link = 0; link < 6; ++link) {
            // The first three links start at the set predecessor and the later ones at a random
            // task, while the set predecessor stays the same.
            Task& from = link < 3 ? predecessor : plan.Any();
            Task& to = plan.Any();
            const bool canLink = CanAddDependency(project, from, to);
            if (&from == &predecessor) {
                // CanLink speaks for the set predecessor only, so it can be compared here only
                // when the link starts there.
                ASSERT_EQ(reachability.CanLink(to), canLink) << "link " << link << ", round " << round;
            }
            // AddLink follows only a link that was really made. Recording a refused one would make
            // CanLink turn down successors that the project still allows.
            if (canLink && makeLink(from, to, true)) {
                reachability.AddLink(from, to);
            }
            // Links from elsewhere matter too: with p set, adding x -> p must turn CanLink(x)
            // false, without a new call to SetPredecessor. The comparison also runs after a
            // refused link, when the answers must not have moved.
            for (const Task* successor : all) {
                EXPECT_EQ(reachability.CanLink(*successor), CanAddDependency(project, predecessor, *successor))
                    << "after link " << link << ", round " << round << ": " << plan.Name(predecessor) << " -> "
                    << plan.Name(*successor) << "\n"
                    << plan.Describe();
            }
        }
        // Repeats the full comparison on the same object, now for predecessors that were not set
        // while the links were added.
        expectAll("after the links");
    }
    // The plans must give both answers.
    EXPECT_GT(refused, 1000);
    EXPECT_GT(allowed, 1000);
}

}  // namespace
}  // namespace mw::domain::test
