/*
 * Builds small projects on a weekday calendar, lets them be scheduled, and compares the resulting
 * dates with dates worked out by hand. The fixture makes that calendar the project default and
 * starts the project on Monday 08:00, so the expected dates count work hours, eight to a day.
 * MakeAsap and the inherited helpers commit each edit in its own transaction, and the commit
 * recalculates the timings. A test can therefore read start, early and late dates straight after
 * its last helper call. Where a transaction is held open by hand, the old dates stay visible until
 * it commits.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/Scheduler.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "SchedulingTestUtils.h"
#include "TaskTimingTestUtils.h"

namespace mw::domain::test {
namespace {

using date::Hours;
using Constraint = Task::ConstraintType;

// 2024-03-04 is a Monday; the weekday calendar works 08:00-16:00, Monday to Friday.
class SchedulerTest : public SchedulingTest {
protected:
    // The calendar becomes the default before a test creates its tasks, because MakeAsap expects
    // each new task to report it as its own. The start time is the earliest work moment of the
    // week, so a task without predecessors stays at Monday 08:00.
    SchedulerTest()
    {
        weekdays = InTransaction([&] {
            Calendar* calendar = &CreateWeekdayCalendar(GetProject());
            GetProject().defaultCalendar.Set(calendar);
            GetProject().startTime.Set(At(2024, 3, 4, 8));
            return calendar;
        });
    }

    // The task is first created and timed, then gets its constraint in a second transaction. The
    // given start is just the initial placement, and scheduling may move it. The calendar check
    // guards the hand-worked dates, which would all be off if the task counted hours in another
    // calendar.
    Task& MakeAsap(const date::Date& start, const date::TimeDuration& work, const ResourceUnitsMap& units = {},
                   Task* parent = nullptr)
    {
        Task& task = MakeTimedTask(start, work, units, parent);
        InTransaction([&] { task.constraintType.Set(Constraint::AS_SOON_AS_POSSIBLE); });
        EXPECT_EQ(task.calendar(), weekdays);
        return task;
    }

    // Points at the calendar created in the project; the fixture does not delete it.
    Calendar* weekdays = nullptr;
};

// The links form a small network from A: B and E hang on A, C and D on B. All tasks are placed at
// Monday 08:00, so a later start can come only from a link. Each link type is used once, with
// positive and negative delays counted in work hours.
TEST_F(SchedulerTest, ForwardAndBackwardPassOverEveryDependencyType)
{
    Task& a = MakeAsap(At(2024, 3, 4, 8), Hours(16));
    Task& b = MakeAsap(At(2024, 3, 4, 8), Hours(8));
    Task& c = MakeAsap(At(2024, 3, 4, 8), Hours(4));
    Task& d = MakeAsap(At(2024, 3, 4, 8), Hours(8));
    Task& e = MakeAsap(At(2024, 3, 4, 8), Hours(4));
    Link(a, b, DependencyType::FinishStart, Hours(4));
    Link(b, c, DependencyType::StartStart, Hours(-4));
    Link(b, d, DependencyType::FinishFinish, Hours(2));
    Link(a, e, DependencyType::StartFinish, Hours(24));

    // Holds the task by reference, so the row reads the dates as they stand when the loop runs,
    // after the last Link has been committed.
    struct Expected {
        const char* name;
        const Task& task;
        date::Date start, finish, lateStart;
        date::TimeDuration totalFloat;
    };
    // Worked out by hand in work hours of the weekday calendar; the project ends with D
    // on Thursday 14:00.
    const Expected expected[] = {
        {"A", a, At(2024, 3, 4, 8), At(2024, 3, 5, 16), At(2024, 3, 4, 8), Hours(0)},
        // A's finish plus 4 work hours.
        {"B FS +4h", b, At(2024, 3, 6, 12), At(2024, 3, 7, 12), At(2024, 3, 6, 12), Hours(0)},
        // B's start minus 4 work hours is Tuesday's end, the next work begins Wednesday.
        {"C SS -4h", c, At(2024, 3, 6, 8), At(2024, 3, 6, 12), At(2024, 3, 7, 10), Hours(10)},
        // Finishes 2 work hours after B.
        {"D FF +2h", d, At(2024, 3, 6, 14), At(2024, 3, 7, 14), At(2024, 3, 6, 14), Hours(0)},
        // Finishes 24 work hours after A's start.
        {"E SF +24h", e, At(2024, 3, 6, 12), At(2024, 3, 6, 16), At(2024, 3, 7, 10), Hours(6)},
    };
    // Late starts count back from the project end, Thursday 14:00. C lasts 4 hours and has no
    // successor, so it may start as late as Thursday 10:00. From its early start, Wednesday 08:00,
    // that is 8 hours on Wednesday plus 2 on Thursday, a float of 10 hours. E starts at Wednesday
    // 12:00 and gets 4 plus 2, which is 6.
    for (const Expected& row : expected) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.task.startTime(), row.start);
        EXPECT_EQ(row.task.finishTime(), row.finish);
        EXPECT_EQ(row.task.earlyStart(), row.start);
        EXPECT_EQ(row.task.earliestFreeStart(), row.start);
        EXPECT_EQ(row.task.lateStart(), row.lateStart);
        EXPECT_EQ(row.task.GetTotalFloat(), row.totalFloat);
        // A task counts as critical exactly when its float is zero, here A, B and D.
        EXPECT_EQ(row.task.IsCritical(), row.totalFloat == Hours(0));
    }
    EXPECT_EQ(GetProject().GetFinishTime(), At(2024, 3, 7, 14));
}

// Shows which rule wins when a constraint, a hard link and the placed start disagree. The link
// sets the lower limit: a constraint date before Tuesday 08:00 gives way to it. Among the later
// dates, a "no later than" constraint pulls a task back from its placement, while "no earlier
// than" leaves a later placement alone.
TEST_F(SchedulerTest, ConstraintsAgainstDependencies)
{
    // A long task that sets the project finish to Friday 16:00.
    MakeAsap(At(2024, 3, 4, 8), Hours(40));
    // `placed` is the start before scheduling, `start` the one expected afterwards. `earlyStart`
    // is listed apart because it ignores the placement: a task placed on Friday with "no earlier
    // than Wednesday" stays on Friday, yet its early start is Wednesday.
    struct Case {
        const char* name;
        Constraint type;
        date::Date constraintDate;
        date::Date placed;
        date::Date start;
        date::Date earlyStart;
    };
    // The predecessor ends on Monday 16:00, so the dependency allows Tuesday 08:00.
    const date::Date allowed = At(2024, 3, 5, 8);
    // Finish constraints are turned into starts by counting the 8 hours back through the calendar.
    // "Finish no earlier than" Thursday 12:00 takes 4 hours from Thursday and 4 from Wednesday,
    // giving Wednesday 12:00. "As late as possible" counts back from the project finish, Friday
    // 16:00, and gives Friday 08:00.
    const Case cases[] = {
        {"must start before allowed", Constraint::MUST_START_ON, At(2024, 3, 4, 10), At(2024, 3, 4, 8), allowed,
         allowed},
        {"must start on", Constraint::MUST_START_ON, At(2024, 3, 6, 10), At(2024, 3, 4, 8), At(2024, 3, 6, 10),
         At(2024, 3, 6, 10)},
        {"start no later than, placed after", Constraint::START_NO_LATER_THAN, At(2024, 3, 6, 8), At(2024, 3, 8, 8),
         At(2024, 3, 6, 8), allowed},
        {"start no later than before allowed", Constraint::START_NO_LATER_THAN, At(2024, 3, 4, 10), At(2024, 3, 8, 8),
         allowed, allowed},
        {"start no earlier than", Constraint::START_NO_EARLIER_THAN, At(2024, 3, 7, 8), At(2024, 3, 4, 8),
         At(2024, 3, 7, 8), At(2024, 3, 7, 8)},
        {"start no earlier than, placed later", Constraint::START_NO_EARLIER_THAN, At(2024, 3, 6, 8),
         At(2024, 3, 8, 8), At(2024, 3, 8, 8), At(2024, 3, 6, 8)},
        {"must finish on", Constraint::MUST_FINISH_ON, At(2024, 3, 7, 16), At(2024, 3, 4, 8), At(2024, 3, 7, 8),
         At(2024, 3, 7, 8)},
        {"finish no earlier than", Constraint::FINISH_NO_EARLIER_THAN, At(2024, 3, 7, 12), At(2024, 3, 4, 8),
         At(2024, 3, 6, 12), At(2024, 3, 6, 12)},
        {"finish no later than, placed after", Constraint::FINISH_NO_LATER_THAN, At(2024, 3, 6, 12),
         At(2024, 3, 8, 8), At(2024, 3, 5, 12), allowed},
        {"as late as possible", Constraint::AS_LATE_AS_POSSIBLE, date::Date(), At(2024, 3, 4, 8), At(2024, 3, 8, 8),
         allowed},
        {"no constraint, placed later", Constraint::NO_CONSTRAINT, date::Date(), At(2024, 3, 7, 8), At(2024, 3, 7, 8),
         allowed},
        {"no constraint, placed earlier", Constraint::NO_CONSTRAINT, date::Date(), At(2024, 3, 4, 8), allowed,
         allowed},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Task& predecessor = MakeAsap(At(2024, 3, 4, 8), Hours(8));
        Task& task = MakeTimedTask(test.placed, Hours(8));
        // Link, date and type are committed together, so the recalculation at commit sees the
        // complete case and not a constraint without its date or link.
        InTransaction([&] {
            (new Dependency(predecessor, task, DependencyType::FinishStart, Hours(0), true, true))->NotifyCreated();
            task.constraintDate.Set(test.constraintDate);
            task.constraintType.Set(test.type);
        });
        EXPECT_EQ(task.startTime(), test.start);
        EXPECT_EQ(task.duration(), Hours(8));
        EXPECT_EQ(task.earlyStart(), test.earlyStart);
    }
    // Tasks of earlier cases stay in the project. This holds only if none of them ran past the
    // long task, which would also have shifted the "as late as possible" case.
    EXPECT_EQ(GetProject().GetFinishTime(), At(2024, 3, 8, 16));
}

// The leaves end on Monday and, after 24 work hours, on Wednesday at 16:00. The successor has to
// wait for the later one, hence Thursday 08:00.
TEST_F(SchedulerTest, SumTaskPredecessorActsThroughEveryLeaf)
{
    Task& sum = MakeTask();
    MakeAsap(At(2024, 3, 4, 8), Hours(8), {}, &sum);
    MakeAsap(At(2024, 3, 4, 8), Hours(24), {}, &sum);
    Task& successor = MakeAsap(At(2024, 3, 4, 8), Hours(8));
    Link(sum, successor);
    EXPECT_EQ(successor.startTime(), At(2024, 3, 7, 8));
}

// Both tasks want the single unit of the crew on Monday, so one has to wait a day unless it is
// exempt from levelling.
TEST_F(SchedulerTest, LevellingMovesATaskOutOfAnOverAllocation)
{
    struct Case {
        const char* name;
        int secondPriority;
        bool secondMustHaul;
        date::Date firstStart;
        date::Date secondStart;
    };
    const Case cases[] = {
        // The lower id keeps its place.
        {"equal priority", 500, true, At(2024, 3, 4, 8), At(2024, 3, 5, 8)},
        // Scheduled first for its priority and never delayed; its usage delays the other.
        {"do not level", 1000, true, At(2024, 3, 5, 8), At(2024, 3, 4, 8)},
        {"not a must-haul task", 500, false, At(2024, 3, 4, 8), At(2024, 3, 4, 8)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Resource& crew = Make<Resource>();
        InTransaction([&] { crew.maxUnits.Set(1); });
        Task& first = MakeAsap(At(2024, 3, 4, 8), Hours(8), {{&crew, 1}});
        Task& second = MakeAsap(At(2024, 3, 4, 8), Hours(8), {{&crew, 1}});
        // Priority and must-haul flag change the levelling order, so the timings are calculated
        // again explicitly once both are set.
        InTransaction([&] {
            second.priority.Set(test.secondPriority);
            second.mustHaul.Set(test.secondMustHaul);
            GetProject().UpdateTimings(false);
        });
        // The equal-priority case is decided by the lower id, so its expected dates rest on this
        // order.
        ASSERT_LT(first.id(), second.id());
        EXPECT_EQ(first.startTime(), test.firstStart);
        EXPECT_EQ(second.startTime(), test.secondStart);
        // The next case must not see this one's usage.
        InTransaction([&] { crew.maxUnits.Set(0); });
    }
}

// The 24-hour task keeps the project end at Wednesday 16:00 while two 16-hour tasks compete for
// one crew unit. It uses no resource itself and so takes no part in the conflict.
TEST_F(SchedulerTest, LevellingWithinFloatStopsAtTheLateStart)
{
    Task& longTask = MakeAsap(At(2024, 3, 4, 8), Hours(24));
    (void)longTask;
    Resource& crew = Make<Resource>();
    InTransaction([&] { crew.maxUnits.Set(1); });
    Task& first = MakeAsap(At(2024, 3, 4, 8), Hours(16), {{&crew, 1}});
    Task& second = MakeAsap(At(2024, 3, 4, 8), Hours(16), {{&crew, 1}});
    // Without the float limit the second task would wait for the first one (Wednesday).
    EXPECT_EQ(second.startTime(), At(2024, 3, 6, 8));

    InTransaction([&] { GetProject().levelWithinFloat.Set(true); });
    EXPECT_EQ(first.startTime(), At(2024, 3, 4, 8));
    // The project ends Wednesday 16:00, so the late start of both is Tuesday 08:00.
    EXPECT_EQ(second.lateStart(), At(2024, 3, 5, 8));
    // The second task is delayed by one day instead of two. On Tuesday both tasks still use the
    // crew, 2 units against a maximum of 1: the float limit takes precedence over resolving the
    // conflict.
    EXPECT_EQ(second.startTime(), At(2024, 3, 5, 8));
}

TEST_F(SchedulerTest, EditsInATransactionRecalculateOnceAtCommit)
{
    Task& a = MakeAsap(At(2024, 3, 4, 8), Hours(8));
    Task& b = MakeAsap(At(2024, 3, 4, 8), Hours(8));
    Link(a, b);
    ASSERT_EQ(b.startTime(), At(2024, 3, 5, 8));

    {
        // The transaction is opened by hand, not through InTransaction, so that the state before
        // the commit can be checked.
        serialization::Transaction transaction(Transactions());
        a.duration.Set(Hours(16));
        a.duration.Set(Hours(24));
        // Inside the transaction the timings are only marked for recalculation.
        EXPECT_EQ(b.startTime(), At(2024, 3, 5, 8));
        EXPECT_TRUE(GetProject().timingsDirty());
        transaction.Commit("longer");
    }
    // With 24 hours A fills Monday to Wednesday, so B moves to Thursday 08:00.
    EXPECT_EQ(b.startTime(), At(2024, 3, 7, 8));
    EXPECT_EQ(b.earlyStart(), At(2024, 3, 7, 8));
    EXPECT_FALSE(GetProject().timingsDirty());

    // Undo restores the earlier schedule in one step.
    Undo();
    EXPECT_EQ(a.duration(), Hours(8));
    EXPECT_EQ(b.startTime(), At(2024, 3, 5, 8));
}

TEST_F(SchedulerTest, NonLinearMaterialSuccessorWaitsForThePredecessorsFinish)
{
    Material& base = Make<Material>();
    Material& surface = Make<Material>();
    Location& road = Make<Location>();
    // The order between the tasks comes from their materials; no Dependency is created. Were the
    // 2-hour delay applied, the successor would start on Wednesday at 10:00.
    InTransaction([&] { surface.SetPredecessor(base, Hours(2)); });
    const auto makeTask = [&](Material& material, const date::TimeDuration& work) -> Task& {
        return *InTransaction([&] {
            auto* task = new Task(*GetProject().rootTask(), &material, &road, 0.0, 100.0, 500.0);
            task->NotifyCreated();
            task->mustHaul.Set(false);
            task->startTime.Set(At(2024, 3, 4, 8));
            task->duration.Set(work);
            return task;
        });
    };
    Task& predecessor = makeTask(base, Hours(16));
    Task& successor = makeTask(surface, Hours(8));
    // The expected start applies to the non-linear order, so the test stops here if the successor
    // has another one.
    ASSERT_EQ(successor.GetOrder(), Task::Order::NON_LINEAR);
    InTransaction([&] { GetProject().UpdateTimings(false); });
    EXPECT_EQ(predecessor.finishTime(), At(2024, 3, 5, 16));
    // The predecessor's finish itself, without the material delay: the next work time.
    EXPECT_EQ(successor.startTime(), At(2024, 3, 6, 8));
}

// Calls the calculation directly on a project to which no task was added; it has to cope with
// finding nothing to schedule.
TEST_F(SchedulerTest, EmptyProjectIsScheduledWithoutChanges)
{
    EXPECT_NO_THROW(InTransaction([&] { Scheduler::CalculateTimings(GetProject()); }));
}

}  // namespace
}  // namespace mw::domain::test
