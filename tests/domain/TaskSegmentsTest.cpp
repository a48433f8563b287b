/*
 * Checks how a task is laid out as segments in time and station, and how the time at a station is
 * read from one segment. The tests build tasks from quantity intervals, set order, start and
 * duration, and compare the result of MakeTaskSegments with rows listed in time order. The
 * round-the-clock calendar keeps the arithmetic to plain seconds, except in the test about
 * non-work time.
 */
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "TaskTestUtils.h"
#include "TaskTimingTestUtils.h"
#include "domain/tasks/TaskSegments.h"

namespace mw::domain::test {
namespace {

using date::Seconds;

/// (start time, start station, finish time, finish station)
using Row = std::tuple<date::Date, double, date::Date, double>;

/// Times exactly, stations within 1e-9.
void ExpectRows(const TaskSegmentVector& segments, const std::vector<Row>& expected)
{
    // The sizes must match before indexing `expected`. A failed ASSERT leaves just this helper, so
    // the calling test carries on.
    ASSERT_EQ(segments.size(), expected.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [startTime, startStation, finishTime, finishStation] = expected[i];
        EXPECT_EQ(segments[i].start.time, startTime);
        EXPECT_NEAR(segments[i].start.station, startStation, 1e-9);
        EXPECT_EQ(segments[i].finish.time, finishTime);
        EXPECT_NEAR(segments[i].finish.station, finishStation, 1e-9);
    }
}

date::Date T0()
{
    return At(2024, 5, 1);
}

date::Date AfterSeconds(long long seconds)
{
    return T0() + Seconds(seconds);
}

class TaskSegmentsTest : public DomainTest {
protected:
    /// A must-haul task on the round-the-clock calendar with intervals (from, to, density).
    Task& NewTask(const std::vector<std::tuple<double, double, double>>& pieces)
    {
        QuantityIntervalMap map;
        for (const auto& [from, to, density] : pieces) {
            // Right-open intervals let neighbours meet at a station without overlapping, so their
            // densities are not added together there.
            map.add(std::make_pair(QuantityInterval::right_open(from, to), density));
        }
        Task& task = Create<Task>(*GetProject().rootTask(), nullptr, nullptr, map);
        task.calendar.Set(GetProject().nullCalendar());
        return task;
    }
};

// LOW works up the stations and HIGH works down from the top. At one unit per second the HIGH task
// begins at 300, reaches 100 after 200 seconds and 0 after 300, so its upper interval comes first
// in the result.
TEST_F(TaskSegmentsTest, LinearTasksFollowTheirWorkDirectionAtTheirProductionRate)
{
    struct Case {
        Task::Order order;
        std::vector<Row> expected;
    };
    // 300 units in 300 seconds: one unit per second.
    const std::vector<Case> cases = {
        {Task::Order::LOW, {{T0(), 0, AfterSeconds(100), 100}, {AfterSeconds(100), 100, AfterSeconds(300), 300}}},
        {Task::Order::HIGH, {{T0(), 300, AfterSeconds(200), 100}, {AfterSeconds(200), 100, AfterSeconds(300), 0}}},
    };
    InTransaction([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.order));
            Task& task = NewTask({{0, 100, 1}, {100, 300, 1}});
            task.order.Set(c.order);
            task.startTime.Set(T0());
            task.duration.Set(Seconds(300));
            ExpectRows(MakeTaskSegments(task, WholeTask), c.expected);
        }
    });
}

TEST_F(TaskSegmentsTest, EmptyStretchTakesAShareOfTheDurationAndNoRateGivesInstants)
{
    InTransaction([&] {
        // 200 units in 300 seconds; the empty middle takes a third of the 300 seconds.
        Task& task = NewTask({{0, 100, 1}, {100, 200, 0}, {200, 300, 1}});
        task.startTime.Set(T0());
        task.duration.Set(Seconds(300));
        // The rate is 200 / 300 units per second, so each stretch of 100 units takes 150 seconds.
        // The empty stretch is 100 of 300 stations and takes 100 seconds on top, which puts the
        // last finish at 400.
        ExpectRows(MakeTaskSegments(task), (std::vector<Row>{{T0(), 0, AfterSeconds(150), 100},
                                    {AfterSeconds(150), 100, AfterSeconds(250), 200},
                                    {AfterSeconds(250), 200, AfterSeconds(400), 300}}));

        // A zero duration gives no production rate: every segment sits at the start.
        Task& instant = NewTask({{0, 100, 1}, {100, 300, 1}});
        instant.startTime.Set(T0());
        instant.duration.Set(Seconds(0));
        ExpectRows(MakeTaskSegments(instant), (std::vector<Row>{{T0(), 0, T0(), 100}, {T0(), 100, T0(), 300}}));

        // Without a start time there is nothing to place, and the result is empty.
        Task& undated = NewTask({{0, 100, 1}});
        EXPECT_TRUE(MakeTaskSegments(undated).empty());
    });
}

// Eight work hours from Friday noon give four on Friday and four on Monday morning. The segment
// breaks at the gap, and the station advances with work time alone, so it stands at 50 on both
// sides of the weekend.
TEST_F(TaskSegmentsTest, SegmentsSplitAtNonWorkTimeWithStationsByWorkSeconds)
{
    InTransaction([&] {
        Task& task = NewTask({{0, 100, 1}});
        task.calendar.Set(&CreateWeekdayCalendar(GetProject()));
        task.startTime.Set(At(2024, 3, 8, 12));  // Friday
        task.duration.Set(date::Hours(8));
        ASSERT_EQ(task.finishTime(), At(2024, 3, 11, 12));
        ExpectRows(MakeTaskSegments(task), (std::vector<Row>{{At(2024, 3, 8, 12), 0, At(2024, 3, 8, 16), 50},
                                    {At(2024, 3, 11, 8), 50, At(2024, 3, 11, 12), 100}}));
    });
}

// With must-haul off the task has no direction, so the intervals do not follow one another. The
// mode picks the time: AtStart and AtFinish shrink each interval to an instant, while WholeTask
// stretches each one over the full duration.
TEST_F(TaskSegmentsTest, NonLinearTasksPlaceEveryIntervalAtOneTime)
{
    InTransaction([&] {
        Task& task = NewTask({{0, 100, 1}, {100, 300, 1}});
        task.mustHaul.Set(false);
        task.startTime.Set(T0());
        task.duration.Set(Seconds(300));
        const date::Date finish = AfterSeconds(300);
        ExpectRows(MakeTaskSegments(task, AtFinish), (std::vector<Row>{{finish, 0, finish, 100}, {finish, 100, finish, 300}}));
        ExpectRows(MakeTaskSegments(task, AtStart), (std::vector<Row>{{T0(), 0, T0(), 100}, {T0(), 100, T0(), 300}}));
        ExpectRows(MakeTaskSegments(task, WholeTask), (std::vector<Row>{{T0(), 0, finish, 100}, {T0(), 100, finish, 300}}));
    });
}

// Both end stations belong to the segment, and a station outside gives a default date. On the
// falling segment station 125 lies 75 of 100 stations from the start, hence 750 seconds. No
// project is needed, so this is a plain TEST.
TEST(TaskSegment, TimeAtStationInterpolatesInsideTheClosedRangeOnly)
{
    const TaskSegment rising{{T0(), 100.0}, {AfterSeconds(1000), 200.0}};
    const TaskSegment falling{{T0(), 200.0}, {AfterSeconds(1000), 100.0}};
    struct Case {
        const TaskSegment* segment;
        double station;
        date::Date expected;
    };
    const std::vector<Case> cases = {
        {&rising, 100.0, T0()},           {&rising, 200.0, AfterSeconds(1000)},
        {&rising, 125.0, AfterSeconds(250)}, {&rising, 99.999, date::Date()},
        {&rising, 200.001, date::Date()}, {&falling, 125.0, AfterSeconds(750)},
        {&falling, 200.0, T0()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetTimeAtStation(*c.segment, c.station), c.expected) << c.station;
    }
}

}  // namespace
}  // namespace mw::domain::test
