/*
 * Checks how task statuses are combined and derived: with the += operator, over a set of tasks,
 * from a task's dates against the project's status period, and along station ranges. The operator
 * and the set rule are two separate rules that disagree on some pairs, so each has its own
 * expected values. The tally has no table of its own; it is compared with the set rule step by
 * step. Tests that touch the project work inside InTransaction, and a status read from dates needs
 * the project's status period to be set first.
 */
#include <array>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "TaskTestUtils.h"
#include "TaskTimingTestUtils.h"

namespace mw::domain::test {
namespace {

using S = TaskStatus;

// The operator is not symmetric: Unknown += InProgress stays Unknown, while InProgress += Unknown
// stays InProgress. Both values absorb whatever is added to them, so the order of operands matters
// to callers that fold several statuses.
TEST(TaskStatusCombination, FollowsTheTableWithTheStoredValueOnTheLeft)
{
    constexpr std::array<S, 5> order{S::Unknown, S::NotStarted, S::InProgress, S::Finished, S::Downtime};
    // Rows: left; columns: right, both in the order above.
    constexpr std::array<std::array<S, 5>, 5> expected{{
        {S::Unknown, S::Unknown, S::Unknown, S::Unknown, S::Unknown},
        {S::Unknown, S::NotStarted, S::InProgress, S::Downtime, S::Downtime},
        {S::InProgress, S::InProgress, S::InProgress, S::InProgress, S::InProgress},
        {S::Unknown, S::Downtime, S::InProgress, S::Finished, S::Downtime},
        {S::Unknown, S::Downtime, S::InProgress, S::Downtime, S::Downtime},
    }};
    for (std::size_t row = 0; row < order.size(); ++row) {
        for (std::size_t column = 0; column < order.size(); ++column) {
            // A fresh copy for each cell, because += overwrites its left operand.
            S left = order[row];
            const S& result = (left += order[column]);
            EXPECT_EQ(left, expected[row][column]) << row << " += " << column;
            // Comparing addresses proves that the operator returns the left operand itself and not
            // a copy.
            EXPECT_EQ(&result, &left);
        }
    }
    // Values beyond the five enumerators are refused on either side, here 7 on the left and -3 on
    // the right.
    S outside = static_cast<S>(7);
    EXPECT_THROW(outside += S::Finished, std::runtime_error);
    S finished = S::Finished;
    EXPECT_THROW(finished += static_cast<S>(-3), std::runtime_error);
}

class TaskStatusTest : public DomainTest {
protected:
    /// A leaf on the round-the-clock calendar over [start, finish).
    Task& NewLeaf(Task& parentTask, const date::Date& start, const date::Date& finish)
    {
        Task& leaf = Create<Task>(parentTask);
        leaf.calendar.Set(GetProject().nullCalendar());
        leaf.startTime.Set(start);
        leaf.finishTime.Set(finish);
        return leaf;
    }
};

TEST_F(TaskStatusTest, StatusOfATaskSet)
{
    // The set rule is no fold of +=: NotStarted with Downtime gives Unknown here but Downtime in
    // the table above. InProgress wins over Unknown, and an empty set is Unknown.
    const std::vector<std::pair<std::vector<S>, S>> cases = {
        {{}, S::Unknown},
        {{S::NotStarted, S::Finished}, S::Downtime},
        {{S::NotStarted, S::Downtime}, S::Unknown},
        {{S::Finished, S::Downtime}, S::Unknown},
        {{S::Unknown, S::InProgress}, S::InProgress},
        {{S::Unknown, S::NotStarted}, S::Unknown},
        {{S::Finished, S::Finished}, S::Finished},
        {{S::Downtime, S::Downtime}, S::Downtime},
        {{S::NotStarted}, S::NotStarted},
    };
    InTransaction([&] {
        for (const auto& [statuses, expected] : cases) {
            TaskSet tasks;
            for (const S status : statuses) {
                Task& task = CreateTopTask(GetProject());
                task.NotifyChange();
                // The status is put in directly, since these tasks get no dates from which it
                // could follow.
                task.status.Assign(status);
                tasks.insert(&task);
            }
            EXPECT_EQ(GetStatusFromTasks(tasks), expected) << statuses.size();
        }
    });
}

// Runs through all 125 sequences of three statuses, so a change to GetStatusFromTasks that is not
// mirrored in StatusTally shows up here, and the other way round.
TEST_F(TaskStatusTest, TallyAnswersAsTheCountOfTheTaskSetAfterAddingAndRemoving)
{
    constexpr std::array<S, 5> all{S::Unknown, S::NotStarted, S::InProgress, S::Finished, S::Downtime};
    InTransaction([&] {
        std::array<Task*, 3> tasks{};
        // The loop variable is a reference to the pointer, so the assignment fills the array slot.
        for (Task*& task : tasks) {
            task = &CreateTopTask(GetProject());
        }
        // Every sequence of three statuses; the tally also drops the first one again.
        for (const S x : all) {
            for (const S y : all) {
                for (const S z : all) {
                    const std::array<S, 3> statuses{x, y, z};
                    // The tally and the set start empty for each sequence, while the three tasks
                    // are reused with new statuses.
                    StatusTally tally;
                    TaskSet set;
                    for (std::size_t i = 0; i < tasks.size(); ++i) {
                        // Tasks further on in the array still carry the previous sequence's
                        // status, which does no harm because they are not in the set yet.
                        tasks[i]->NotifyChange();
                        tasks[i]->status.Assign(statuses[i]);
                        ASSERT_TRUE(tally.Add(statuses[i]));
                        set.insert(tasks[i]);
                        EXPECT_EQ(tally.GetStatus(), GetStatusFromTasks(set)) << i << ": " << int(x) << int(y) << int(z);
                    }
                    // The tally removes by status, not by task, so with equal statuses only one
                    // count may go. For Finished, Finished, NotStarted one Finished must remain,
                    // and the answer is Downtime.
                    ASSERT_TRUE(tally.Remove(x));
                    set.erase(tasks[0]);
                    EXPECT_EQ(tally.GetStatus(), GetStatusFromTasks(set)) << int(x) << int(y) << int(z);
                }
            }
        }
    });
    // Refused calls return false instead of throwing and must leave the tally empty, which reads
    // as Unknown.
    StatusTally tally;
    EXPECT_FALSE(tally.Remove(S::Finished));  // nothing counted
    EXPECT_FALSE(tally.Add(static_cast<S>(7)));
    EXPECT_EQ(tally.GetStatus(), S::Unknown);
}

// With a period from 1 to 31 May, a leaf starting on 3 June is NotStarted, one ending on 30 April
// is Finished, and one running from 20 May to 10 June overlaps the period and is InProgress.
TEST_F(TaskStatusTest, LeafStatusAgainstTheStatusPeriodAndSumStatusFromTheChildren)
{
    struct Case {
        date::Date start;
        date::Date finish;
        S expected;
    };
    const std::vector<Case> cases = {
        {At(2024, 6, 3), At(2024, 6, 10), S::NotStarted},
        {At(2024, 4, 1), At(2024, 4, 30), S::Finished},
        {At(2024, 5, 20), At(2024, 6, 10), S::InProgress},
        {At(2024, 4, 1), At(2024, 5, 1), S::Finished},  // the period's start is not before the finish
    };
    InTransaction([&] {
        Project& project = GetProject();
        Task& sum = CreateTopTask(project);
        std::vector<Task*> leaves;
        for (const Case& c : cases) {
            leaves.push_back(&NewLeaf(sum, c.start, c.finish));
        }
        EXPECT_EQ(leaves[0]->status(), S::Unknown);  // no status period yet

        project.statusStartTime.Set(At(2024, 5, 1));
        project.statusFinishTime.Set(At(2024, 5, 31));
        for (std::size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(leaves[i]->status(), cases[i].expected) << i;
        }
        // One InProgress child is enough, although its siblings are NotStarted and Finished.
        EXPECT_EQ(sum.status(), S::InProgress);
        EXPECT_EQ(project.status(), S::InProgress);

        // Moving a leaf updates its parent's status.
        leaves[2]->startTime.Set(At(2024, 7, 1));
        EXPECT_EQ(leaves[2]->status(), S::NotStarted);
        // The children are now NotStarted, Finished, NotStarted and Finished; with none
        // InProgress, the mixture becomes Downtime.
        EXPECT_EQ(sum.status(), S::Downtime);

        // Without a finish the period is one instant.
        project.statusFinishTime.Set(date::Date());
        // Only 1 May is left of the period, and a leaf that starts on 20 April is under way at
        // that instant.
        leaves[2]->startTime.Set(At(2024, 4, 20));
        EXPECT_EQ(leaves[2]->status(), S::InProgress);
    });
}

using StationStatus = std::tuple<int, int, S>;

// Flattens the map in ascending station order, with the upper bound exclusive. Neighbouring
// segments are not merged here, so the expected lists also show how the map itself joins them.
std::vector<StationStatus> ToList(const StationStatusIntervalMap& map)
{
    std::vector<StationStatus> list;
    for (const auto& [interval, status] : map) {
        list.emplace_back(interval.lower(), interval.upper(), status);
    }
    return list;
}

// The cut runs 20 days, from 1 to 21 May, and the period covers day 5 to day 10. On 1000 stations
// that makes 5/20 = 250 and 10/20 = 500 the borders, counted from the low end for LOW and from the
// high end for HIGH. NON_LINEAR has no direction to divide by, so the whole range is InProgress.
TEST_F(TaskStatusTest, StationStatusMapOfAnInProgressCutFollowsItsWorkDirection)
{
    struct Case {
        Task::Order order;
        std::vector<StationStatus> expected;
    };
    const std::vector<Case> cases = {
        {Task::Order::LOW, {{0, 250, S::Finished}, {250, 500, S::InProgress}, {500, 1000, S::NotStarted}}},
        {Task::Order::HIGH, {{0, 500, S::NotStarted}, {500, 750, S::InProgress}, {750, 1000, S::Finished}}},
        {Task::Order::NON_LINEAR, {{0, 1000, S::InProgress}}},
    };
    InTransaction([&] {
        Project& project = GetProject();
        project.statusStartTime.Set(At(2024, 5, 6));
        project.statusFinishTime.Set(At(2024, 5, 11));
        Material& earth = Create<Material>(static_cast<Object&>(project));
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.order));
            Task& cut = Create<Task>(*project.rootTask(), &earth, nullptr, 0.0, 1000.0, 5000.0);
            // On the round-the-clock calendar elapsed days and worked time agree, which the
            // borders at 250 and 500 depend on.
            cut.calendar.Set(project.nullCalendar());
            // The non-linear case is reached by clearing mustHaul, not by setting the order.
            if (c.order == Task::Order::NON_LINEAR) {
                cut.mustHaul.Set(false);
            } else {
                cut.order.Set(c.order);
            }
            cut.startTime.Set(At(2024, 5, 1));
            cut.finishTime.Set(At(2024, 5, 21));
            ASSERT_EQ(cut.status(), S::InProgress);
            EXPECT_EQ(ToList(GetStationStatusMap(cut)), c.expected);
        }
    });
}

// Bounds are widened to whole stations: 10.2 goes down to 10 and 20.7 up to 21, while 30 and 40
// stay. The gap between the two intervals must remain a gap.
TEST_F(TaskStatusTest, StationStatusMapOfAFinishedTaskCoversItsIntervalsOnWholeStations)
{
    InTransaction([&] {
        Project& project = GetProject();
        // No finish is set, so the period is the single instant of 6 May; a task ending on 2 April
        // lies before it.
        project.statusStartTime.Set(At(2024, 5, 6));
        QuantityIntervalMap intervals;
        intervals.add(Task::MakeMapValue(10.2, 20.7, 10.0));
        intervals.add(Task::MakeMapValue(30.0, 40.0, 10.0));
        Task& task = Create<Task>(*project.rootTask(), nullptr, nullptr, intervals);
        task.calendar.Set(project.nullCalendar());
        // Without dates the status is Unknown, and the intervals carry it.
        EXPECT_EQ(ToList(GetStationStatusMap(task)),
                  (std::vector<StationStatus>{{10, 21, S::Unknown}, {30, 40, S::Unknown}}));
        task.startTime.Set(At(2024, 4, 1));
        task.finishTime.Set(At(2024, 4, 2));
        ASSERT_EQ(task.status(), S::Finished);
        EXPECT_EQ(ToList(GetStationStatusMap(task)),
                  (std::vector<StationStatus>{{10, 21, S::Finished}, {30, 40, S::Finished}}));
    });
}

TEST(StationStatusIntervalMap, KeepsNotStartedAndCombinesOverlapsWithTheStoredValueFirst)
{
    using Interval = StationStatusIntervalMap::interval_type;
    StationStatusIntervalMap map;
    // NotStarted has to be stored like any other value; if the map dropped it, the segment from 0
    // to 5 would be missing.
    map += std::make_pair(Interval::right_open(0, 10), S::NotStarted);
    // On the overlap from 5 to 10 the stored NotStarted is the left operand, and adding Finished
    // gives Downtime.
    map += std::make_pair(Interval::right_open(5, 20), S::Finished);
    // Touches the previous Finished segment at 20 and joins it, so 10 to 30 is one segment for
    // now.
    map += std::make_pair(Interval::right_open(20, 30), S::Finished);
    // From 25 to 30 Finished += Unknown gives Unknown, which then joins the new part from 30 to
    // 40.
    map += std::make_pair(Interval::right_open(25, 40), S::Unknown);
    EXPECT_EQ(ToList(map), (std::vector<StationStatus>{{0, 5, S::NotStarted},
                                                       {5, 10, S::Downtime},
                                                       {10, 25, S::Finished},
                                                       {25, 40, S::Unknown}}));
    // Adding a whole map to an empty one must reproduce every segment, those with NotStarted and
    // Unknown included.
    StationStatusIntervalMap sum;
    sum += map;
    EXPECT_EQ(ToList(sum), ToList(map));
}

}  // namespace
}  // namespace mw::domain::test
