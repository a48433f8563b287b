#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "domain/project/Project.h"
#include "domain/scheduling/TaskGraph.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "SchedulingTestUtils.h"

namespace mw::domain::test {
namespace {

using Order = std::vector<const Task*>;

class TaskGraphTest : public SchedulingTest {
protected:
    void SetPriority(Task& task, int priority)
    {
        InTransaction([&] { task.priority.Set(priority); });
    }
};

TEST_F(TaskGraphTest, OnlyTheRootTask)
{
    TaskGraph graph(GetProject());
    EXPECT_FALSE(graph.HasCycles());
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
    EXPECT_EQ(graph.GetId(sum), 0u);
    EXPECT_EQ(graph.GetId(b), 2u);
    EXPECT_EQ(graph.GetId(*GetProject().rootTask()), 4u);
    EXPECT_EQ(&graph.GetTask(3), &single);
    EXPECT_EQ(graph.GetTimingOrigins(sum), (TaskGraph::OriginSet{&a, &b}));
    EXPECT_EQ(graph.GetTimingOrigins(single), (TaskGraph::OriginSet{&single}));
    // Children come before their parents.
    const Order order = graph.GetTopologicalOrder(false);
    const auto position = [&](const Task* task) { return std::find(order.begin(), order.end(), task) - order.begin(); };
    EXPECT_LT(position(&a), position(&sum));
    EXPECT_LT(position(&b), position(&sum));
    const Order reversed = graph.GetTopologicalOrder(true);
    EXPECT_EQ(Order(reversed.rbegin(), reversed.rend()), order);

    try {
        graph.GetTask(5);
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "TaskGraph::GetTask: Invalid task ID");
    }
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
    EXPECT_FALSE(IsValidTaskParent(GetProject(), b, leaf));    // under its hard predecessor
    EXPECT_TRUE(IsValidTaskParent(GetProject(), a, leaf));

    // The empty task becomes the sum task of the moved leaf.
    TaskGraph graph(GetProject(), &empty, &leaf);
    EXPECT_FALSE(graph.HasCycles());
    EXPECT_EQ(graph.GetTimingOrigins(empty), (TaskGraph::OriginSet{&leaf}));
    EXPECT_EQ(graph.GetIncomingDependencies(leaf).size(), 1u);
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
    ASSERT_LT(low.id(), high.id());
    EXPECT_EQ(TaskGraph(GetProject()).MakeSchedulingOrder(), (Order{&high, &low, &equalFirst, &equalSecond}));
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
        EXPECT_EQ(graph.GetIncomingDependencies(*leaf), (TaskGraph::DependencySet{&dependency}));
    }
    for (const Task* leaf : {&p1, &p2}) {
        EXPECT_EQ(graph.GetOutgoingDependencies(*leaf), (TaskGraph::DependencySet{&dependency}));
    }
    EXPECT_TRUE(graph.GetOutgoingDependencies(s3).empty());
    EXPECT_TRUE(graph.GetIncomingDependencies(soft).empty());
    EXPECT_EQ(graph.MakeSchedulingOrder(), (Order{&p1, &p2, &s1, &s2, &s3, &soft}));
}

}  // namespace
}  // namespace mw::domain::test
