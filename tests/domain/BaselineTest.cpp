/*
 * Checks how a baseline records start, finish and work duration per task, and how tasks read those
 * values back. Both tasks of the fixture use one weekday calendar, so durations count eight
 * working hours a day. Edits run inside InTransaction, and a task's timing has to be set before a
 * baseline is created, because creation takes it over. Some tests call the baseline directly,
 * others go through the project's current baseline or through an archive and back.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <boost/uuid/uuid_io.hpp>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "TaskTestUtils.h"
#include "TaskTimingTestUtils.h"

namespace mw::domain::test {
namespace {

using date::Hours;
using date::Seconds;

/// Tasks on the Monday-to-Friday 08:00-16:00 calendar; 2024-03-04 is a Monday.
class BaselineTest : public DomainTest {
protected:
    BaselineTest()
    {
        // Neither task gets dates here, so other can stand for an undated task until a test
        // schedules it.
        InTransaction([this] {
            Calendar& weekdays = CreateWeekdayCalendar(GetProject());
            task = &CreateTopTask(GetProject());
            task->calendar.Set(&weekdays);
            other = &CreateTopTask(GetProject());
            other->calendar.Set(&weekdays);
        });
    }

    // The project is passed as the parent among whose children GetBaselines later finds the
    // result. The new baseline already holds an entry per task.
    Baseline& NewBaseline() { return Create<Baseline>(static_cast<Object&>(GetProject())); }

    Task* task = nullptr;
    Task* other = nullptr;
};

TEST_F(BaselineTest, SetTimingOrdersTheDatesAndCountsWorkTime)
{
    struct Case {
        const char* name;
        date::Date start;
        date::Date finish;
        date::Date storedStart;
        date::Date storedFinish;
        date::TimeDuration duration;
    };
    const date::Date monday = At(2024, 3, 4, 8);
    const date::Date tuesdayEvening = At(2024, 3, 5, 16);
    // Monday 08:00 to Tuesday 16:00 is 32 hours on the clock but 8 + 8 = 16 hours of work. A
    // reversed pair collapses onto the start with zero duration, and a missing date leaves a
    // default duration, not a computed one.
    const std::vector<Case> cases = {
        {"work time of the task's calendar", monday, tuesdayEvening, monday, tuesdayEvening, Hours(16)},
        {"a finish before the start becomes the start", tuesdayEvening, monday, tuesdayEvening, tuesdayEvening,
         Seconds(0)},
        {"only a start", monday, date::Date(), monday, date::Date(), date::TimeDuration()},
        {"an invalid start invalidates the finish", date::Date(), monday, date::Date(), date::Date(),
         date::TimeDuration()},
    };
    InTransaction([&] {
        Baseline& baseline = NewBaseline();
        // The same baseline serves all cases, so each SetTiming has to overwrite what the one
        // before left: the start-only case must clear the finish stored by the reversed pair.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            baseline.SetTiming(*task, c.start, c.finish);
            EXPECT_EQ(baseline.GetStart(*task), c.storedStart);
            EXPECT_EQ(baseline.GetFinish(*task), c.storedFinish);
            EXPECT_EQ(baseline.GetDuration(*task), c.duration);
            baseline.CheckObject();
        }
    });
}

TEST_F(BaselineTest, NewBaselineHoldsEveryTaskAndEditsMoveByWorkTime)
{
    InTransaction([&] {
        task->startTime.Set(At(2024, 3, 4, 8));
        task->duration.Set(Hours(8));
        Baseline& baseline = NewBaseline();
        EXPECT_EQ(baseline.GetTasks(), (TaskSet{task, other}));
        EXPECT_EQ(baseline.GetFinish(*task), At(2024, 3, 4, 16));
        EXPECT_EQ(baseline.GetDuration(*task), Hours(8));
        EXPECT_FALSE(baseline.GetStart(*other).IsValid());

        // Three days of work from Thursday end on Tuesday.
        baseline.SetStart(*task, At(2024, 3, 7, 8));
        // The 24 hours fill Thursday 7, Friday 8 and Monday 11 March; the weekend adds nothing.
        // The start stays put and the finish is derived from it.
        baseline.SetDuration(*task, Hours(24));
        EXPECT_EQ(baseline.GetFinish(*task), At(2024, 3, 11, 16));

        // SetFinish without an entry has no start to go with: both dates stay invalid.
        baseline.RemoveTask(*other);
        baseline.SetFinish(*other, At(2024, 3, 8, 16));
        EXPECT_FALSE(baseline.GetFinish(*other).IsValid());
        // An entry with only a finish (as an archive may hold) moves its start backward.
        baseline.tasks.GetMutable()[other] = {date::Date(), At(2024, 3, 8, 16), date::TimeDuration()};
        // With no start to count from, the 16 hours are taken back from Friday 16:00: eight on
        // Friday and eight on Thursday, which gives Thursday 08:00.
        baseline.SetDuration(*other, Hours(16));
        EXPECT_EQ(baseline.GetStart(*other), At(2024, 3, 7, 8));
        EXPECT_EQ(baseline.GetDuration(*other), Hours(16));

        baseline.Clear();
        EXPECT_TRUE(baseline.GetTasks().empty());
    });
}

TEST_F(BaselineTest, DestroyingATaskRemovesItFromEveryBaseline)
{
    InTransaction([&] {
        Baseline& first = NewBaseline();
        Baseline& second = NewBaseline();
        other->Destroy();
        EXPECT_EQ(first.GetTasks(), TaskSet{task});
        EXPECT_EQ(second.GetTasks(), TaskSet{task});
    });
}

TEST_F(BaselineTest, TheCurrentBaselineIsTheChosenOneElseTheFirstAmongTheProjectsChildren)
{
    InTransaction([&] {
        Project& project = GetProject();
        // The project's other children (a calendar, the root task) are never taken for one.
        EXPECT_EQ(project.GetBaseline(), nullptr);
        Baseline& first = NewBaseline();
        Baseline& second = NewBaseline();
        const std::vector<Baseline*> baselines = project.GetBaselines();
        ASSERT_EQ(baselines.size(), 2u);
        // The order of the two children is not assumed. The steps below take front and back from
        // the returned list instead of first and second.
        EXPECT_TRUE(baselines.front() == &first || baselines.front() == &second);
        EXPECT_EQ(project.GetBaseline(), baselines.front());
        // Choosing the last one makes the choice differ from the fallback, which is the front;
        // otherwise the next check would pass without the choice being read.
        Baseline* later = baselines.back();
        project.baseline.Set(later);
        EXPECT_EQ(project.GetBaseline(), later);
        project.baseline.Set(nullptr);
        EXPECT_EQ(project.GetBaseline(), baselines.front());
        baselines.front()->Destroy();
        EXPECT_EQ(project.GetBaseline(), later);
        later->Destroy();
        EXPECT_EQ(project.GetBaseline(), nullptr);
    });
}

TEST_F(BaselineTest, TaskValuesReadTheCurrentBaseline)
{
    InTransaction([&] {
        Project& project = GetProject();
        task->startTime.Set(At(2024, 3, 11, 8));
        task->duration.Set(Hours(16));
        EXPECT_FALSE(task->baselineStart().IsValid() || task->baselineFinish().IsValid());
        EXPECT_FALSE(task->startVariance().IsValid() || task->finishVariance().IsValid() ||
                     task->durationVariance().IsValid());

        // Setting a baseline date creates the baseline, which first takes every task's timing.
        task->baselineStart.Set(At(2024, 3, 9, 8));
        ASSERT_NE(project.GetBaseline(), nullptr);
        EXPECT_TRUE(project.GetBaseline()->IsDefault());
        EXPECT_EQ(task->baselineStart(), At(2024, 3, 9, 8));
        EXPECT_EQ(task->baselineFinish(), At(2024, 3, 12, 16));
        // Two calendar days across a weekend without work time between.
        EXPECT_EQ(task->startVariance(), Hours(48));
        // Saturday 08:00 to Tuesday 16:00 still holds 16 hours of work, as many as the task
        // itself, so the earlier start adds no duration.
        EXPECT_EQ(task->durationVariance(), Seconds(0));
        // A task without dates gets the start alone.
        other->baselineStart.Set(At(2024, 3, 4, 8));
        EXPECT_EQ(other->baselineStart(), At(2024, 3, 4, 8));
        EXPECT_FALSE(other->baselineFinish().IsValid() || other->baselineDuration().IsValid());

        task->baselineFinish.Set(At(2024, 3, 11, 16));
        EXPECT_EQ(task->baselineDuration(), Hours(8));
        EXPECT_EQ(task->durationVariance(), Hours(8));
        // Date variances are elapsed time, current minus baseline: Tuesday 16:00 less Monday 16:00
        // is 24 hours. The duration variance compares work: 16 less 8 hours.
        EXPECT_EQ(task->finishVariance(), Hours(24));
    });
}

TEST_F(BaselineTest, EntriesSurviveTheArchive)
{
    const serialization::ObjectIdType taskId = task->GetObjectId();
    InTransaction([&] {
        task->startTime.Set(At(2024, 3, 4, 8));
        task->duration.Set(Hours(8));
        NewBaseline();
    });
    Project& reopened = RoundTrip();
    const std::vector<Baseline*> baselines = reopened.GetBaselines();
    ASSERT_EQ(baselines.size(), 1u);
    const Baseline& baseline = *baselines.front();
    ASSERT_EQ(baseline.GetTasks().size(), 2u);
    for (const Task* entry : baseline.GetTasks()) {
        // The entry is recognised by the id noted before the round trip, since the reopened
        // project has task objects of its own.
        if (entry->GetObjectId() == taskId) {
            EXPECT_EQ(baseline.GetStart(*entry), At(2024, 3, 4, 8));
            EXPECT_EQ(baseline.GetFinish(*entry), At(2024, 3, 4, 16));
            EXPECT_EQ(baseline.GetDuration(*entry), Hours(8));
        } else {
            EXPECT_FALSE(baseline.GetStart(*entry).IsValid());
        }
    }
    baseline.CheckObject();

    // The entries are stored in the order of the task ids, whatever the map's order.
    const std::string xml = SaveXml();
    // The ids may also occur earlier in the text, so both searches start at the baseline's
    // element.
    const std::size_t element = xml.find("<mw__domain__Baseline");
    ASSERT_NE(element, std::string::npos);
    std::vector<std::string> ids{boost::uuids::to_string(task->GetObjectId()),
                                 boost::uuids::to_string(other->GetObjectId())};
    // These texts are lower-case hex of fixed width, so sorting them as strings gives the order of
    // the id bytes.
    std::sort(ids.begin(), ids.end());
    const std::size_t firstAt = xml.find(ids[0], element);
    const std::size_t secondAt = xml.find(ids[1], element);
    ASSERT_NE(firstAt, std::string::npos);
    ASSERT_NE(secondAt, std::string::npos);
    EXPECT_LT(firstAt, secondAt);
}

}  // namespace
}  // namespace mw::domain::test
