/*
 * Checks how tasks relate to one another and to the objects around them: predecessor and successor
 * queries over dependencies and material order, shared station ranges, haul constraints handed
 * down a subtree, and the link lists held at both ends. Each test builds its objects in one
 * transaction, takes raw pointers out of it, and asserts after that transaction has ended; later
 * edits run in transactions of their own. The table-driven tests create new tasks in the same
 * project for each row, so a row must look at its own tasks and not at project totals.
 */
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "TaskTestUtils.h"

namespace mw::domain::test {
namespace {

using TaskRelationsTest = DomainTest;

// Pins down how far a recursive query may walk. Going back from the task, the steps in between
// must be hard links, while the last link, the one that reaches the other task, must have the
// hardness asked for. Without recursion a single direct link of that hardness is needed.
TEST_F(TaskRelationsTest, HasPredecessorFollowsHardLinksOnly)
{
    struct Link {
        // Both ends are indices into the three tasks made for the row; `from` is the predecessor
        // and `to` the successor.
        int from;
        int to;
        bool hard;
    };
    struct Case {
        std::vector<Link> links;
        int task;
        int other;
        DependencyHardness kind;
        bool recursive;
        bool expected;
    };
    using H = DependencyHardness;
    // Take the links 0 to 1 soft and 1 to 2 hard, asked from task 2 about task 0 with Soft and
    // recursion: the hard link leads back to 1 and the soft one reaches 0, so the answer is true.
    // With both links soft the walk cannot get past 1 and the answer is false. With 0 to 1 hard
    // and 1 to 2 soft, a Hard query fails at its first step.
    const Case cases[] = {
        {{{0, 1, true}}, 1, 0, H::Hard, false, true},
        {{{0, 1, true}}, 1, 0, H::Soft, false, false},
        {{{0, 1, false}}, 1, 0, H::Hard, false, false},
        {{{0, 1, false}}, 1, 0, H::Soft, false, true},
        {{{0, 1, true}}, 0, 1, H::Hard, true, false},
        {{{0, 1, true}, {1, 2, true}}, 2, 0, H::Hard, false, false},
        {{{0, 1, true}, {1, 2, true}}, 2, 0, H::Hard, true, true},
        {{{0, 1, false}, {1, 2, true}}, 2, 0, H::Soft, true, true},
        {{{0, 1, false}, {1, 2, false}}, 2, 0, H::Soft, true, false},
        {{{0, 1, true}, {1, 2, false}}, 2, 0, H::Hard, true, false},
    };
    Project& project = GetProject();
    // The rows have no names, so a failure message gives this zero-based index into the table.
    int row = 0;
    for (const Case& c : cases) {
        std::vector<Task*> tasks = InTransaction([&] {
            std::vector<Task*> made;
            // Three tasks are made even for rows with one link, because the table uses indices up
            // to 2.
            for (int i = 0; i < 3; ++i) {
                made.push_back(&CreateTopTask(project));
            }
            for (const Link& link : c.links) {
                CreateDependency(*made[link.from], *made[link.to], link.hard);
            }
            return made;
        });
        const Task& task = *tasks[c.task];
        const Task& other = *tasks[c.other];
        EXPECT_EQ(task.HasPredecessor(other, c.kind, c.recursive), c.expected) << "row " << row;
        // The same question put from the other end has to give the same answer, so the two queries
        // cannot drift apart.
        EXPECT_EQ(other.HasSuccessor(task, c.kind, c.recursive), c.expected) << "row " << row;
        ++row;
    }
}

// A task precedes another by material when its material comes first and the two tasks share a
// stretch of stations at one real location. The first task covers 0 to 10, so a partner at 5 to 15
// overlaps it, while one starting at 10 only touches it. An overlap of 1e-12 counts as touching
// too.
TEST_F(TaskRelationsTest, MaterialPrecedenceNeedsAnOverlapOnOneLocation)
{
    Project& project = GetProject();
    struct Case {
        const char* name;
        bool sameLocation;
        bool rootLocation;
        double otherFrom;
        double otherTo;
        bool expected;
    };
    const Case cases[] = {
        {"overlap", true, false, 5.0, 15.0, true},
        {"other location", false, false, 5.0, 15.0, false},
        {"root location", true, true, 5.0, 15.0, false},
        {"touching", true, false, 10.0, 20.0, false},
        {"within tolerance of touching", true, false, 10.0 - 1e-12, 20.0, false},
    };
    for (const Case& c : cases) {
        auto [later, earlier] = InTransaction([&] {
            Material& first = Create<Material>(project);
            Material& second = Create<Material>(project);
            // This makes `first` the earlier material, so the task using `second` is the one that
            // has a predecessor.
            second.SetPredecessor(first, date::Seconds(0));
            Location* here = c.rootLocation ? project.rootLocation() : &Create<Location>(project);
            Location* there = c.sameLocation ? here : &Create<Location>(project);
            // The later task is created before the earlier one, so the order of creation cannot be
            // what produces the expected direction.
            Task& a = Create<Task>(*project.rootTask(), &second, here, 0.0, 10.0, 10.0);
            Task& b = Create<Task>(*project.rootTask(), &first, there, c.otherFrom, c.otherTo, 10.0);
            // A root location given to the constructor is replaced by a real one.
            if (c.rootLocation) {
                a.location.Set(project.rootLocation());
                b.location.Set(project.rootLocation());
            }
            return std::make_pair(&a, &b);
        });
        EXPECT_EQ(later->HasPredecessor(*earlier, DependencyHardness::Material, false), c.expected) << c.name;
        EXPECT_EQ(earlier->HasSuccessor(*later, DependencyHardness::Material, false), c.expected) << c.name;
        // The material order decides the direction.
        EXPECT_FALSE(earlier->HasPredecessor(*later, DependencyHardness::Material, true)) << c.name;
        // The overlap itself is empty for differing locations and for the root location, not just
        // for separate ranges, so it agrees with the precedence answer in each row.
        EXPECT_EQ(later->GetStationOverlap(*earlier).has_value(), c.expected) << c.name;
    }
}

// The common range runs from the larger start to the smaller end: 0 to 10 and 4 to 25 give 4 to
// 10.
TEST_F(TaskRelationsTest, StationOverlapIsTheCommonRange)
{
    Project& project = GetProject();
    auto [a, b] = InTransaction([&] {
        Location& location = Create<Location>(project);
        Task& first = Create<Task>(*project.rootTask(), nullptr, &location, 0.0, 10.0, 10.0);
        Task& second = Create<Task>(*project.rootTask(), nullptr, &location, 4.0, 25.0, 10.0);
        return std::make_pair(&first, &second);
    });
    const auto overlap = a->GetStationOverlap(*b);
    ASSERT_TRUE(overlap.has_value());
    EXPECT_EQ(overlap->first, 4.0);
    EXPECT_EQ(overlap->second, 10.0);
}

// A constraint has a stored value and an effective one. Prevent on an ancestor overrides the
// effective value of the tasks below and locks it against editing, but leaves what they stored, so
// lifting it brings the stored value back.
TEST_F(TaskRelationsTest, PreventCoversTheWholeSubtree)
{
    Project& project = GetProject();
    // Plain pointers filled through std::tie, because the lambda further down captures `top`, and
    // before C++20 a lambda cannot capture a structured binding.
    Task* top = nullptr;
    Task* middle = nullptr;
    Task* leaf = nullptr;
    std::tie(top, middle, leaf) = InTransaction([&] {
        Task& a = CreateTopTask(project);
        Task& b = Create<Task>(a);
        Task& c = Create<Task>(b);
        // The leaf gets its own constraint before the ancestor is set to Prevent, since after that
        // the leaf's constraint is no longer editable.
        c.haulConstraint.Set(TaskHaulConstraint::OnlyInternal);
        a.haulConstraint.Set(TaskHaulConstraint::Prevent);
        return std::make_tuple(&a, &b, &c);
    });
    EXPECT_TRUE(top->IsHaulConstraintEditable());
    for (Task* below : {middle, leaf}) {
        EXPECT_EQ(below->haulConstraint(), TaskHaulConstraint::Prevent);
        EXPECT_FALSE(below->haulConstraint.IsEditable());
    }
    EXPECT_EQ(leaf->haulConstraint.GetStored(), TaskHaulConstraint::OnlyInternal);

    InTransaction([&] { top->haulConstraint.Set(TaskHaulConstraint::None); });
    // The middle task stored nothing of its own, so it falls back to None, while the leaf shows
    // its OnlyInternal again.
    EXPECT_EQ(middle->haulConstraint(), TaskHaulConstraint::None);
    EXPECT_EQ(leaf->haulConstraint(), TaskHaulConstraint::OnlyInternal);
    EXPECT_TRUE(leaf->haulConstraint.IsEditable());
}

// The list holds the tasks in the subtree that prefer internal hauls, descendants before their
// ancestors and siblings in child order, with the scope itself last. The scope is listed even when
// it prefers nothing, and just once when it does. A prevented scope gives an empty list.
TEST_F(TaskRelationsTest, HaulCalculationScopesListInnermostFirst)
{
    Project& project = GetProject();
    using C = TaskHaulConstraint;
    struct Case {
        const char* name;
        C scope;
        C child;
        C grandchild;
        C sibling;
        // The order matters, as the vectors are compared element by element. In the "nested" row
        // the grandchild comes first, then its parent, then the scope: 2, 1, 0.
        std::vector<int> expected;  // 0 scope, 1 child, 2 grandchild, 3 sibling
    };
    const Case cases[] = {
        {"nested", C::None, C::PreferInternal, C::PreferInternal, C::None, {2, 1, 0}},
        {"siblings in child order", C::None, C::PreferInternal, C::None, C::PreferInternal, {1, 3, 0}},
        {"preferring scope once", C::PreferInternal, C::None, C::None, C::None, {0}},
        {"prevented subtree skipped", C::None, C::Prevent, C::PreferInternal, C::None, {0}},
        {"prevented scope", C::Prevent, C::PreferInternal, C::None, C::None, {}},
    };
    for (const Case& c : cases) {
        std::vector<Task*> tasks = InTransaction([&] {
            Task& scope = CreateTopTask(project);
            Task& child = Create<Task>(scope);
            Task& grandchild = Create<Task>(child);
            Task& sibling = Create<Task>(scope);
            // Constraints are set from the bottom up, so that in the "prevented subtree skipped"
            // row the grandchild stores PreferInternal before its parent's Prevent locks it.
            grandchild.haulConstraint.Set(c.grandchild);
            sibling.haulConstraint.Set(c.sibling);
            child.haulConstraint.Set(c.child);
            scope.haulConstraint.Set(c.scope);
            return std::vector<Task*>{&scope, &child, &grandchild, &sibling};
        });
        std::vector<Task*> expected;
        for (int index : c.expected) {
            expected.push_back(tasks[index]);
        }
        EXPECT_EQ(Task::GetHaulCalculationScopes(*tasks[0]), expected) << c.name;
    }
}

// Presence looks downwards: a task contains itself and its descendants, but not its parent or an
// unrelated task.
TEST_F(TaskRelationsTest, IsPresentCoversSubtreeTasksAndOwnDependencies)
{
    Project& project = GetProject();
    auto [top, child, grandchild, other, dependency] = InTransaction([&] {
        Task& a = CreateTopTask(project);
        Task& b = Create<Task>(a);
        Task& c = Create<Task>(b);
        Task& d = CreateTopTask(project);
        Dependency& link = CreateDependency(c, d, false);
        return std::make_tuple(&a, &b, &c, &d, &link);
    });
    EXPECT_TRUE(top->IsPresent(*top));
    EXPECT_TRUE(top->IsPresent(*grandchild));
    EXPECT_FALSE(child->IsPresent(*top));
    EXPECT_FALSE(top->IsPresent(*other));
    EXPECT_TRUE(grandchild->IsPresent(*dependency));
    EXPECT_TRUE(other->IsPresent(*dependency));
    // A dependency is present on the two tasks it joins and is not passed up, so the parent of one
    // end does not report it.
    EXPECT_FALSE(child->IsPresent(*dependency));
    EXPECT_FALSE(top->IsPresent(*project.rootLocation()));
}

// A haul is present on the task it leaves and on the task it reaches. Being at the same location
// is not enough, as the third task shows.
TEST_F(TaskRelationsTest, IsPresentCoversTheHaulsOnBothEnds)
{
    Project& project = GetProject();
    auto [source, destination, bystander, haul] = InTransaction([&] {
        Location& location = Create<Location>(project);
        Task& s = Create<Task>(*project.rootTask(), nullptr, &location, 0.0, 10.0, 10.0);
        Task& d = Create<Task>(*project.rootTask(), nullptr, &location, 20.0, 30.0, 10.0);
        Task& b = Create<Task>(*project.rootTask(), nullptr, &location, 40.0, 50.0, 10.0);
        Haul& h = CreateHaul(s, d, 4.0);
        return std::make_tuple(&s, &d, &b, &h);
    });
    EXPECT_TRUE(source->IsPresent(*haul));
    EXPECT_TRUE(destination->IsPresent(*haul));
    EXPECT_FALSE(bystander->IsPresent(*haul));
}

// The first flag removes the links to predecessors and the second those to successors. Hard and
// soft links between the same two tasks go together, and the lists at the far ends are updated as
// well.
TEST_F(TaskRelationsTest, DeleteDependenciesOnOneSide)
{
    Project& project = GetProject();
    Task* middle = nullptr;
    Task* before = nullptr;
    Task* after = nullptr;
    std::tie(middle, before, after) = InTransaction([&] {
        Task& m = CreateTopTask(project);
        Task& b = CreateTopTask(project);
        Task& a = CreateTopTask(project);
        CreateDependency(b, m, true);
        CreateDependency(b, m, false);
        CreateDependency(m, a, false);
        return std::make_tuple(&m, &b, &a);
    });
    InTransaction([&] { middle->DeleteDependencies(true, false); });
    EXPECT_TRUE(middle->predecessors().empty());
    EXPECT_TRUE(before->successors().empty());
    EXPECT_EQ(middle->successors().size(), 1u);
    EXPECT_EQ(after->predecessors().size(), 1u);
    EXPECT_EQ(project.GetTaskDependencies().size(), 1u);
}

TEST_F(TaskRelationsTest, DestroyedLinksLeaveTheTaskLists)
{
    Project& project = GetProject();
    Task* task = nullptr;
    Task* excluded = nullptr;
    Dependency* dependency = nullptr;
    Task* successor = nullptr;
    std::tie(task, excluded, dependency, successor) = InTransaction([&] {
        Task& t = CreateTopTask(project);
        Task& x = CreateTopTask(project);
        Task& s = CreateTopTask(project);
        // Forbidding hauls to a task is stored as an exception on this one, so destroying the
        // forbidden task must also clear the entry here.
        t.SetHaulAllowed(&x, false);
        Dependency& link = CreateDependency(t, s, false);
        return std::make_tuple(&t, &x, &link, &s);
    });
    EXPECT_FALSE(task->IsHaulAllowed(excluded));
    EXPECT_TRUE(task->IsHaulAllowed(successor));

    // Both objects are destroyed in one transaction, so the single Undo below restores both.
    // Afterwards just the two surviving tasks are inspected.
    InTransaction([&] {
        excluded->Destroy();
        dependency->Destroy();
    });
    EXPECT_TRUE(task->haulExceptions().empty());
    EXPECT_TRUE(task->successors().empty());
    EXPECT_TRUE(successor->predecessors().empty());

    // Undo brings the links back on both sides.
    Undo();
    EXPECT_EQ(task->haulExceptions().size(), 1u);
    ASSERT_EQ(task->successors().size(), 1u);
    // Comparing the two lists shows that both ends hold the same link again, not merely one link
    // each.
    EXPECT_EQ(successor->predecessors(), task->successors());
}

// With a facility material, must-haul reads false and the order reads NON_LINEAR, both locked,
// while the stored values survive underneath.
TEST_F(TaskRelationsTest, FacilityTasksNeverMustHaul)
{
    Project& project = GetProject();
    Task* task = nullptr;
    Material* cut = nullptr;
    std::tie(task, cut) = InTransaction([&] {
        Material& source = Create<Material>(project);
        Material& refined = Create<Material>(project);
        Material& facility = CreateFacility(project, source, refined);
        Task& t = Create<Task>(*project.rootTask(), &facility, nullptr);
        return std::make_pair(&t, &source);
    });
    EXPECT_FALSE(task->mustHaul());
    EXPECT_FALSE(task->mustHaul.IsEditable());
    EXPECT_EQ(task->order(), Task::Order::NON_LINEAR);
    EXPECT_FALSE(task->order.IsEditable());

    // Setting a locked field has no effect: the stored value stays true, and so must-haul reads
    // true as soon as the material is changed below.
    InTransaction([&] { task->mustHaul.Set(false); });
    EXPECT_TRUE(task->mustHaul.GetStored());

    InTransaction([&] { task->material.Set(cut); });
    EXPECT_TRUE(task->mustHaul());
    EXPECT_TRUE(task->mustHaul.IsEditable());
    InTransaction([&] { task->mustHaul.Set(false); });
    EXPECT_FALSE(task->mustHaul.GetStored());
    // The material is an ordinary one now, but with must-haul off the order still reads
    // NON_LINEAR. The stored LOW is untouched, so the override happens on reading.
    EXPECT_EQ(task->order(), Task::Order::NON_LINEAR);
    EXPECT_EQ(task->order.GetStored(), Task::Order::LOW);
}

}  // namespace
}  // namespace mw::domain::test
