/*
 * Checks that edits made under a RollUpBatch leave the project as the same edits with immediate
 * roll-ups would, and that statuses kept up through edits, undo and redo equal a recount. The
 * fixture builds one small task tree whose dates fall before and after the status period. Each
 * batch is declared inside the lambda given to InTransaction, so its destructor runs before the
 * transaction ends and the deferred writes belong to that history step. Results are compared with
 * fixed dates, with the XML saved after an unbatched run, or with statuses computed again from the
 * task lists.
 */
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "HaulTestUtils.h"
#include "TaskTestUtils.h"
#include "TaskTimingTestUtils.h"
#include "date/WorkWeekGenerator.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/TaskStatus.h"
#include "serialization/HistoryManager.h"

namespace mw::domain::test {
namespace {

using date::Hours;
using S = TaskStatus;

/// Sum task `outer` holds sum task `inner` (leaves first and second at location a) and
/// the leaf third at location b; weekday calendar, status period May 2024.
class RollUpBatchTest : public HaulTestBase {
protected:
    RollUpBatchTest()
    {
        // The whole tree is built in one transaction, so an Undo after a single later edit comes
        // back to this state.
        InTransaction([this] {
            Project& project = GetProject();
            weekdays = &CreateWeekdayCalendar(project);
            // With this on, the finish follows the start and the duration: first begins on April 1
            // at 8:00 with 40 hours and ends on April 5 at 16:00. The tests rely on it whenever
            // they move a task by its start alone.
            project.autoFinishTime.Set(true);
            project.statusStartTime.Set(At(2024, 5, 1));
            // Against this period first (ends April 5) is Finished, while second and third (start
            // in June) are NotStarted. Moving a start across the period is how the tests change a
            // status.
            project.statusFinishTime.Set(At(2024, 5, 31));
            a = &NewLocation("A");
            b = &NewLocation("B");
            outer = &CreateTopTask(project);
            inner = &Create<Task>(*outer);
            first = &NewLeaf(*inner, *a, At(2024, 4, 1, 8), Hours(40));
            second = &NewLeaf(*inner, *a, At(2024, 6, 3, 8), Hours(40));
            third = &NewLeaf(*outer, *b, At(2024, 6, 10, 8), Hours(16));
        });
    }

    // Needs an open transaction and the calendar already in weekdays. The length counts work
    // hours, eight a day: 16 hours from June 10 at 8:00 end on June 11 at 16:00, not at midnight.
    Task& NewLeaf(Task& parentTask, Location& at, const date::Date& start, const date::TimeDuration& length)
    {
        Task& leaf = Create<Task>(parentTask);
        leaf.calendar.Set(weekdays);
        leaf.location.Set(&at);
        leaf.startTime.Set(start);
        leaf.duration.Set(length);
        return leaf;
    }

    // Plain pointers filled by the constructor's transaction; the fixture does not delete what
    // they point to.
    Calendar* weekdays = nullptr;
    Location* a = nullptr;
    Location* b = nullptr;
    Task* outer = nullptr;
    Task* inner = nullptr;
    Task* first = nullptr;
    Task* second = nullptr;
    Task* third = nullptr;
};

TEST_F(RollUpBatchTest, DeferredCascadesEndAsTheImmediateOnesAndUndoRestoresThem)
{
    // Before: first Finished, second and third NotStarted; inner mixes Finished and
    // NotStarted (Downtime), outer mixes Downtime and NotStarted (Unknown).
    ASSERT_EQ(inner->status(), S::Downtime);
    ASSERT_EQ(outer->status(), S::Unknown);
    ASSERT_EQ(a->status(), S::Downtime);  // first, second and inner, which shares a
    ASSERT_EQ(outer->finishTime(), At(2024, 6, 11, 16));

    Project& project = GetProject();
    InTransaction([&] {
        const RollUpBatch batch(project);
        {
            const RollUpBatch nested(project);
            first->startTime.Set(At(2024, 5, 27, 8));  // to May 31 16:00: in progress
            third->startTime.Set(At(2024, 7, 1, 8));   // to Jul 2 16:00: not started
        }
        // The nested batch has ended by now, yet batching goes on: only the end of the outermost
        // batch releases the held roll-ups.
        EXPECT_TRUE(project.IsBatchingRollUps());
        // The effective finish reads the rolled-up root even while the batch holds it back.
        EXPECT_EQ(project.GetFinishTime(), At(2024, 7, 2, 16));
    });
    // The outer batch ended with the lambda, so from here on the tasks show their rolled-up
    // values.
    EXPECT_FALSE(project.IsBatchingRollUps());

    struct Expected {
        const Task* task;
        date::Date start;
        date::Date finish;
        date::TimeDuration duration;
        S status;
    };
    // The duration counts work time between start and finish, not the sum of the leaves. For inner
    // that is May 27 to 31 and June 3 to 7, ten days of eight hours; outer has 27 days, 216 hours,
    // though its leaves hold just 96.
    const Expected expected[] = {
        {inner, At(2024, 5, 27, 8), At(2024, 6, 7, 16), Hours(80), S::InProgress},
        // May 27 to Jul 2: 27 work days.
        {outer, At(2024, 5, 27, 8), At(2024, 7, 2, 16), Hours(216), S::InProgress},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(e.task->startTime(), e.start) << e.task->name();
        EXPECT_EQ(e.task->finishTime(), e.finish) << e.task->name();
        EXPECT_EQ(e.task->duration(), e.duration) << e.task->name();
        EXPECT_EQ(e.task->status(), e.status) << e.task->name();
    }
    // One task in progress is enough here: second is still NotStarted at the same location.
    // Location b holds third alone, which moved but stays after the period.
    EXPECT_EQ(a->status(), S::InProgress);
    EXPECT_EQ(b->status(), S::NotStarted);
    EXPECT_EQ(project.status(), S::InProgress);
    // These calls must not throw, which covers rules of the objects that the values above do not
    // spell out.
    EXPECT_NO_THROW(inner->CheckObject());
    EXPECT_NO_THROW(outer->CheckObject());
    EXPECT_NO_THROW(a->CheckObject());
    EXPECT_NO_THROW(project.CheckObject());

    // The deferred writes were recorded as changes of that step.
    Undo();
    EXPECT_EQ(inner->status(), S::Downtime);
    EXPECT_EQ(outer->status(), S::Unknown);
    EXPECT_EQ(a->status(), S::Downtime);
    EXPECT_EQ(b->status(), S::NotStarted);
    EXPECT_EQ(outer->finishTime(), At(2024, 6, 11, 16));
}

TEST_F(RollUpBatchTest, ASummaryTakesTheLocationOfItsChildrenAtTheBatchsEnd)
{
    Project& project = GetProject();
    Task* summary = nullptr;
    InTransaction([&] {
        const RollUpBatch batch(project);
        // Summary starts without children and gets its location from them; it is never set
        // directly. The three children agree on a, so the end of the batch must give it a.
        summary = &Create<Task>(*project.rootTask());
        for (int i = 0; i < 3; ++i) {
            Create<Task>(*summary).location.Set(a);
        }
    });
    EXPECT_EQ(summary->location(), a);
    EXPECT_EQ(inner->location(), a);

    // A child elsewhere gives the summary the root location, and its parent after it.
    InTransaction([&] {
        const RollUpBatch batch(project);
        Create<Task>(*summary).location.Set(b);
        // This splits inner between a and b as well, so one batch has two summaries to settle, one
        // of them a level below outer.
        second->location.Set(b);
    });
    EXPECT_EQ(summary->location(), project.rootLocation());
    EXPECT_EQ(inner->location(), project.rootLocation());
    EXPECT_EQ(outer->location(), project.rootLocation());
    // Takes back the second transaction alone. Summary was made in the first, so the pointer can
    // still be read and its three children at a decide again.
    Undo();
    EXPECT_EQ(summary->location(), a);
    EXPECT_EQ(inner->location(), a);
}

TEST_F(RollUpBatchTest, AResourceMadeWithinABatchEquipsTheTasksMadeAfterIt)
{
    Project& project = GetProject();
    InTransaction([&] {
        Material& clay = NewMaterial("Clay");
        Material& sand = NewMaterial("Sand");
        const RollUpBatch batch(project);
        // The batch remembers the resources it was asked for (none yet) until one is made.
        const Task& before = Create<Task>(*inner, &sand, a);
        EXPECT_TRUE(before.GetResourceUnitsMap(false).empty());
        // Making before above caused the batch to remember an empty resource list. This creation
        // has to discard that list, or after would find no digger and get no units.
        Resource& digger = Create<Resource>(project);
        digger.SetProductionRate(&clay, 10.0);
        const Task& after = Create<Task>(*inner, &clay, a);
        // Read while the batch is still open: equipping a task is not put off to the batch's end.
        EXPECT_EQ(after.GetResourceUnits(&digger), 1.0);
        EXPECT_EQ(project.GetResources(), std::vector<Resource*>{&digger});
    });
}

/// The first line where two texts differ, with the line before it.
std::string FirstDifference(const std::string& expected, const std::string& actual)
{
    // Reads both texts in step and stops at the first pair of lines that differ: "x, y" against
    // "x, z" on separate lines reports y and z after x. A text that ends early counts as a
    // difference too. A missing final newline does not, so the caller must compare the whole texts
    // itself.
    std::istringstream left(expected);
    std::istringstream right(actual);
    std::string previous;
    std::string a;
    std::string b;
    while (true) {
        // Both reads happen before either result is tested; a short-circuit would leave one stream
        // a line behind.
        const bool moreLeft = static_cast<bool>(std::getline(left, a));
        const bool moreRight = static_cast<bool>(std::getline(right, b));
        if (!moreLeft && !moreRight) {
            return "no difference";
        }
        if (!moreLeft || !moreRight || a != b) {
            return "after " + previous + "\nexpected " + a + "\nactual   " + b;
        }
        previous = a;
    }
}

TEST_F(RollUpBatchTest, DeferredCalendarAndActualRollUpsEndAsTheImmediateOnes)
{
    // A second calendar that works on Saturdays too.
    Calendar& other = InTransaction([&]() -> Calendar& {
        Calendar& calendar = CreateWeekdayCalendar(GetProject());
        auto week = std::make_unique<date::WorkWeekGenerator>();
        for (const date::WeekDay day : {date::MON, date::TUE, date::WED, date::THU, date::FRI, date::SAT}) {
            week->AddWorkTimeSpan(day, 8 * 3600, 16 * 3600);
        }
        week->SetNonWorkDay(date::SUN);
        // Replaces the generators of the weekday calendar and takes over ownership of week, which
        // is empty afterwards.
        calendar.ResetGenerators(std::move(week));
        return calendar;
    });
    // Each edit runs twice from the same state, once with immediate roll-ups and once in a batch,
    // so it must neither depend on an earlier edit nor keep state of its own.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"a calendar and actual dates",
         [&] {
             first->calendar.Set(&other);
             second->actualStartTime.Set(At(2024, 6, 3, 8));
             third->actualStartTime.Set(At(2024, 6, 10, 8));
             third->actualFinishTime.Set(At(2024, 6, 11, 16));
         }},
        {"a calendar set and set back", [&] {
             first->calendar.Set(&other);
             first->calendar.Set(weekdays);
         }},
        // Without child tasks a task keeps what its children last rolled up.
        {"the children leave after a calendar change",
         [&] {
             // When this batch ends, inner has no children left to compute from. The calendar it
             // keeps must therefore be settled before the last child leaves.
             second->calendar.Set(&other);
             first->SetTaskParent(outer);
             second->SetTaskParent(outer);
         }},
        {"the children leave after actual dates",
         [&] {
             first->actualStartTime.Set(At(2024, 4, 1, 8));
             first->actualFinishTime.Set(At(2024, 4, 5, 16));
             // Here second leaves first, the reverse of the edit above, so each child is once the
             // last to go.
             second->SetTaskParent(outer);
             first->SetTaskParent(outer);
         }},
    };
    // Taken after the transaction that made other, so undoing an edit never removes that calendar.
    // Comparing the address of the head snapshot tells whether an edit added a step.
    const serialization::Snapshot* start = &History().GetHead();
    // An edit that changes nothing in the end leaves no step to undo.
    const auto undoEdit = [&] {
        // The edit that sets a calendar and sets it back adds no step. An unconditional Undo would
        // then take back the creation of other, which the edits still refer to.
        if (&History().GetHead() != start) {
            Undo();
        }
        ASSERT_EQ(&History().GetHead(), start);
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        InTransaction(edit);
        // The reference values must be read before undoEdit, which wipes them from inner.
        const std::string immediate = SaveXml();
        const Calendar* innerCalendar = inner->calendar();
        const date::Date innerActualStart = inner->actualStartTime();
        undoEdit();
        InTransaction([&] {
            const RollUpBatch batch(GetProject());
            edit();
        });
        EXPECT_EQ(inner->calendar(), innerCalendar);
        EXPECT_EQ(inner->actualStartTime(), innerActualStart);
        const std::string batched = SaveXml();
        // Comparing as a bool keeps both full documents out of the failure message; the first
        // differing line is worked out only on failure.
        EXPECT_TRUE(batched == immediate) << FirstDifference(immediate, batched);
        undoEdit();
    }
}

TEST_F(RollUpBatchTest, CountedStatusesAgreeWithARecountThroughEditsUndoAndRedo)
{
    Project& project = GetProject();
    // The independent answer: it derives the status from the task list alone, without the running
    // counts of the object under test.
    const auto recount = [](const std::vector<Task*>& tasks) {
        return GetStatusFromTasks(TaskSet(tasks.begin(), tasks.end()));
    };
    const auto check = [&](const char* step) {
        EXPECT_EQ(a->status(), recount(a->GetTasks())) << step;
        EXPECT_EQ(b->status(), recount(b->GetTasks())) << step;
        EXPECT_EQ(project.status(), recount(project.GetTasks())) << step;
        for (Task* task : project.GetTasks(true)) {
            // A leaf has no child tasks to recount, so its own status is left out.
            if (task->IsSumTask()) {
                EXPECT_EQ(task->status(), recount(task->GetTasks())) << step << " " << task->name();
            }
        }
    };
    // The redo runs outside InTransaction, so the demand for a transaction is lifted for this one
    // call and restored right after it.
    const auto redo = [&] {
        Manager().SetTransactionRequired(false);
        History().Redo();
        Manager().SetTransactionRequired(true);
    };
    check("built");
    InTransaction([&] { first->startTime.Set(At(2024, 5, 27, 8)); });
    check("first in progress");
    ASSERT_EQ(a->status(), S::InProgress);
    InTransaction([&] { second->location.Set(b); });
    check("second moved to b");
    // The undo writes statuses and registrations behind the setters; the edits after it
    // must count from what it restored.
    Undo();
    check("move undone");
    // Sixteen hours from April 1 end on April 2, before the period. Third is alone at b, so b
    // turns Finished with it.
    InTransaction([&] { third->startTime.Set(At(2024, 4, 1, 8)); });
    check("third finished");
    EXPECT_EQ(b->status(), S::Finished);
    Undo();
    // Must directly follow the undo, as a new edit in between would leave nothing to redo.
    redo();
    check("third redone");
    InTransaction([&] { second->Destroy(); });
    check("second destroyed");
    // First was the last child of inner, which now has none and drops out of the sum task check.
    InTransaction([&] { first->SetTaskParent(outer); });
    check("first under outer");
    // Undone in reverse order: first returns to inner, then second comes back.
    Undo();
    Undo();
    check("destruction undone");
    InTransaction([&] {
        // Shifting the period changes statuses without any task moving, and the same batch also
        // moves first to b, so both causes have to be settled together.
        const RollUpBatch batch(project);
        project.statusStartTime.Set(At(2024, 6, 1));
        project.statusFinishTime.Set(At(2024, 6, 30));
        first->location.Set(b);
    });
    check("new status period in a batch");
    EXPECT_EQ(b->status(), S::Finished);  // first ends on May 31, third in April
    InTransaction([&] { third->startTime.Set(At(2024, 6, 10, 8)); });
    check("third in progress");
    EXPECT_EQ(project.status(), S::InProgress);
}

}  // namespace
}  // namespace mw::domain::test
