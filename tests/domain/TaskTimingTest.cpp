/*
 * Checks how a task keeps its start, finish and duration consistent when one of them is set, moved
 * or cleared, and how floats, actual dates and stockpile times follow from them. The fixture
 * supplies a weekday calendar, and the expected dates are hand-counted over its eight-hour days.
 * Tests edit tasks inside InTransaction and read the results back in the same transaction. Related
 * edits run as tables whose rows each get a new task, while the other tests build on one task step
 * by step, so the order of their statements matters. Sum tasks are covered too: they take their
 * values from their children.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "TaskTestUtils.h"
#include "TaskTimingTestUtils.h"
#include "domain/core/Exception.h"

namespace mw::domain::test {
namespace {

using date::Hours;
using date::Seconds;

/// Timing on a Monday-to-Friday 08:00-16:00 calendar; 2024-03-04 is a Monday.
class TaskTimingTest : public DomainTest {
protected:
    // The calendar is created in a transaction of its own, so it already exists when a test body
    // opens another one.
    TaskTimingTest()
    {
        InTransaction([this] { m_weekdays = &CreateWeekdayCalendar(GetProject()); });
    }

    /// A top-level task on the weekday calendar.
    Task& CreateWeekdayTask()
    {
        Task& task = CreateTopTask(GetProject());
        // The calendar is set before any date, so every later setter already snaps to and counts
        // in weekday work time.
        task.calendar.Set(m_weekdays);
        return task;
    }

    Calendar* m_weekdays = nullptr;
};

// One row: `edit` runs on a new task, and the three values are what it must hold afterwards. A
// default-constructed date or duration stands for "not set", which differs from a duration of zero
// seconds.
struct TimingCase {
    const char* name;
    std::function<void(Task&)> edit;
    date::Date start;
    date::Date finish;
    date::TimeDuration duration;
};

TEST_F(TaskTimingTest, SettersKeepStartFinishAndDurationInWorkTime)
{
    const std::vector<TimingCase> cases = {
        {"a Saturday start moves to Monday; 16 work hours end on Tuesday, not Wednesday 08:00",
         [](Task& t) {
             // The duration is stored first, while there is no start to count from; setting the
             // start then yields the finish. Monday and Tuesday give 8 hours each, so 16 hours end
             // on Tuesday at 16:00.
             t.duration.Set(Hours(16));
             t.startTime.Set(At(2024, 3, 9, 10));
         },
         At(2024, 3, 11, 8), At(2024, 3, 12, 16), Hours(16)},
        {"a Saturday finish moves back to Friday 16:00 and the duration follows",
         [](Task& t) {
             t.startTime.Set(At(2024, 3, 4, 8));
             // With a start present, a new finish changes the duration and not the start: Monday
             // to Friday is 5 times 8, so 40 hours.
             t.finishTime.Set(At(2024, 3, 9, 10));
         },
         At(2024, 3, 4, 8), At(2024, 3, 8, 16), Hours(40)},
        {"a finish before the start moves the start there and zeroes the duration",
         [](Task& t) {
             t.startTime.Set(At(2024, 3, 6, 8));
             t.duration.Set(Hours(8));
             // The finish wins over the earlier start of 6 March, so both ends become 5 March
             // 12:00 and the 8 hours are lost.
             t.finishTime.Set(At(2024, 3, 5, 12));
         },
         At(2024, 3, 5, 12), At(2024, 3, 5, 12), Seconds(0)},
        {"a finish equal to the start stays there although Friday 16:00 is the previous end of work",
         [](Task& t) {
             t.startTime.Set(At(2024, 3, 4, 8));
             // Monday 08:00 is both the start of a work day and the target, so snapping it back to
             // Friday would put the finish before the start.
             t.finishTime.Set(At(2024, 3, 4, 8));
         },
         At(2024, 3, 4, 8), At(2024, 3, 4, 8), Seconds(0)},
        {"an invalid duration on a task with a start clears the finish",
         [](Task& t) {
             t.startTime.Set(At(2024, 3, 4, 8));
             t.duration.Set(Hours(8));
             // The start is kept and the finish of 16:00 goes, because a start and a finish
             // without a duration would not be a consistent state.
             t.duration.Set(date::TimeDuration());
         },
         At(2024, 3, 4, 8), date::Date(), date::TimeDuration()},
        {"a duration on a task with only a finish gives the start, counted back over work time",
         [](Task& t) {
             // The finish comes first so that there is no start when the duration arrives. Friday
             // and Thursday use up 8 hours each, which leads to Thursday 08:00.
             t.finishTime.Set(At(2024, 3, 8, 16));
             t.duration.Set(Hours(16));
         },
         At(2024, 3, 7, 8), At(2024, 3, 8, 16), Hours(16)},
        {"clearing the start of a task without automatic duration clears the duration",
         [](Task& t) {
             t.startTime.Set(At(2024, 3, 4, 8));
             t.duration.Set(Hours(8));
             // The finish of 16:00 survives alone; a duration next to only one date would be
             // incomplete.
             t.startTime.Set(date::Date());
         },
         date::Date(), At(2024, 3, 4, 16), date::TimeDuration()},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        InTransaction([&] {
            // A new task per row keeps the dates of one case from influencing the next.
            Task& task = CreateWeekdayTask();
            c.edit(task);
            EXPECT_EQ(task.startTime(), c.start);
            EXPECT_EQ(task.finishTime(), c.finish);
            EXPECT_EQ(task.duration(), c.duration);
        });
    }
}

TEST_F(TaskTimingTest, NegativeDurationIsRefusedBeforeAnyChange)
{
    InTransaction([&] {
        Task& task = CreateWeekdayTask();
        task.startTime.Set(At(2024, 3, 4, 8));
        task.duration.Set(Hours(8));
        try {
            task.duration.Set(Hours(-1));
            // Reached only if the setter accepts the value; FAIL returns from the lambda, so the
            // checks below are skipped then.
            FAIL() << "no exception";
        } catch (const Exception& exception) {
            EXPECT_EQ(exception.GetCode(), ExceptionCode::NEGATIVE);
        }
        // The old values must survive the exception: 8 hours from 08:00, hence a finish at 16:00.
        EXPECT_EQ(task.duration(), Hours(8));
        EXPECT_EQ(task.finishTime(), At(2024, 3, 4, 16));
    });
}

TEST_F(TaskTimingTest, MovingASumTaskShiftsItsDatedLeavesEachInItsOwnCalendar)
{
    InTransaction([&] {
        Project& project = GetProject();
        Task& sum = CreateTopTask(project);
        Task& weekdayLeaf = Create<Task>(sum);
        weekdayLeaf.calendar.Set(m_weekdays);
        weekdayLeaf.startTime.Set(At(2024, 3, 7, 10));
        weekdayLeaf.duration.Set(Hours(2));
        Task& roundTheClockLeaf = Create<Task>(sum);
        roundTheClockLeaf.calendar.Set(project.nullCalendar());
        roundTheClockLeaf.startTime.Set(At(2024, 3, 7, 9));
        roundTheClockLeaf.duration.Set(Hours(1));
        Task& undatedLeaf = Create<Task>(sum);
        ASSERT_EQ(sum.startTime(), At(2024, 3, 7, 9));

        // The sum starts with its earliest leaf, Thursday 09:00, so this is a shift of 48 hours
        // that each dated leaf receives.
        sum.startTime.Set(At(2024, 3, 9, 9));

        // Two days later is Saturday: the weekday leaf snaps to Monday, the other does not.
        EXPECT_EQ(weekdayLeaf.startTime(), At(2024, 3, 11, 8));
        // The leaf lands on Saturday 10:00, snaps to Monday 08:00 and keeps its 2 hours, so its
        // distance to the other leaf is not preserved.
        EXPECT_EQ(weekdayLeaf.finishTime(), At(2024, 3, 11, 10));
        EXPECT_EQ(roundTheClockLeaf.startTime(), At(2024, 3, 9, 9));
        EXPECT_FALSE(undatedLeaf.startTime().IsValid());
        EXPECT_EQ(sum.startTime(), At(2024, 3, 9, 9));
        // The sum ends with its latest leaf: Monday 10:00 is later than the other leaf's Saturday
        // 10:00.
        EXPECT_EQ(sum.finishTime(), At(2024, 3, 11, 10));

        // A sum task ignores finish and duration.
        sum.finishTime.Set(At(2024, 4, 1, 8));
        sum.duration.Set(Hours(1));
        EXPECT_EQ(sum.finishTime(), At(2024, 3, 11, 10));
    });
}

TEST_F(TaskTimingTest, ChangingTheCalendarKeepsStartAndDurationAndRecomputesTheFinish)
{
    InTransaction([&] {
        Task& task = CreateTopTask(GetProject());
        task.calendar.Set(GetProject().nullCalendar());
        task.startTime.Set(At(2024, 3, 4, 8));
        task.duration.Set(Hours(16));
        ASSERT_EQ(task.finishTime(), At(2024, 3, 5, 0));

        // On the null calendar 16 hours run through to midnight. On the weekday calendar they fill
        // Monday and Tuesday, so only the finish changes, to Tuesday 16:00.
        task.calendar.Set(m_weekdays);

        EXPECT_EQ(task.startTime(), At(2024, 3, 4, 8));
        EXPECT_EQ(task.duration(), Hours(16));
        EXPECT_EQ(task.finishTime(), At(2024, 3, 5, 16));
    });
}

TEST_F(TaskTimingTest, MovesKeepTheDuration)
{
    struct MoveCase {
        const char* name;
        bool withDuration;
        bool moveFinish;
        date::Date target;
        date::Date start;
        date::Date finish;
    };
    const std::vector<MoveCase> cases = {
        {"the finish moves both ends", true, true, At(2024, 3, 8, 16), At(2024, 3, 7, 8), At(2024, 3, 8, 16)},
        {"a Saturday start moves both ends to Monday", true, false, At(2024, 3, 9, 12), At(2024, 3, 11, 8),
         At(2024, 3, 12, 16)},
        {"the finish of a task with only a start moves the start", false, true, At(2024, 3, 6, 10),
         At(2024, 3, 6, 10), date::Date()},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        InTransaction([&] {
            Task& task = CreateWeekdayTask();
            task.startTime.Set(At(2024, 3, 4, 8));
            if (c.withDuration) {
                task.duration.Set(Hours(16));
            }
            if (c.moveFinish) {
                // Unlike setting finishTime, this keeps the length: 16 hours back from Friday
                // 16:00 is Thursday 08:00. With only a start there is no length to count back, so
                // the start itself takes the target and the finish stays unset.
                task.MoveFinishTime(c.target);
            } else {
                task.MoveStartTime(c.target);
            }
            EXPECT_EQ(task.startTime(), c.start);
            EXPECT_EQ(task.finishTime(), c.finish);
            EXPECT_EQ(task.duration(), c.withDuration ? Hours(16) : date::TimeDuration());
        });
    }
}

TEST_F(TaskTimingTest, ConstraintNeedsADateOnlyForTheDateTypes)
{
    struct ConstraintCase {
        Task::ConstraintType type;
        bool withDate;
        bool expected;
    };
    using C = Task::ConstraintType;
    // The first row has a date yet expects false: a date alone makes no constraint. The date types
    // appear with and without one.
    const std::vector<ConstraintCase> cases = {
        {C::NO_CONSTRAINT, true, false},        {C::AS_SOON_AS_POSSIBLE, false, true},
        {C::AS_LATE_AS_POSSIBLE, false, true},  {C::MUST_FINISH_ON, false, false},
        {C::MUST_FINISH_ON, true, true},        {C::FINISH_NO_LATER_THAN, false, false},
        {C::START_NO_EARLIER_THAN, true, true},
    };
    InTransaction([&] {
        Task& task = CreateWeekdayTask();
        for (const ConstraintCase& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.type));
            task.constraintType.Set(c.type);
            task.constraintDate.Set(c.withDate ? At(2024, 3, 4, 8) : date::Date());
            EXPECT_EQ(task.HasConstraint(), c.expected);
            EXPECT_TRUE(GetProject().timingsDirty());
        }
        // A sum task has no constraint of its own.
        task.constraintType.Set(C::AS_SOON_AS_POSSIBLE);
        // Gaining a child turns the task into a sum task, so the constraint type set just before
        // no longer counts.
        Create<Task>(task);
        EXPECT_FALSE(task.HasConstraint());
    });
}

TEST_F(TaskTimingTest, FloatStartsSnapToWorkAndGiveFinishesAndFloats)
{
    InTransaction([&] {
        Task& task = CreateWeekdayTask();
        task.startTime.Set(At(2024, 3, 4, 8));
        // Without a late start there is no float to compute, and such a task counts as critical.
        EXPECT_FALSE(task.totalFloat().IsValid());
        EXPECT_TRUE(task.critical());

        // Without a duration a finish is its start.
        task.SetLateStart(At(2024, 3, 9, 10));
        EXPECT_EQ(task.lateStart(), At(2024, 3, 11, 8));
        EXPECT_EQ(task.lateFinish(), At(2024, 3, 11, 8));

        // The late finish is derived from the late start, so it follows a later change of
        // duration: 16 hours from Monday 08:00 end on Tuesday 16:00.
        task.duration.Set(Hours(16));
        EXPECT_EQ(task.lateFinish(), At(2024, 3, 12, 16));
        // Monday 08:00 to the next Monday 08:00 is five work days.
        EXPECT_EQ(task.totalFloat(), Hours(40));
        EXPECT_FALSE(task.critical());

        task.SetLateStart(At(2024, 3, 4, 8));
        EXPECT_EQ(task.totalFloat(), Seconds(0));
        EXPECT_TRUE(task.critical());

        // The free float is measured from the same start but to its own limit: Monday 08:00 to
        // Tuesday 08:00 is one work day. No early start was set, so the early finish stays
        // invalid.
        task.SetLatestFreeStart(At(2024, 3, 5, 8));
        EXPECT_EQ(task.freeFloat(), Hours(8));
        EXPECT_FALSE(task.earlyFinish().IsValid());
    });
}

TEST_F(TaskTimingTest, SumTaskFloatIsTheSmallestValidChildFloat)
{
    InTransaction([&] {
        Task& sum = CreateTopTask(GetProject());
        Task& first = Create<Task>(sum);
        Task& second = Create<Task>(sum);
        Create<Task>(sum);  // never scheduled: no float
        for (Task* leaf : {&first, &second}) {
            leaf->calendar.Set(m_weekdays);
            leaf->startTime.Set(At(2024, 3, 4, 8));
            leaf->duration.Set(Hours(8));
        }
        // Starting on Monday, the first leaf can slip two work days, 16 hours, and the second one
        // day, 8 hours. The third child must be skipped and not be counted as zero.
        first.SetLateStart(At(2024, 3, 6, 8));
        second.SetLateStart(At(2024, 3, 5, 8));
        EXPECT_EQ(sum.totalFloat(), Hours(8));
        EXPECT_FALSE(sum.critical());
        EXPECT_FALSE(sum.freeFloat().IsValid());
    });
}

TEST_F(TaskTimingTest, ActualDatesRollUpAndActualsDecideThem)
{
    InTransaction([&] {
        Task& sum = CreateTopTask(GetProject());
        Task& child = Create<Task>(sum);
        Create<Task>(sum);
        // With nothing but an actual start on the child, the sum uses that date for both of its
        // ends.
        child.actualStartTime.Set(At(2024, 5, 2, 8));
        EXPECT_EQ(sum.actualStartTime(), At(2024, 5, 2, 8));
        EXPECT_EQ(sum.actualFinishTime(), At(2024, 5, 2, 8));

        // Each entry holds a station range, an amount and a start and finish. The second is wrong
        // on purpose in both amount and dates.
        child.actuals.Set({{0.0, 100.0, 500.0, At(2024, 5, 2, 8), At(2024, 5, 3, 16)},
                           {100.0, 200.0, -4.0, At(2024, 5, 7, 12), At(2024, 5, 6, 8)}});
        // A negative amount becomes 0 and a finish before its start moves onto the start.
        const auto stored = child.actuals.GetStored();
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(std::get<2>(stored[1]), 0.0);
        EXPECT_EQ(std::get<4>(stored[1]), At(2024, 5, 7, 12));
        EXPECT_EQ(child.actualStartTime(), At(2024, 5, 2, 8));
        EXPECT_EQ(child.actualFinishTime(), At(2024, 5, 7, 12));
        // Actual durations count clock time, not work time: 2 May 08:00 to 7 May 12:00 is 5 days
        // and 4 hours, or 124 hours.
        EXPECT_EQ(child.actualDuration(), Hours(5 * 24 + 4));
        // Once entries exist, the dates come from them and can no longer be edited directly.
        EXPECT_FALSE(child.IsActualTimingEditable());
        EXPECT_EQ(sum.actualFinishTime(), At(2024, 5, 7, 12));
        EXPECT_EQ(child.actualStartStation(), 0.0);
        EXPECT_EQ(child.actualEndStation(), 200.0);
    });
}

TEST_F(TaskTimingTest, LimitsAreBroughtIntoRange)
{
    InTransaction([&] {
        Task& task = CreateWeekdayTask();
        task.localStockPileBefore.Set(Hours(-2));
        EXPECT_EQ(task.localStockPileBefore(), Seconds(0));
        task.localStockPileAfter.Set(Hours(3));
        // An invalid duration must replace the 3 hours by zero, so the limit never reads as unset.
        task.localStockPileAfter.Set(date::TimeDuration());
        EXPECT_EQ(task.localStockPileAfter(), Seconds(0));
        // A negative distance means no limit at all, whereas the negative offset below becomes 0.
        task.maximumHaulDistance.Set(-10.0);
        EXPECT_FALSE(task.maximumHaulDistance().has_value());
        task.maximumHaulDistance.Set(250.0);
        EXPECT_EQ(task.maximumHaulDistance(), 250.0);
        task.offset.Set(-1.5);
        EXPECT_EQ(task.offset(), 0.0);
        task.doNotLevel.Set(true);
        EXPECT_EQ(task.priority(), 1000);
        task.doNotLevel.Set(false);
        EXPECT_EQ(task.priority(), 500);
    });
}

TEST_F(TaskTimingTest, StockPileTimesCountInWorkTime)
{
    InTransaction([&] {
        Task& task = CreateWeekdayTask();
        EXPECT_FALSE(task.GetStockPileStartTime().IsValid());
        task.startTime.Set(At(2024, 3, 11, 8));
        task.duration.Set(Hours(8));
        task.localStockPileBefore.Set(Hours(4));
        task.localStockPileAfter.Set(Hours(10));
        // Four hours back from Monday 08:00 skip the weekend and reach Friday 12:00.
        EXPECT_EQ(task.GetStockPileStartTime(), At(2024, 3, 8, 12));
        // Work ends on Monday 16:00; ten more hours take all of Tuesday and two hours of
        // Wednesday.
        EXPECT_EQ(task.GetStockPileFinishTime(), At(2024, 3, 13, 10));
        // The task's 8 hours are split by the weekend: 4 on Friday afternoon and 4 on Monday
        // morning.
        EXPECT_EQ(task.MakeFinishTime(At(2024, 3, 8, 12)), At(2024, 3, 11, 12));
        EXPECT_FALSE(task.MakeFinishTime(date::Date()).IsValid());
    });
}

}  // namespace
}  // namespace mw::domain::test
