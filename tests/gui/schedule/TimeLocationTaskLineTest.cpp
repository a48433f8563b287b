/*
 * Checks how a task's chunks of work become segments in stations and dates, and how those become
 * the drawn path. Two tests build a line straight from hand-made chunks and a calendar, so that
 * they control the work time; the other takes the line from the view's own item for the task.
 * Expected positions are in scene units, where the road's axis runs from 0 to 1 across and later
 * dates lie further down. The view must be shown before a line is built or a date mapped, since
 * both go through it.
 */
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TimeLocationTestFixture.h"
#include "date/Calendar.h"
#include "date/WorkWeekGenerator.h"
#include "domain/tasks/Chunk.h"
#include "gui/schedule/TimeLocationTaskLine.h"
#include "presentation/charts/LocationLayout.h"

namespace mw::gui {
namespace {

using date::Date;
using domain::Task;
using domain::TaskOrder;

/// Monday to Friday 08:00-16:00.
std::shared_ptr<const date::Calendar> MakeWorkWeek()
{
    auto calendar = std::make_shared<date::Calendar>();
    auto week = std::make_unique<date::WorkWeekGenerator>();
    for (date::WeekDay day : {date::MON, date::TUE, date::WED, date::THU, date::FRI}) {
        // Times are seconds from midnight: 8 * 3600 = 28800 is 08:00.
        week->AddWorkTimeSpan(day, 8 * 3600, 16 * 3600);
    }
    week->SetNonWorkDay(date::SAT);
    week->SetNonWorkDay(date::SUN);
    // The calendar takes over the generator, so `week` is empty from here on and must be filled
    // before this call.
    calendar->ResetGenerators(std::move(week));
    return calendar;
}

domain::Chunk MakeChunk(double from, double to, const Date& start, const Date& finish)
{
    domain::Chunk chunk;
    chunk.cellStart = from;
    chunk.cellEnd = to;
    chunk.workStart = start;
    chunk.workFinish = finish;
    return chunk;
}

class TimeLocationTaskLineGeometryTest : public test::TimeLocationTest {
protected:
    // Needs ShowView() first, as m_view is null until then.
    double Y(const Date& date) const { return m_view->GetCalendarAxis()->MapToScene(date); }

    /// The (top, bottom) dates of the path's vertical stretches that lie between two sloped ones.
    std::vector<std::pair<double, double>> VerticalStretches(const QPainterPath& path) const
    {
        std::vector<std::pair<double, double>> stretches;
        for (int i = 1; i < path.elementCount(); ++i) {
            const QPainterPath::Element from = path.elementAt(i - 1);
            const QPainterPath::Element to = path.elementAt(i);
            // A holiday step repeats the very same x, so exact comparison is meant here; a sloped
            // stretch differs in x, and a step without height is left out.
            if (to.isLineTo() && from.x == to.x && from.y < to.y) {
                stretches.emplace_back(from.y, to.y);
            }
        }
        return stretches;
    }
};

// The line stays at one station over holidays as long as they are whole units of the finest
// interval the axis shows, and follows the axis when it changes interval and back.
TEST_F(TimeLocationTaskLineGeometryTest, HolidayStepsFollowTheAxisInterval)
{
    Task& task = NewTask("Cut", 0, 400, 1, 17);
    ShowView();
    // Monday 1 to Wednesday 17 January 2024: the weekends of 6-7 and 13-14 January.
    TimeLocationTaskLine line(*m_view, task, {MakeChunk(0, 400, Date(2024, 1, 1), Date(2024, 1, 17))}, MakeWorkWeek(),
                              false);
    // This line is not an item of the scene, so nothing lays it out again after a zoom: call this
    // after each ShowDays() and before reading the path.
    const auto update = [&] { line.UpdateGeometry(m_view->GetSceneWidget().GetTransform(), std::nullopt, 1.0); };
    // Each stretch runs from Saturday 00:00 to Monday 00:00, not from Friday 16:00, since only
    // whole days off count. The values are computed once and compared again after zooming out and
    // back, which works because a date's scene position does not depend on the zoom.
    const std::vector<std::pair<double, double>> weekends = {{Y(Date(2024, 1, 6)), Y(Date(2024, 1, 8))},
                                                             {Y(Date(2024, 1, 13)), Y(Date(2024, 1, 15))}};
    ASSERT_EQ(m_view->GetCalendarAxis()->GetFinestDateInterval(), date::Interval::Day);
    update();
    EXPECT_EQ(VerticalStretches(line.GetPath()), weekends);
    // The days outside the weekends advance alike: 5 + 5 + 2 of 12.
    const QPainterPath& path = line.GetPath();
    // Element 1 is where the first weekend begins. Station 400 of 1000 lies at 0.4, and five of
    // the twelve workdays are done by then: 0.4 * 5 / 12 = 0.1667. The finish is 00:00 on the
    // 17th, so that day adds nothing.
    EXPECT_NEAR(path.elementAt(1).x, 0.4 * 5.0 / 12.0, 1e-9);
    EXPECT_NEAR(path.currentPosition().x(), 0.4, 1e-9);
    EXPECT_NEAR(path.currentPosition().y(), Y(Date(2024, 1, 17)), 1e-12);

    // A year shown: weeks at the finest, a weekend is no whole week and the line runs straight.
    ShowDays(1, 366);
    // Compares enumerators as numbers, so it relies on coarser intervals having higher values.
    ASSERT_GE(static_cast<int>(m_view->GetCalendarAxis()->GetFinestDateInterval()),
              static_cast<int>(date::Interval::Week));
    update();
    EXPECT_TRUE(VerticalStretches(line.GetPath()).empty());
    // One move and one stroke: the straight line from start to finish.
    EXPECT_EQ(line.GetPath().elementCount(), 2);

    ShowDays(1, 32);
    update();
    EXPECT_EQ(VerticalStretches(line.GetPath()), weekends);
}

TEST_F(TimeLocationTaskLineGeometryTest, ALineJumpsAcrossAnAxisGapAndSplitsItsTimeByAxisLength)
{
    // The side road is laid out inside the road at station 500: road 0-500, side 0-200,
    // road 500-1000 along the axis, 1200 station units in all.
    domain::Location* side = nullptr;
    // The layout has to be in place before ShowView(). Layouts are made from the outside in,
    // because each takes its parent in its constructor.
    InTransaction([&] {
        side = &domain::test::Create<domain::Location>(Project());
        side->SetName("Side");
        side->SetCenterlinePoint(0.0, 0.0, 0.0);
        side->SetCenterlinePoint(200.0, 200.0, 0.0);
        presentation::Settings& settings = *presentation::FindSettings(Project());
        auto* root = new presentation::LocationLayout(settings);
        root->NotifyCreated();
        auto* roadLayout = new presentation::LocationLayout(*root, *road);
        roadLayout->NotifyCreated();
        auto* sideLayout = new presentation::LocationLayout(*roadLayout, *side);
        sideLayout->NotifyCreated();
        sideLayout->stackStation.Set(std::nullopt);
        sideLayout->stationParent.Set(500.0);
        Settings().activeLocation.Set(root);
    });
    Task& low = NewTask("Low", 300, 700, 2, 10);
    Task& high = NewTask("High", 300, 700, 2, 10, TaskOrder::HIGH);
    ShowView();
    // One station unit on the axis. Road stations beyond 500 are pushed along by the side road's
    // 200, so station 700 lies at 900 * u.
    const double u = 1.0 / 1200.0;
    struct Case {
        const Task* task;
        std::vector<TimeLocationTaskLine::Segment> segments;
    };
    // Each task covers 200 units on either side of the gap, so each half gets four of the eight
    // days and they meet on 6 January. The jump itself takes no time. The high-order task runs the
    // other way, from 900 * u down to 300 * u.
    const Case cases[] = {
        {&low, {{300 * u, Date(2024, 1, 2), 500 * u, Date(2024, 1, 6)}, {700 * u, Date(2024, 1, 6), 900 * u, Date(2024, 1, 10)}}},
        {&high, {{900 * u, Date(2024, 1, 2), 700 * u, Date(2024, 1, 6)}, {500 * u, Date(2024, 1, 6), 300 * u, Date(2024, 1, 10)}}},
    };
    for (const Case& c : cases) {
        const TimeLocationTaskLine* line = ItemOf(*c.task)->GetLine();
        ASSERT_NE(line, nullptr);
        const auto& segments = line->GetSegments();
        // Must stop the test on a mismatch, as the loop and the check of segments[1] below index
        // by the expected count.
        ASSERT_EQ(segments.size(), c.segments.size()) << c.task->GetName();
        for (std::size_t i = 0; i < segments.size(); ++i) {
            EXPECT_NEAR(segments[i].x1, c.segments[i].x1, 1e-9) << c.task->GetName() << " " << i;
            EXPECT_NEAR(segments[i].x2, c.segments[i].x2, 1e-9) << c.task->GetName() << " " << i;
            EXPECT_EQ(segments[i].d1, c.segments[i].d1) << c.task->GetName() << " " << i;
            EXPECT_EQ(segments[i].d2, c.segments[i].d2) << c.task->GetName() << " " << i;
        }
        // Drawn, then moved across the gap without a stroke, then drawn again.
        const QPainterPath& path = line->GetPath();
        ASSERT_EQ(path.elementCount(), 4) << c.task->GetName();
        EXPECT_TRUE(path.elementAt(0).isMoveTo());
        EXPECT_TRUE(path.elementAt(1).isLineTo());
        EXPECT_TRUE(path.elementAt(2).isMoveTo());
        EXPECT_NEAR(path.elementAt(2).x, c.segments[1].x1, 1e-9);
        EXPECT_TRUE(path.elementAt(3).isLineTo());
    }
}

// Two chunks merge only if they touch on the road, no work time lies between them and their speed
// in work time is equal; each case that stays at two segments breaks one of these.
TEST_F(TimeLocationTaskLineGeometryTest, SegmentsMergeWhenTheyMeetWithoutWorkBetweenAtOneSpeed)
{
    Task& task = NewTask("Cut", 0, 400, 1, 17);
    ShowView();
    // The cases rely on a calendar without generators counting all time as work time, nights and
    // weekends included.
    const auto roundTheClock = std::make_shared<const date::Calendar>();
    const auto workWeek = MakeWorkWeek();
    const Date friday8(2024, 1, 5, 8, 0, 0);
    const Date friday16(2024, 1, 5, 16, 0, 0);
    const Date monday8(2024, 1, 8, 8, 0, 0);
    const Date monday16(2024, 1, 8, 16, 0, 0);
    struct Case {
        const char* what;
        std::shared_ptr<const date::Calendar> calendar;
        domain::Chunk second;
        std::size_t segments;
    };
    // Round the clock the first chunk does 200 stations in two days, 100 a day; the slow case does
    // 200 in four, 50 a day. In the work week it does 200 in eight hours, 25 an hour, against 50
    // for the 400 stations of the fast case.
    const Case cases[] = {
        {"touching, at once, same speed", roundTheClock, MakeChunk(200, 400, Date(2024, 1, 4), Date(2024, 1, 6)), 1},
        {"a day of work between", roundTheClock, MakeChunk(200, 400, Date(2024, 1, 5), Date(2024, 1, 7)), 2},
        {"twice as slow", roundTheClock, MakeChunk(200, 400, Date(2024, 1, 4), Date(2024, 1, 8)), 2},
        {"apart on the road", roundTheClock, MakeChunk(300, 500, Date(2024, 1, 4), Date(2024, 1, 6)), 2},
        // Friday's and Monday's work over a weekend: nothing worked between, the same speed in
        // work time.
        {"over a weekend", workWeek, MakeChunk(200, 400, monday8, monday16), 1},
        {"over a weekend, twice as fast", workWeek, MakeChunk(200, 600, monday8, monday16), 2},
    };
    for (const Case& c : cases) {
        // Compares pointers, not contents: a weekly case has to share this very `workWeek` object
        // to get the Friday chunk.
        const bool weekly = c.calendar == workWeek;
        const domain::Chunk first = weekly ? MakeChunk(0, 200, friday8, friday16)
                                           : MakeChunk(0, 200, Date(2024, 1, 2), Date(2024, 1, 4));
        TimeLocationTaskLine line(*m_view, task, {first, c.second}, c.calendar, false);
        // The segments are ready once the line is constructed; only the path needs
        // UpdateGeometry().
        const auto& segments = line.GetSegments();
        ASSERT_EQ(segments.size(), c.segments) << c.what;
        EXPECT_NEAR(segments.front().x1, 0.0, 1e-9) << c.what;
        EXPECT_EQ(segments.front().d1, first.workStart) << c.what;
        // Both merging cases end at station 400, hence the fixed 0.4; a new one ending elsewhere
        // would need its own value.
        if (c.segments == 1) {
            EXPECT_NEAR(segments.front().x2, 0.4, 1e-9) << c.what;
            EXPECT_EQ(segments.front().d2, c.second.workFinish) << c.what;
        }
    }
}

}  // namespace
}  // namespace mw::gui
