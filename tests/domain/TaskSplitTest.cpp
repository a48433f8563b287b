/*
 * Checks the operations that cut a task into pieces, merge tasks, or subtract one set of tasks
 * from another. A split keeps the original object as the first piece and creates new tasks for the
 * rest, sharing out intervals, duration, dependencies and recorded actuals. The fixture's helpers
 * create tasks in transactions of their own, and the operation under test then runs in a separate
 * one. That is why a single Undo reverts a whole split.
 */
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "QuantityTestUtils.h"
#include "date/Date.h"
#include "date/TimeDuration.h"
#include "domain/core/Exception.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskSplit.h"
#include "serialization/HistoryManager.h"

namespace mw::domain::test {
namespace {

const date::Date kStart(2021, 1, 4, 0, 0, 0);

class TaskSplitTest : public DomainTest {
protected:
    // An empty name leaves the task's name alone. The merge tests pass names because the first by
    // name is the task that survives.
    Task& NewTask(const QuantityIntervalMap& map, const std::string& name = {})
    {
        return *InTransaction([&] {
            auto* task = new Task(GetProject());
            task->NotifyCreated();
            task->intervals.Set(map);
            if (!name.empty()) {
                task->name.Set(name);
            }
            return task;
        });
    }

    /// A task with a manual duration of `days` from kStart.
    Task& NewTimedTask(const QuantityIntervalMap& map, int days, Task::Order order, bool mustHaul = true)
    {
        Task& task = NewTask(map);
        InTransaction([&] {
            // The automatic duration is switched off first, so that the duration set below stays
            // as given.
            task.autoDuration.Set(false);
            task.mustHaul.Set(mustHaul);
            task.order.Set(order);
            task.startTime.Set(kStart);
            task.duration.Set(date::Hours(24 * days));
        });
        return task;
    }

    // Runs the action in a transaction and returns the code of the domain exception it throws;
    // exceptions of other types pass through. When nothing is thrown it records a failure and
    // returns an arbitrary code, because FAIL cannot be used in a function that returns a value.
    ExceptionCode CodeOf(const std::function<void()>& action)
    {
        try {
            InTransaction(action);
        } catch (const Exception& error) {
            return error.GetCode();
        }
        ADD_FAILURE() << "no domain exception";
        return ExceptionCode::IS_NULL;
    }

    std::vector<Task*> Tasks() { return GetProject().GetTasks(true); }
};

// The original keeps the lower stations whatever the order, and the order decides which piece is
// worked first. Cutting 100 units at station 50 halves the 240 hours. With LOW the new part starts
// after 120 hours; with HIGH the new part is the upper one and goes first, so the original moves
// back by 120. A non-linear task has no direction, and both pieces keep the full period.
TEST_F(TaskSplitTest, SplitByStationSharesDurationAndTimingByOrder)
{
    struct Case {
        const char* what;
        Task::Order order;
        bool mustHaul;
        // Starts are counted in hours from kStart.
        int taskStartHours, taskHours, partStartHours, partHours;
    };
    const Case cases[] = {
        {"low: the upper part follows", Task::Order::LOW, true, 0, 120, 120, 120},
        {"high: the lower part follows", Task::Order::HIGH, true, 120, 120, 0, 120},
        {"non-linear: both keep everything", Task::Order::LOW, false, 0, 240, 0, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task& task = NewTimedTask(MakeMap({{0, 100, 1}}), 10, c.order, c.mustHaul);
        Task* part = InTransaction([&] { return task.SplitByStation(50); });
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->parent(), task.parent());
        EXPECT_TRUE(HasElements(task.GetIntervals(), {{0, 50, 1}}));
        EXPECT_TRUE(HasElements(part->GetIntervals(), {{50, 100, 1}}));
        EXPECT_EQ(task.startTime(), kStart + date::Hours(c.taskStartHours));
        EXPECT_EQ(task.duration(), date::Hours(c.taskHours));
        EXPECT_EQ(part->startTime(), kStart + date::Hours(c.partStartHours));
        EXPECT_EQ(part->duration(), date::Hours(c.partHours));
    }
}

// With no quantity to weigh, the length decides: 25 of 100 stations take 60 of the 240 hours, and
// the other 75 take 180.
TEST_F(TaskSplitTest, SplitWithoutQuantitySharesTheDurationByStations)
{
    Task& task = NewTimedTask(MakeMap({{0, 100, 0}}), 10, Task::Order::LOW);
    Task* part = InTransaction([&] { return task.SplitByStation(25); });
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(task.duration(), date::Hours(60));
    EXPECT_EQ(part->duration(), date::Hours(180));
}

TEST_F(TaskSplitTest, NothingToSplit)
{
    Task& task = NewTask(MakeMap({{0, 100, 1}}));
    // The ends themselves, stations within 1e-10 of them, and stations outside the task would
    // leave one side empty, so each gives a null result.
    for (double station : {0.0, 100.0, 1e-10, 100 - 1e-10, -5.0, 150.0}) {
        SCOPED_TRACE(station);
        EXPECT_EQ(InTransaction([&] { return task.SplitByStation(station); }), nullptr);
    }
    EXPECT_EQ(InTransaction([&] { return task.SplitByPercentage(0); }), nullptr);
    EXPECT_EQ(InTransaction([&] { return task.SplitByPercentage(1); }), nullptr);
    // A refused split must not leave a stray task behind or change the intervals.
    EXPECT_EQ(Tasks().size(), 1u);
    EXPECT_TRUE(HasElements(task.GetIntervals(), {{0, 100, 1}}));

    Task& empty = NewTask({});
    EXPECT_EQ(InTransaction([&] { return empty.SplitByStation(5); }), nullptr);
}

// The order is LOW, so the new part holds the finish of the former whole. Links attached to the
// finish move to it, whether they leave the task or enter it, while the link from the start stays
// with the original.
TEST_F(TaskSplitTest, SplitMovesTheLinksOfTheFinishToTheLaterTask)
{
    Task& task = NewTimedTask(MakeMap({{0, 100, 1}}), 10, Task::Order::LOW);
    Task& afterFinish = NewTask({});
    Task& afterStart = NewTask({});
    Task& beforeFinish = NewTask({});
    InTransaction([&] {
        for (auto [successor, type] : {std::pair{&afterFinish, DependencyType::FinishStart},
                                       std::pair{&afterStart, DependencyType::StartStart}}) {
            auto* link = new Dependency(task, *successor, type, date::Seconds(0), true, true);
            link->NotifyCreated();
        }
        auto* link = new Dependency(beforeFinish, task, DependencyType::FinishFinish, date::Seconds(0), true, true);
        link->NotifyCreated();
    });
    Task* part = InTransaction([&] { return task.SplitByStation(50); });
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(afterFinish.predecessors().size(), 1u);
    EXPECT_EQ(afterFinish.predecessors()[0]->predecessor.Get(), part);
    ASSERT_EQ(afterStart.predecessors().size(), 1u);
    EXPECT_EQ(afterStart.predecessors()[0]->predecessor.Get(), &task);
    ASSERT_EQ(beforeFinish.successors().size(), 1u);
    EXPECT_EQ(beforeFinish.successors()[0]->successor.Get(), part);
    // The one incoming link was tied to the finish and has moved, and the split adds no link
    // between the two pieces.
    EXPECT_TRUE(task.predecessors().empty());
}

// The cuts lie at multiples of the length counted from station 0, not from the task's start, so 30
// to 350 with length 100 is first cut at 100. A start just below a multiple must not produce a
// sliver, and a task that contains no multiple comes back alone.
TEST_F(TaskSplitTest, SplitByStationsCutsAtTheMultiples)
{
    struct Case {
        const char* what;
        QuantityIntervalMap map;
        double length;
        std::vector<std::pair<double, double>> ranges;
    };
    const Case cases[] = {
        {"start off the grid", MakeMap({{30, 350, 1}}), 100, {{30, 100}, {100, 200}, {200, 300}, {300, 350}}},
        {"start a rounding error below a multiple", MakeMap({{100 - 1e-10, 350, 1}}), 100,
         {{100 - 1e-10, 200}, {200, 300}, {300, 350}}},
        {"end on a multiple", MakeMap({{0, 200, 1}}), 100, {{0, 100}, {100, 200}}},
        {"fractional length", MakeMap({{0, 0.35, 1}}), 0.1, {{0, 0.1}, {0.1, 0.2}, {0.2, 0.3}, {0.3, 0.35}}},
        {"shorter than the length", MakeMap({{10, 20, 1}}), 100, {{10, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task& task = NewTask(c.map);
        const std::vector<Task*> splitTasks = InTransaction([&] { return SplitByStations(task, c.length); });
        ASSERT_EQ(splitTasks.size(), c.ranges.size());
        // The original is the first piece, and the new tasks follow in station order.
        EXPECT_EQ(splitTasks.front(), &task);
        for (std::size_t i = 0; i < splitTasks.size(); ++i) {
            EXPECT_NEAR(*splitTasks[i]->GetStartStation(), c.ranges[i].first, 1e-9) << i;
            EXPECT_NEAR(*splitTasks[i]->GetEndStation(), c.ranges[i].second, 1e-9) << i;
        }
    }
}

// Cuts are made each time the amount is reached, going up from the low end, and the last piece
// takes the remainder. With density 1 up to station 10 and 3 beyond, 25 units are 10 from the
// first stretch plus 15 from five stations of the second, so the cut is at 15. An amount above the
// total leaves the task whole.
TEST_F(TaskSplitTest, SplitByAmountsCutsFromTheLowEnd)
{
    struct Case {
        QuantityIntervalMap map;
        double amount;
        std::vector<double> quantities;
        std::vector<double> ends;
    };
    const Case cases[] = {
        {MakeMap({{0, 100, 1}}), 40, {40, 40, 20}, {40, 80, 100}},
        {MakeMap({{0, 100, 1}}), 50, {50, 50}, {50, 100}},
        {MakeMap({{0, 10, 1}, {10, 20, 3}}), 25, {25, 15}, {15, 20}},
        {MakeMap({{0, 100, 1}}), 150, {100}, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        Task& task = NewTask(c.map);
        const std::vector<Task*> splitTasks = InTransaction([&] { return SplitByAmounts(task, c.amount); });
        ASSERT_EQ(splitTasks.size(), c.quantities.size());
        for (std::size_t i = 0; i < splitTasks.size(); ++i) {
            EXPECT_NEAR(*splitTasks[i]->GetQuantity(), c.quantities[i], 1e-9) << i;
            EXPECT_NEAR(*splitTasks[i]->GetEndStation(), c.ends[i], 1e-9) << i;
        }
    }
}

TEST_F(TaskSplitTest, SplittingRefusesANonPositiveLengthOrAmount)
{
    Task& task = NewTask(MakeMap({{0, 100, 1}}));
    EXPECT_EQ(CodeOf([&] { SplitByStations(task, 0); }), ExceptionCode::NEGATIVE_OR_ZERO);
    // A length this small counts as zero and is refused as well, instead of asking for a huge
    // number of pieces.
    EXPECT_EQ(CodeOf([&] { SplitByStations(task, 1e-10); }), ExceptionCode::NEGATIVE_OR_ZERO);
    EXPECT_EQ(CodeOf([&] { SplitByAmounts(task, -5); }), ExceptionCode::NEGATIVE_OR_ZERO);
    EXPECT_EQ(Tasks().size(), 1u);
}

// Both pieces keep the full station range, and the densities are divided instead. The argument is
// the share of the new part: 0.25 of 80 units is 20, and 0.25 of 192 hours is 48, leaving 60 units
// and 144 hours with the original.
TEST_F(TaskSplitTest, SplitByPercentageSharesEveryElement)
{
    Task& task = NewTimedTask(MakeMap({{0, 10, 2}, {10, 30, 3}}), 8, Task::Order::LOW);  // quantity 80
    Task* part = InTransaction([&] { return task.SplitByPercentage(0.25); });
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(HasElements(task.GetIntervals(), {{0, 10, 1.5}, {10, 30, 2.25}}));
    EXPECT_TRUE(HasElements(part->GetIntervals(), {{0, 10, 0.5}, {10, 30, 0.75}}));
    EXPECT_NEAR(*task.GetQuantity(), 60, 1e-9);
    EXPECT_NEAR(*part->GetQuantity(), 20, 1e-9);
    EXPECT_EQ(task.duration(), date::Hours(144));
    EXPECT_EQ(part->duration(), date::Hours(48));
}

// Recorded actuals follow the stations they were recorded at. One that crosses the cut is divided
// by length and keeps its direction: 50 units from 80 down to 30 become 30 units from 80 to 50 on
// the upper part and 20 from 50 to 30 on the lower. A point exactly at the cut goes to the upper
// part.
TEST_F(TaskSplitTest, SplitByStationCutsEachActualWhereItWasRecorded)
{
    const date::Date day = kStart;
    using List = Task::ActualList;
    struct Case {
        const char* what;
        List actuals;
        List kept, moved;
    };
    const Case cases[] = {
        {"wholly below and wholly above", {{0, 40, 10, day, day}, {60, 100, 20, day, day}},
         {{0, 40, 10, day, day}}, {{60, 100, 20, day, day}}},
        {"across, by length, in its own direction", {{80, 30, 50, day, day}},
         {{50, 30, 20, day, day}}, {{80, 50, 30, day, day}}},
        {"a point on the station goes with the stretch from it", {{50, 50, 5, day, day}}, {}, {{50, 50, 5, day, day}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task& task = NewTask(MakeMap({{0, 100, 1}}));
        InTransaction([&] { task.actuals.Set(c.actuals); });
        Task* part = InTransaction([&] { return task.SplitByStation(50); });
        ASSERT_NE(part, nullptr);
        // The comparison is on the whole list, so the dates and the direction of each entry have
        // to match too.
        EXPECT_EQ(task.actuals.GetStored(), c.kept);
        EXPECT_EQ(part->actuals.GetStored(), c.moved);
        // A side without actuals has done nothing, whatever the whole had.
        for (Task* side : {&task, part}) {
            if (side->actuals.GetStored().empty()) {
                EXPECT_EQ(side->completion.GetStored(), 0.0);
                EXPECT_FALSE(side->actualStartTime.GetStored().IsValid());
            }
        }
    }
}

TEST_F(TaskSplitTest, EveryPartLandsRightAfterThePieceItWasCutFrom)
{
    const struct {
        const char* what;
        std::function<void(Task&)> split;
        // The number of tasks after the split, counting the original.
        std::size_t pieces;
    } cases[] = {
        {"by station", [](Task& task) { task.SplitByStation(50); }, 2},
        {"by stations", [](Task& task) { SplitByStations(task, 25); }, 4},
        {"by percentage", [](Task& task) { task.SplitByPercentage(0.5); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Task& before = NewTask(MakeMap({{0, 100, 1}}));
        Task& task = NewTask(MakeMap({{0, 100, 1}}));
        Task& after = NewTask(MakeMap({{0, 100, 1}}));
        InTransaction([&] { c.split(task); });
        const TaskList tasks = GetProject().rootTask()->GetTasks(false);
        // Tasks from earlier rows are still in the project, so the search starts from this row's
        // own first task.
        const auto first = std::find(tasks.begin(), tasks.end(), &before);
        // From there to the end come `before`, the pieces and `after`. This check also makes the
        // indexing below valid.
        ASSERT_EQ(tasks.end() - first, static_cast<std::ptrdiff_t>(c.pieces + 2));
        EXPECT_EQ(first[1], &task);
        EXPECT_EQ(first[c.pieces + 1], &after);
        // The pieces follow one another up the stations.
        for (std::size_t i = 2; i <= c.pieces; ++i) {
            // Equal starts are allowed because a split by percentage leaves both pieces on the
            // same range.
            EXPECT_GE(*first[i]->GetStartStation(), *first[i - 1]->GetStartStation());
        }
    }
}

// One transaction made both cuts, so one Undo must remove both new tasks and give the original its
// full range back.
TEST_F(TaskSplitTest, UndoOfASplitRestoresTheTask)
{
    Task& task = NewTask(MakeMap({{0, 300, 1}}));
    InTransaction([&] { SplitByStations(task, 100); });
    EXPECT_EQ(Tasks().size(), 3u);
    Undo();
    ASSERT_EQ(Tasks().size(), 1u);
    EXPECT_TRUE(HasElements(Tasks()[0]->GetIntervals(), {{0, 300, 1}}));
}

// Tasks are merged when they share location and material, so D at another location stays out. A
// survives although B was created first. Densities add up where ranges overlap, 1 + 2 = 3 from 5
// to 10, and the gap from 15 to 20 remains.
TEST_F(TaskSplitTest, MergeTasksKeepsTheFirstByNameOfEachGroup)
{
    auto* other = InTransaction([&] {
        auto* location = new Location(GetProject());
        location->NotifyCreated();
        return location;
    });
    Task& b = NewTask(MakeMap({{0, 10, 1}}), "B");
    Task& a = NewTask(MakeMap({{5, 15, 2}}), "A");
    Task& c = NewTask(MakeMap({{20, 30, 1}}), "C");
    Task& apart = NewTask(MakeMap({{0, 10, 1}}), "D");
    InTransaction([&] {
        apart.location.Set(other);
        // The durations are summed in the merge: 2 + 3 + 1 days give 6.
        for (auto [task, days] : {std::pair{&b, 2}, std::pair{&a, 3}, std::pair{&c, 1}}) {
            task->autoDuration.Set(false);
            task->duration.Set(date::Hours(24 * days));
        }
    });
    const TaskSet survivors = InTransaction([&] { return MergeTasks({&a, &b, &c, &apart}); });
    EXPECT_EQ(survivors, (TaskSet{&a, &apart}));
    EXPECT_EQ(Tasks().size(), 2u);
    EXPECT_TRUE(HasElements(a.GetIntervals(), {{0, 5, 1}, {5, 10, 3}, {10, 15, 2}, {20, 30, 1}}));
    EXPECT_EQ(a.duration(), date::Hours(24 * 6));
    EXPECT_TRUE(HasElements(apart.GetIntervals(), {{0, 10, 1}}));
}

TEST_F(TaskSplitTest, MergeTasksLeavesSummaryTasksOut)
{
    // The summary task sorts after its subtasks and shares their location and material:
    // merged into the first of them, it would take that one down with it.
    Task& summary = NewTask(MakeMap({}), "Z");
    Task& a = NewTask(MakeMap({{0, 10, 1}}), "A");
    Task& b = NewTask(MakeMap({{10, 20, 2}}), "B");
    InTransaction([&] {
        a.parent.Set(&summary);
        b.parent.Set(&summary);
    });
    // These checks confirm that the summary would fall into the same group as its subtasks, so its
    // being left out is due to the summary rule and not to a differing key.
    ASSERT_TRUE(summary.IsSumTask());
    ASSERT_EQ(summary.location(), a.location());
    ASSERT_EQ(summary.GetMaterial(), a.GetMaterial());
    const TaskSet survivors = InTransaction([&] { return MergeTasks({&summary, &a, &b}); });
    EXPECT_EQ(survivors, (TaskSet{&a}));
    // The survivor is still a child of the summary, and the merged subtask is gone from it.
    ASSERT_EQ(summary.GetTasks().size(), 1u);
    EXPECT_EQ(summary.GetTasks().front(), &a);
    EXPECT_TRUE(HasElements(a.GetIntervals(), {{0, 10, 1}, {10, 20, 2}}));
}

// A task in both sets cancels itself out and is destroyed. The first set is then reduced by the
// second: from 5 to 10 the density drops from 2 to 1, while the second set keeps its intervals.
TEST_F(TaskSplitTest, NetTasksDestroysSharedTasksAndNetsTheRest)
{
    Task& a = NewTask(MakeMap({{0, 10, 2}}));
    Task& b = NewTask(MakeMap({{5, 15, 1}}));
    Task& shared = NewTask(MakeMap({{100, 110, 1}}));
    InTransaction([&] { NetTasks({&a, &shared}, {&b, &shared}, 0); });
    EXPECT_EQ(Tasks().size(), 2u);
    EXPECT_TRUE(HasElements(a.GetIntervals(), {{0, 5, 2}, {5, 10, 1}}));
    EXPECT_TRUE(HasElements(b.GetIntervals(), {{5, 15, 1}}));
    // This uses the already reduced `a`: from 5 to 10 it has the same density as `b`, so nothing
    // is left there and just 10 to 15 remains.
    EXPECT_TRUE(HasElements(NetTaskIntervals(b, a, 0), {{10, 15, 1}}));
}

}  // namespace
}  // namespace mw::domain::test
