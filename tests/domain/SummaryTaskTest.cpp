/*
 * Checks how a task with child tasks derives its values from them, and what moving, creating or
 * deleting children does to the tree, the hauls and the answer of IsSumTask. Many checks run
 * inside an open transaction, because the rolled-up values are expected to follow each setter at
 * once and not only at commit. Other tests leave a transaction without committing it, which rolls
 * the change back and gives the next case the same starting tree. Tests that delete objects or
 * replay history remember object ids and look the objects up again.
 */
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "HaulTestUtils.h"
#include "TaskTestUtils.h"
#include "TaskTimingTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/TaskParents.h"
#include "serialization/HistoryManager.h"
#include "serialization/Transaction.h"

namespace mw::domain::test {
namespace {

using date::Hours;

// Base fixture for the roll-up tests, and for the derived fixtures that add a prepared tree or a
// pair of hauls.
class SummaryTaskTest : public HaulTestBase {
protected:
    // Creates the calendar without making it the project default, so a task gets it through
    // NewLeaf or an explicit set.
    SummaryTaskTest()
    {
        InTransaction([this] { weekdays = &CreateWeekdayCalendar(GetProject()); });
    }

    // Its callers run it inside a transaction of their own. `leafCalendar` may be null, which
    // leaves the task with the project's null calendar. The calendar is set before the dates, so
    // these are entered with the final calendar in place.
    Task& NewLeaf(Task& parentTask, const Calendar* leafCalendar, const date::Date& start, const date::Date& finish)
    {
        Task& leaf = Create<Task>(parentTask);
        leaf.calendar.Set(leafCalendar);
        leaf.startTime.Set(start);
        leaf.finishTime.Set(finish);
        return leaf;
    }

    Calendar* weekdays = nullptr;
};

// The sum task takes the earliest start and the latest finish of its children. A calendar or
// location rolls up only while the children share it; otherwise the project's null calendar or
// root location stands in.
TEST_F(SummaryTaskTest, TimingCalendarAndLocationRollUpFromTheChildren)
{
    InTransaction([&] {
        Project& project = GetProject();
        Task& sum = CreateTopTask(project);
        Task& first = NewLeaf(sum, weekdays, At(2024, 3, 4, 8), At(2024, 3, 6, 16));
        Task& second = NewLeaf(sum, weekdays, At(2024, 3, 5, 8), At(2024, 3, 8, 16));
        EXPECT_EQ(sum.calendar(), weekdays);
        EXPECT_EQ(sum.startTime(), At(2024, 3, 4, 8));
        EXPECT_EQ(sum.finishTime(), At(2024, 3, 8, 16));
        // Five work days of eight hours in the sum task's own (rolled-up) calendar.
        EXPECT_EQ(sum.duration(), Hours(40));

        Location& a = NewLocation("A");
        Location& b = NewLocation("B");
        first.location.Set(&a);
        second.location.Set(&a);
        // Both children are at A here; once the second moves to B there is no common location
        // left.
        EXPECT_EQ(sum.location(), &a);
        second.location.Set(&b);
        EXPECT_EQ(sum.location(), project.rootLocation());

        second.calendar.Set(project.nullCalendar());
        first.calendar.Set(nullptr);  // null means the null calendar as well
        EXPECT_EQ(first.calendar(), project.nullCalendar());
        EXPECT_EQ(sum.calendar(), project.nullCalendar());
        // The children now disagree, one on the weekday calendar and one on the null calendar, so
        // the sum task does not return to weekdays.
        second.calendar.Set(weekdays);
        EXPECT_EQ(sum.calendar(), project.nullCalendar());
    });
}

TEST_F(SummaryTaskTest, UndatedChildrenGiveNoTimingAndLosingTheLastChildKeepsTheValues)
{
    InTransaction([&] {
        Task& sum = CreateTopTask(GetProject());
        Task& child = Create<Task>(sum);
        // A single valid value among the three fails this check.
        EXPECT_FALSE(sum.startTime().IsValid() || sum.finishTime().IsValid() || sum.duration().IsValid());

        child.calendar.Set(weekdays);
        child.startTime.Set(At(2024, 3, 4, 8));
        child.duration.Set(Hours(8));
        // The child's finish was not set: it follows from 08:00 plus 8 work hours, and the sum
        // task picks it up.
        EXPECT_EQ(sum.finishTime(), At(2024, 3, 4, 16));
        // Moving the last child away leaves the rolled-up values as they were.
        child.taskParent.Set(nullptr);
        EXPECT_FALSE(sum.IsSumTask());
        EXPECT_EQ(sum.startTime(), At(2024, 3, 4, 8));
        EXPECT_EQ(sum.finishTime(), At(2024, 3, 4, 16));
        EXPECT_EQ(sum.duration(), Hours(8));
    });
}

// A child's early or late start is shifted back by the child's distance from the sum task's start
// before it counts. The sum task then takes the latest early start and the earliest late start,
// the stricter one in each case.
TEST_F(SummaryTaskTest, FloatStartsRollUpRelativeToTheSumTaskStart)
{
    InTransaction([&] {
        Project& project = GetProject();
        Task& sum = CreateTopTask(project);
        // With the null calendar the 48 hours are clock hours. Monday 11 March minus 48 hours is
        // Saturday 9 March, a day the weekday calendar would not give.
        Task& early = NewLeaf(sum, project.nullCalendar(), At(2024, 3, 4, 8), At(2024, 3, 4, 9));
        Task& later = NewLeaf(sum, project.nullCalendar(), At(2024, 3, 6, 8), At(2024, 3, 6, 9));
        ASSERT_EQ(sum.startTime(), At(2024, 3, 4, 8));

        // The later child starts 48 hours after its parent: its dates count 48 hours earlier.
        later.SetEarlyStart(At(2024, 3, 11, 8));
        EXPECT_EQ(sum.earlyStart(), At(2024, 3, 9, 8));
        early.SetEarlyStart(At(2024, 3, 10, 8));
        EXPECT_EQ(sum.earlyStart(), At(2024, 3, 10, 8));  // the latest contribution

        // 12 March minus 48 hours is 10 March, which is earlier than the 11 March of the child
        // that starts together with its parent.
        later.SetLateStart(At(2024, 3, 12, 8));
        early.SetLateStart(At(2024, 3, 11, 8));
        EXPECT_EQ(sum.lateStart(), At(2024, 3, 10, 8));  // the earliest contribution

        // A latest free start on just one of the two children does not give the sum task one.
        early.SetLatestFreeStart(At(2024, 3, 5, 8));
        EXPECT_FALSE(sum.latestFreeStart().IsValid());
    });
}

TEST_F(SummaryTaskTest, ReparentingRefusesCyclesAndDefaultsToTheRootTask)
{
    InTransaction([&] {
        Project& project = GetProject();
        Task& top = CreateTopTask(project);
        Task& middle = Create<Task>(top);
        Task& leaf = Create<Task>(middle);

        // The tree is top, middle, leaf, so putting top under leaf would close a circle. The
        // exception is caught inside the transaction, and the remaining steps go on with the
        // unchanged tree.
        try {
            top.taskParent.Set(&leaf);
            // FAIL returns from the lambda, so the steps below are skipped if the cycle is
            // accepted.
            FAIL() << "no exception";
        } catch (const Exception& exception) {
            EXPECT_EQ(exception.GetCode(), ExceptionCode::CIRCULAR_DEPENDENCY);
        }
        EXPECT_EQ(leaf.parent(), &middle);

        // A null task parent and the project itself as parent both end at the root task, so a task
        // always has a task above it here.
        leaf.taskParent.Set(nullptr);
        EXPECT_EQ(leaf.parent(), project.rootTask());
        middle.parent.Set(&project);
        EXPECT_EQ(middle.parent(), project.rootTask());
        leaf.taskParent.Set(&top);
        EXPECT_EQ(leaf.parent(), &top);
        // Middle lost its one child when leaf went to the root task, and leaf's later move to top
        // does not bring it back.
        EXPECT_FALSE(middle.IsSumTask());
    });
}

/// Beside the root task: top-level tasks A, B and C, a sum task S with the leaves L1 and L2,
/// and a hard link from L1 to A; all leaves dated.
class TaskParentsBatchTest : public SummaryTaskTest {
protected:
    // C gets no calendar, so a sum task that mixes it with weekday leaves loses the " weekdays"
    // mark in Outcome. That makes the calendar roll-up part of what is compared.
    TaskParentsBatchTest()
    {
        InTransaction([this] {
            Project& project = GetProject();
            Task& a = NewLeaf(*project.rootTask(), weekdays, At(2024, 3, 4, 8), At(2024, 3, 5, 16));
            Task& b = NewLeaf(*project.rootTask(), weekdays, At(2024, 3, 11, 8), At(2024, 3, 12, 16));
            Task& c = NewLeaf(*project.rootTask(), nullptr, At(2024, 3, 18, 8), At(2024, 3, 19, 16));
            Task& sum = CreateTopTask(project);
            Task& l1 = NewLeaf(sum, weekdays, At(2024, 2, 5, 8), At(2024, 2, 6, 16));
            Task& l2 = NewLeaf(sum, weekdays, At(2024, 2, 12, 8), At(2024, 2, 13, 16));
            // This link lets a move close a circle that the parents alone do not show: L1 comes
            // before A, so A must not become an ancestor of L1.
            Create<Dependency>(l1, a, DependencyType::FinishStart, date::Seconds(0), true, true);
            // The cases name tasks by their position in this list, and Index turns them back into
            // the same numbers, so the order must match the comment at the member.
            tasks = {project.rootTask(), &a, &b, &c, &sum, &l1, &l2};
        });
    }

    /// The tree (each task's parent, in tree order), the sum tasks' roll-ups and the error
    /// that `change` ended with; then rolled back.
    std::string Outcome(const std::function<void()>& change)
    {
        // The transaction is left without a commit, so each call starts from the same tree and two
        // ways of making a change can be compared.
        serialization::Transaction transaction(Transactions());
        std::ostringstream text;
        try {
            change();
        } catch (const Exception& exception) {
            // The error is written first, which the caller relies on when it looks for it at the
            // start of the text.
            text << "error " << static_cast<int>(exception.GetCode()) << "; ";
        }
        // The tree is written after an error too. Moves that took effect before the refused one
        // are therefore compared as well.
        for (const Task* task : GetProject().GetTasks(true)) {
            text << Index(*task) << " under " << Index(*task->GetTaskParent());
            if (task->IsSumTask()) {
                text << " from " << task->startTime() << " to " << task->finishTime() << " status "
                     << static_cast<int>(task->status()) << (task->calendar() == weekdays ? " weekdays" : "");
            }
            text << "; ";
        }
        text << "project " << static_cast<int>(GetProject().status());
        return text.str();
    }

    // A task that is not in the list gives the list's size, 7, instead of an error.
    std::size_t Index(const Task& task) const
    {
        return static_cast<std::size_t>(std::find(tasks.begin(), tasks.end(), &task) - tasks.begin());
    }

    // 0 the root task, 1-3 A, B and C, 4 the sum task S, 5 and 6 its leaves L1 and L2.
    std::vector<Task*> tasks;
};

// A batch of moves has to give the same tree, roll-ups and error as the same moves made one at a
// time.
TEST_F(TaskParentsBatchTest, MovesAsSetTaskParentOneByOne)
{
    constexpr int kRoot = -1;  // a null parent
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> moves;  // task, new parent
        bool refused;
    };
    // In the cycle through the link, B goes under C and then S should go under A. L1 would then
    // lie below A while also preceding it, so the move is refused and the third is not reached. In
    // the case after it but one, B under A would be fine in the original tree; it fails because A
    // already went under B.
    const std::vector<Case> cases = {
        {"no cycle", {{1, 4}, {2, 1}, {3, kRoot}, {6, 3}}, false},
        {"the root task by a null parent", {{5, kRoot}, {6, 1}}, false},
        {"a cycle through the link", {{2, 3}, {4, 1}, {3, 2}}, true},
        {"a task under its own leaf", {{2, 1}, {4, 5}}, true},
        {"a cycle only after an earlier move", {{1, 2}, {3, 1}, {2, 1}}, true},
        {"a task under itself", {{3, 3}}, true},
    };
    // The date lies between S's leaves, which end in February, and A, B and C, which begin on 4
    // March or later. It is committed on its own, so the rollbacks in Outcome leave it in place.
    InTransaction([&] { GetProject().statusStartTime.Set(At(2024, 3, 1)); });
    const std::string circular = "error " + std::to_string(static_cast<int>(ExceptionCode::CIRCULAR_DEPENDENCY)) + "; ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TaskParentChange> changes;
        for (const auto& [task, parent] : c.moves) {
            changes.push_back({tasks[task], parent == kRoot ? nullptr : tasks[parent]});
        }
        const std::string batch = Outcome([&] { SetTaskParents(changes); });
        const std::string single = Outcome([&] {
            for (const TaskParentChange& change : changes) {
                change.task->SetTaskParent(change.parent);
            }
        });
        EXPECT_EQ(batch, single);
        // Searching with position 0 matches only at the start of the text, so this asks whether
        // the outcome begins with the cycle error.
        EXPECT_EQ(batch.rfind(circular, 0) == 0, c.refused) << batch;
    }
    // The new children must follow the order of the list, C before A, and not their former order
    // in the tree.
    const std::string added = Outcome([&] { AddChildTasks(*tasks[4], {tasks[3], tasks[1]}); });
    EXPECT_EQ(added, Outcome([&] {
                  tasks[3]->SetTaskParent(tasks[4]);
                  tasks[1]->SetTaskParent(tasks[4]);
              }));
    // The two entries can stand side by side because both are leaves, and Outcome adds roll-up
    // text only to sum tasks.
    EXPECT_NE(added.find("3 under 4; 1 under 4"), std::string::npos) << added;
}

TEST_F(SummaryTaskTest, RootTaskStaysAtTheRootLocation)
{
    InTransaction([&] {
        Project& project = GetProject();
        Location& a = NewLocation("A");
        // The set is not refused with an error; it simply has no effect on the location that is
        // read back.
        project.rootTask()->location.Set(&a);
        EXPECT_EQ(project.rootTask()->location(), project.rootLocation());
    });
}

/// P holds S (earth at A) and D (earth at A); S hauls to D once by hand and once calculated.
class DeleteHaulsTest : public SummaryTaskTest {
protected:
    // Both hauls run between the same two tasks and differ in amount and in the calculated flag,
    // so a deletion that spares one of them can have chosen only by that flag.
    DeleteHaulsTest()
    {
        InTransaction([&] {
            Material& earth = NewMaterial("Earth");
            Location& a = NewLocation("A");
            parentTask = &CreateTopTask(GetProject());
            source = &Create<Task>(*parentTask, &earth, &a, 0.0, 100.0, 100.0);
            destination = &Create<Task>(*parentTask, &earth, &a, 200.0, 300.0, 100.0);
            manualId = NewHaul(*source, *destination, 10.0).GetObjectId();
            Haul& made = NewHaul(*source, *destination, 20.0);
            made.NotifyChange();
            made.calculated.Assign(true);
            calculatedId = made.GetObjectId();
        });
    }

    Task* parentTask = nullptr;
    Task* source = nullptr;
    Task* destination = nullptr;
    // Ids are kept instead of pointers because the tests ask about the hauls after deleting them.
    serialization::ObjectIdType manualId;
    serialization::ObjectIdType calculatedId;
};

// The flags add up: 1 takes manual hauls, 2 calculated ones, and 4 extends the deletion to the
// tasks below. So 3 means both kinds on the task itself, and 6 calculated hauls in the whole
// subtree. The value 4 alone selects no kind and deletes nothing.
TEST_F(DeleteHaulsTest, FlagsChooseManualCalculatedAndTheSubtree)
{
    const serialization::ObjectIdType parentId = parentTask->GetObjectId();
    const serialization::ObjectIdType sourceId = source->GetObjectId();
    const serialization::ObjectIdType destinationId = destination->GetObjectId();
    struct Case {
        const char* name;
        // Points at one of the id variables above, which must outlive the table.
        const serialization::ObjectIdType* target;
        int flags;
        bool manualLeft;
        bool calculatedLeft;
    };
    const std::vector<Case> cases = {
        {"calculated only, outgoing", &sourceId, 2, true, false},
        {"manual only, outgoing", &sourceId, 1, false, true},
        {"subtree bit alone", &sourceId, 4, true, true},
        {"both, incoming", &destinationId, 3, false, false},
        {"the sum task has none of its own", &parentId, 3, true, true},
        {"calculated in the whole subtree", &parentId, 6, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serialization::Transaction transaction(Transactions());
        // The target is looked up by id for each case, after the rollback of the one before.
        auto* task = dynamic_cast<Task*>(Manager().GetObjectManager().GetObject(*c.target));
        ASSERT_NE(task, nullptr);
        task->DeleteHauls(c.flags);
        EXPECT_EQ(IsAlive(manualId), c.manualLeft);
        EXPECT_EQ(IsAlive(calculatedId), c.calculatedLeft);
        // Leaving without commit rolls the deletion back for the next case.
    }
}

// A sum task carries no hauls or material of its own. When the source gets its first child, both
// hauls vanish, also from the destination's list, the material becomes the null material, and the
// location rolls up from the child, from A to B.
TEST_F(DeleteHaulsTest, FirstChildTaskTurnsATaskIntoASumTask)
{
    InTransaction([&] {
        Project& project = GetProject();
        Location& b = NewLocation("B");
        Task& child = Create<Task>(*source, nullptr, &b);
        EXPECT_TRUE(source->IsSumTask());
        EXPECT_FALSE(IsAlive(manualId));
        EXPECT_FALSE(IsAlive(calculatedId));
        EXPECT_TRUE(destination->incomingHauls().empty());
        EXPECT_EQ(source->GetMaterial(), project.nullMaterial());
        EXPECT_EQ(source->location(), &b);
        EXPECT_EQ(child.location(), &b);
    });
}


/// The answer of IsSumTask is kept between calls; it must agree with a search of the children
/// after every kind of change to them. Each check asks every task first, so an answer kept
/// from before a change would show up in the next check.
class SumTaskAnswerTest : public HaulTestBase {
protected:
    // P starts with two leaves, joined by a haul and a link, and Q with a single one. Taking that
    // leaf away turns Q from a sum task into a leaf, while P would still have a child left.
    SumTaskAnswerTest()
    {
        InTransaction([&] {
            Material& earth = NewMaterial("Earth");
            Location& a = NewLocation("A");
            Task& p = CreateTopTask(GetProject());
            Task& q = CreateTopTask(GetProject());
            Task& cut = Create<Task>(p, &earth, &a, 0.0, 100.0, 100.0);
            Task& fill = Create<Task>(p, &earth, &a, 200.0, 300.0, 100.0);
            Task& only = Create<Task>(q, &earth, &a, 400.0, 500.0, 100.0);
            NewHaul(cut, fill, 10.0);
            CreateDependency(cut, fill, true);
            pId = p.GetObjectId();
            qId = q.GetObjectId();
            cutId = cut.GetObjectId();
            fillId = fill.GetObjectId();
            onlyId = only.GetObjectId();
        });
    }

    // Looks the task up at each use, because the edits destroy tasks and the history brings them
    // back. The id must belong to a task that is alive at that moment.
    Task& Get(const serialization::ObjectIdType& id)
    {
        auto* task = dynamic_cast<Task*>(Manager().GetObjectManager().GetObject(id));
        EXPECT_NE(task, nullptr);
        return *task;
    }

    // The plain search that IsSumTask is measured against. It looks at direct children and counts
    // just the tasks among them, since the list can hold other objects.
    static bool ListsChildTask(const Task& task)
    {
        const ObjectList& list = task.children();
        return std::any_of(list.begin(), list.end(),
                           [](const Object* child) { return dynamic_cast<const Task*>(child) != nullptr; });
    }

    /// Every task of the project, the root task included, answers as the search does.
    static void Check(Project& project, const std::string& step)
    {
        // The root task is added by hand because GetTasks is not relied on to return it. The
        // project is a parameter so that a reopened copy can be checked in the same way.
        std::vector<Task*> tasks = project.GetTasks(true);
        tasks.push_back(project.rootTask());
        for (const Task* task : tasks) {
            EXPECT_EQ(task->IsSumTask(), ListsChildTask(*task)) << step << ": " << task->DescribeStored();
        }
    }

    // The replay runs outside a transaction, so the requirement for one is lifted for the call and
    // restored afterwards for the edits that follow.
    void Redo()
    {
        Manager().SetTransactionRequired(false);
        History().Redo();
        Manager().SetTransactionRequired(true);
    }

    serialization::ObjectIdType pId;
    serialization::ObjectIdType qId;
    serialization::ObjectIdType cutId;
    serialization::ObjectIdType fillId;
    serialization::ObjectIdType onlyId;
};

TEST_F(SumTaskAnswerTest, AgreesWithTheChildrenThroughEditsUndoRedoRollbackAndOpen)
{
    // Each edit runs twice, once rolled back and once committed, so it fetches its tasks through
    // Get at every run instead of capturing references.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"a first child task under a leaf with a haul and a link", [&] { Create<Task>(Get(cutId)); }},
        {"the only child task moves to another parent", [&] { Get(onlyId).SetTaskParent(&Get(pId)); }},
        {"the only child task destroyed", [&] { Get(onlyId).Destroy(); }},
        {"a sum task destroyed with its children", [&] { Get(pId).Destroy(); }},
        {"a copy of a leaf beside it", [&] { Get(fillId).Clone(); }},
        {"a leaf moved below another leaf", [&] { Get(fillId).SetTaskParent(&Get(onlyId)); }},
        {"a link and a haul between two leaves",
         [&] {
             // Hauls and links must not turn a leaf into a sum task; both tasks have to keep
             // answering no.
             CreateDependency(Get(onlyId), Get(fillId), true);
             NewHaul(Get(onlyId), Get(fillId), 5.0);
         }},
    };
    Project& project = GetProject();
    Check(project, "built");
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        {
            // Leaving this scope without a commit takes the edit back, so the answer has to return
            // to its earlier value without an undo.
            serialization::Transaction transaction(Transactions());
            edit();
            Check(project, "edited, then rolled back");
        }
        Check(project, "rolled back");
        // For the move of the single child, Q answers no here, yes after the undo, and no again
        // after the redo and in the reopened file.
        InTransaction(edit);
        Check(project, "edited");
        Undo();
        Check(project, "undone");
        Redo();
        Check(project, "redone");
        Check(RoundTrip(), "opened from the saved file");
        // The final undo restores the tree as built, from which the next edit starts.
        Undo();
        Check(project, "undone again");
    }
}

}  // namespace
}  // namespace mw::domain::test
