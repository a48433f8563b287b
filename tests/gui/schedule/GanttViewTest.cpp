/*
 * Compares the bars, dependency lines and texts of a Gantt view with values worked out from dates,
 * row heights and pixels. A fixture plans four tasks, and the view over them is built on first
 * use, so a test can alter the plan before or after that. Model changes run inside a transaction,
 * a rebuild then brings the view up to date, and bars are looked up again by task rather than kept
 * across it. Two tests go further and draw new tasks with mouse events sent to the scene widget.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "PlannedTask.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/CalendarAxis.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/graphics/TaskItem.h"
#include "gui/schedule/GanttTaskInputHandler.h"
#include "gui/schedule/GanttView.h"
#include "gui/schedule/GanttViewTask.h"
#include "gui/schedule/GanttViewTaskActual.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui::test {
namespace {

using Mode = presentation::ViewSettings::DisplayMode;

/// A Gantt view over "Earthworks" (with "Cut" and "Fill") and "Paving", each planned over
/// some days of March 2024; the grid shows the names.
class GanttViewTest : public GuiTest {
protected:
    GanttViewTest()
    {
        // Test mode points the standard paths at separate test folders, so files found through
        // them are not the user's own.
        QStandardPaths::setTestModeEnabled(true);
        // Focus changes in the application no longer reach the manager, so shown windows and
        // simulated clicks do not make it react.
        QObject::disconnect(qApp, &QApplication::focusChanged, &m_manager, nullptr);
        InTransaction([this] {
            Settings().columns.Set({"name"});
            // The order of creation gives the grid rows: Earthworks 0, Cut 1, Fill 2, Paving 3.
            // Several tests use these numbers. Earthworks is given no dates of its own.
            earthworks = NewTask(*Project().rootTask(), "Earthworks", {}, {});
            cut = NewTask(*earthworks, "Cut", date::Date(2024, 3, 4), date::Date(2024, 3, 8));
            fill = NewTask(*earthworks, "Fill", date::Date(2024, 3, 6), date::Date(2024, 3, 12));
            paving = NewTask(*Project().rootTask(), "Paving", date::Date(2024, 3, 14), date::Date(2024, 3, 20));
        });
    }
    ~GanttViewTest() override
    {
        // The window lets go of its current view before the view is destroyed, so it is not left
        // with a pointer to a deleted object.
        Window().SetCurrentView(nullptr);
        m_view.reset();
        // The context registry is a singleton that outlives the fixture, so the name is taken out
        // before the next test.
        ContextManager::Instance().RemoveContext(QStringLiteral("Grid"));
    }

    static domain::Task* NewTask(domain::Task& parent, const std::string& name, const date::Date& start,
                                 const date::Date& finish)
    {
        return NewPlannedTask(parent, name, start, finish);
    }

    presentation::GanttViewSettings& Settings() const
    {
        return *presentation::FindSettings(Project())->ganttViewSettings();
    }

    GanttView& View()
    {
        // Built late, so the first refresh already sees what a test changed beforehand. The
        // pointer must be set before ShowDays, which reads m_view directly.
        if (!m_view) {
            m_view = std::make_unique<GanttView>(m_manager);
            m_view->resize(900, 400);
            m_view->show();
            m_view->Refresh();
            ShowDays(date::Date(2024, 3, 1), date::Date(2024, 3, 31));
        }
        return *m_view;
    }
    void Rebuild()
    {
        View().Refresh();
    }
    /// Shows the days across the scene widget, keeping the grid's rows.
    void ShowDays(const date::Date& from, const date::Date& to)
    {
        // The view must exist already: m_view is used here without a check, so tests call View or
        // Rebuild first.
        SceneWidget& scene = m_view->GetSceneWidget();
        const QRectF shown = scene.GetViewRect();
        const double left = m_view->GetDateCoordinate(from);
        // The width is the distance between the two dates' coordinates, so `to` falls on the right
        // edge and a longer span means a smaller zoom. Top and height are passed back unchanged.
        scene.SetViewRect(QRectF(left, shown.top(), m_view->GetDateCoordinate(to) - left, shown.height()));
    }
    // Null when the view has no item for the task or the item is of another type, so a test can
    // expect absence directly. It builds the view if needed but does not refresh an existing one.
    GanttViewTask* Bar(const domain::Task* task) { return dynamic_cast<GanttViewTask*>(View().GetTaskItem(task)); }
    // Goes from date to scene coordinate to widget pixel. The y of 0.0 is a filler, since the
    // result's x is the part used, and its rounding to whole pixels is why comparisons allow a
    // pixel of difference.
    int DevicePixel(const date::Date& date) { return View().GetSceneWidget().MapFromScene(QPointF(View().GetDateCoordinate(date), 0.0)).x(); }

    domain::Task* earthworks = nullptr;
    domain::Task* cut = nullptr;
    domain::Task* fill = nullptr;
    domain::Task* paving = nullptr;

private:
    // Declared before the view that is constructed with it, so it is created first and destroyed
    // last.
    DocumentViewManager m_manager{nullptr};
    std::unique_ptr<GanttView> m_view;
};

// The flags add up: 1 for the plan, 2 for the actuals and 4 for the baseline. Plan with baseline
// gives 1 + 4 = 5, and all three give 7.
TEST_F(GanttViewTest, BarFlagsFollowTheDisplayModeAndTheBaseline)
{
    // An actual date is needed for the ACTUALS case, where a task without one has no bar to read
    // flags from.
    InTransaction([this] { cut->actualStartTime.Set(date::Date(2024, 3, 4)); });
    struct Case {
        Mode mode;
        bool baseline;
        int flags;
    };
    for (const Case& c : {Case{Mode::PLAN, true, 5}, Case{Mode::PLAN_AND_ACTUALS, true, 7},
                          Case{Mode::ACTUALS, false, 2}, Case{Mode::PLAN_AND_ACTUALS, false, 3}}) {
        InTransaction([&] {
            Settings().displayMode.Set(c.mode);
            Settings().showBaseline.Set(c.baseline);
        });
        Rebuild();
        ASSERT_NE(Bar(cut), nullptr) << c.flags;
        EXPECT_EQ(Bar(cut)->GetFlags(), c.flags);
    }
}

// Fill has just an actual finish, and that is enough for a bar; Cut and Paving have no actual
// dates and get none.
TEST_F(GanttViewTest, ActualsModeDrawsOnlyTasksWithAnActualDateAndNoDependencies)
{
    InTransaction([this] {
        fill->actualFinishTime.Set(date::Date(2024, 3, 11));
        CreateDependency(*fill, *paving, domain::DependencyType::FinishStart);
        Settings().displayMode.Set(Mode::ACTUALS);
    });
    Rebuild();
    EXPECT_EQ(Bar(cut), nullptr);
    EXPECT_EQ(Bar(paving), nullptr);
    ASSERT_NE(Bar(fill), nullptr);
    ASSERT_NE(Bar(fill)->GetActual(), nullptr);
    // The fixture creates no dependencies, so the front predecessor is the one made above. It
    // stays in the model and is merely not drawn.
    EXPECT_EQ(View().GetObjectItem(paving->predecessors().front()), nullptr);

    // Switching back to the plan proves that the missing item came from the mode and not from a
    // dependency that failed to be created.
    InTransaction([this] { Settings().displayMode.Set(Mode::PLAN); });
    Rebuild();
    EXPECT_NE(View().GetObjectItem(paving->predecessors().front()), nullptr);
}

TEST_F(GanttViewTest, CollapsingASumRowRemovesItsBarsAndMovesTheRowsBelowUp)
{
    View();
    GraphicalView::Table& grid = *View().GetGrid();
    ASSERT_NE(Bar(paving), nullptr);
    // Position and row heights are taken before the collapse, because the expected position is the
    // old one less the height of the two rows that disappear.
    const double before = Bar(paving)->GetTaskRect().top();
    const int hidden = grid.rowHeight(1) + grid.rowHeight(2);
    View().CollapseGridRow(0);
    Rebuild();
    EXPECT_EQ(Bar(cut), nullptr);
    EXPECT_EQ(Bar(fill), nullptr);
    ASSERT_NE(Bar(paving), nullptr);
    EXPECT_DOUBLE_EQ(Bar(paving)->GetTaskRect().top(), before - hidden);
}

TEST_F(GanttViewTest, EachBarSitsInTheMiddleOfItsRow)
{
    View();
    GraphicalView::Table& grid = *View().GetGrid();
    // Running top edge of the current row, summed from the heights because rows need not be
    // equally high.
    int top = 0;
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        if (GanttViewTask* bar = Bar(View().GetRowTask(row))) {
            // A bar is 8 high, so its top lies 4 above the middle of the row, rounded down. A row
            // of height 25 gives 12.5 - 4 = 8.5, so the bar starts 8 below the row's top.
            EXPECT_DOUBLE_EQ(bar->GetTaskRect().top(), top + std::floor(grid.rowHeight(row) * 0.5 - 4.0)) << row;
            EXPECT_EQ(bar->GetRowText(), QString::number(View().GetRowId(row)));
        }
        // Rows without a bar count too; skipping them would shift the expected position of the
        // rows below.
        top += grid.rowHeight(row);
    }
}

TEST_F(GanttViewTest, PastedCopiesLoseTheirStoredRow)
{
    // A row number is stored first, so that its absence afterwards shows the paste handler removed
    // it.
    InTransaction([this] { paving->SetProperty("GanttView/row", 3); });
    // The paste calls the view inside its own step, before committing the clones.
    InTransaction([this] { View().OnObjectsPasted({paving}); });
    EXPECT_FALSE(paving->GetPropertyValue("GanttView/row").has_value());
}

TEST_F(GanttViewTest, PositionTextNamesTheDateUnderThePointer)
{
    // Scene coordinates left of zero name no date, so even a hundredth below it gives an empty
    // text.
    EXPECT_TRUE(View().MakePositionIndicatorText(QPointF(-0.01, 0.0)).isEmpty());
    // Noon rather than midnight, so the way from date to coordinate and back has to keep the time
    // of day as well.
    const date::Date day(2024, 3, 5, 12, 0, 0);
    EXPECT_EQ(View().MakePositionIndicatorText(QPointF(View().GetDateCoordinate(day), 0.0)),
              ToString(day, QString(), false));
}

TEST_F(GanttViewTest, ABarWithoutLengthIsFourPixelsWideAndAMilestoneAHexagon)
{
    // Start and finish coincide, so the span alone would give a width of zero; the bar is widened
    // to stay visible.
    InTransaction([this] { paving->finishTime.Set(paving->startTime()); });
    Rebuild();
    ASSERT_NE(Bar(paving), nullptr);
    EXPECT_EQ(Bar(paving)->GetDeviceRect().height(), 8);
    EXPECT_EQ(Bar(paving)->GetDeviceRect().width(), 4);

    InTransaction([this] { paving->milestone.Set(true); });
    Rebuild();
    // The hexagon is measured from the item's shape, mapped to pixels. It starts 4 pixels left of
    // the date and is 12 wide: for a date at pixel 300 it runs from about 296 to 308.
    const QRectF hexagon = View().GetSceneWidget().MapFromScene(Bar(paving)->shape()).boundingRect();
    EXPECT_NEAR(hexagon.width(), 12.0, 1.0);
    EXPECT_NEAR(hexagon.left(), DevicePixel(paving->startTime()) - 4, 1.0);
}

TEST_F(GanttViewTest, ABarOfNoSpanShowsTheTaskCompletion)
{
    InTransaction([this] {
        paving->finishTime.Set(paving->startTime());
        paving->completion.Set(0.4);
    });
    // Makes sure this is a task with a duration of no length, not one whose duration is missing.
    ASSERT_TRUE(paving->duration().IsValid());
    Rebuild();
    ASSERT_NE(Bar(paving), nullptr);
    EXPECT_DOUBLE_EQ(Bar(paving)->GetCompletion(), paving->GetCompletion());
}

TEST_F(GanttViewTest, TheCompletedPartFollowsWorkTime)
{
    // The calendar is set before the dates below, so the task's work time can be counted in it.
    domain::Calendar& calendar = MakeCalendar(8, 16, 8.0, 40.0, 160.0, 1920.0);
    InTransaction([&] {
        paving->calendar.Set(&calendar);
        // Friday 8:00 to Tuesday 16:00 holds three working days, 24 hours of work. Half of that is
        // 12 hours: eight on Friday and four on Monday, ending Monday at 12:00. That is 76 of the
        // 104 elapsed hours, so the bar is filled to about 0.73 although the task is half done.
        paving->startTime.Set(date::Date(2024, 3, 15, 8, 0, 0));
        paving->finishTime.Set(date::Date(2024, 3, 19, 16, 0, 0));
        paving->completion.Set(0.5);
        Settings().displayMode.Set(Mode::PLAN_AND_ACTUALS);
    });
    Rebuild();
    ASSERT_NE(Bar(paving), nullptr);
    const date::Date start = paving->startTime();
    const date::Date half = calendar.AddWorkTime(start, paving->duration() * paving->GetCompletion(), date::FINISH);
    // The bar is drawn in elapsed time, so the end of the completed work is turned into a share of
    // the elapsed span.
    const double expected = static_cast<double>(half.ToTimeT() - start.ToTimeT()) /
                            static_cast<double>(paving->finishTime().ToTimeT() - start.ToTimeT());
    // The weekend lies inside the span, so half the work is not half the bar.
    EXPECT_GT(std::abs(expected - paving->GetCompletion()), 0.05);
    EXPECT_NEAR(Bar(paving)->GetCompletion(), expected, 1e-9);
}

TEST_F(GanttViewTest, TheResizeZoneCoversTheLastTenPixelsAndFiveBeyond)
{
    ASSERT_NE(Bar(paving), nullptr);
    // QRect::right() is the last pixel inside the bar, so right() - 9 to right() are ten pixels.
    // With right() at 300 the zone runs from 291 to 305, while 290 and 306 lie outside.
    const QRect bar = Bar(paving)->GetDeviceRect();
    // A shorter bar would leave little room beside the ten-pixel zone, and the checks below would
    // say less.
    ASSERT_GE(bar.width(), 20);
    const int y = bar.center().y();
    EXPECT_TRUE(Bar(paving)->IsOverResizeHandle(QPoint(bar.right() - 9, y)));
    EXPECT_FALSE(Bar(paving)->IsOverResizeHandle(QPoint(bar.right() - 10, y)));
    EXPECT_TRUE(Bar(paving)->IsOverResizeHandle(QPoint(bar.right() + 5, y)));
    EXPECT_FALSE(Bar(paving)->IsOverResizeHandle(QPoint(bar.right() + 6, y)));
    // One pixel below the bar is outside, even at an x within the zone.
    EXPECT_FALSE(Bar(paving)->IsOverResizeHandle(QPoint(bar.right(), bar.bottom() + 1)));
}

TEST_F(GanttViewTest, AFinishStartDependencyToAnEarlierSuccessorIsRoutedAround)
{
    // Fill starts before Cut ends and lies in the row below it.
    const GanttViewTask* p = Bar(cut);
    const GanttViewTask* s = Bar(fill);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(s, nullptr);
    const QTransform& t = p->GetViewTransform();
    // Dependency lines are made in device pixels, so the bars' scene rectangles are mapped with
    // the same transform that is handed to MakeDependencyLine.
    const QRect from = t.mapRect(p->GetTaskRect()).toRect();
    const QRect to = t.mapRect(s->GetTaskRect()).toRect();
    ASSERT_LT(to.left(), from.right());
    const std::vector<QPointF> line =
        p->MakeDependencyLine(t, s, domain::DependencyType::FinishStart, domain::DependencyHardness::Hard);
    // Not QRect::center(), which rounds differently: for top 20 and height 8 this gives 24, while
    // center() gives 23.
    const int midFrom = from.top() + from.height() / 2;
    const int midTo = to.top() + to.height() / 2;
    // The line leaves one pixel right of Cut, goes 4 further, drops to 4 below Cut's bottom edge,
    // runs back to 9 left of Fill, drops to Fill's middle and ends one pixel short of it. Adding
    // 0.0 makes the integers doubles, which the braces require.
    const std::vector<QPointF> expected{{from.right() + 1.0, midFrom + 0.0}, {from.right() + 5.0, midFrom + 0.0},
                                        {from.right() + 5.0, from.bottom() + 4.0}, {to.left() - 9.0, from.bottom() + 4.0},
                                        {to.left() - 9.0, midTo + 0.0},             {to.left() - 1.0, midTo + 0.0}};
    EXPECT_EQ(line, expected);
}

TEST_F(GanttViewTest, AMaterialLineRunsFromTheMiddleOfOneBarToTheOtherWhateverItsType)
{
    // Cut lies in the row above Fill: down from Cut's bottom, up from Fill's top.
    const GanttViewTask* upper = Bar(cut);
    const GanttViewTask* lower = Bar(fill);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    const QTransform& t = upper->GetViewTransform();
    const QRect a = t.mapRect(upper->GetTaskRect()).toRect();
    const QRect b = t.mapRect(lower->GetTaskRect()).toRect();
    ASSERT_LT(a.top(), b.top());
    // With the upper bar on pixels 20 to 27 and the lower one starting at 45, the y values are 28,
    // 31, 31, 44. The sideways part lies just under the upper bar.
    const std::vector<QPointF> down{{a.center().x() + 0.0, a.bottom() + 1.0},
                                    {a.center().x() + 0.0, a.bottom() + 4.0},
                                    {b.center().x() + 0.0, a.bottom() + 4.0},
                                    {b.center().x() + 0.0, b.top() - 1.0}};
    // The way up is not the way down reversed: it turns 2 pixels after its start instead of 3,
    // close to the lower bar. With the same numbers y goes 44, 42, 42, 28.
    const std::vector<QPointF> up{{b.center().x() + 0.0, b.top() - 1.0},
                                  {b.center().x() + 0.0, b.top() - 3.0},
                                  {a.center().x() + 0.0, b.top() - 3.0},
                                  {a.center().x() + 0.0, a.bottom() + 1.0}};
    // The hardness Material decides the route, so the four types must give the same points in both
    // directions.
    for (const domain::DependencyType type :
         {domain::DependencyType::FinishFinish, domain::DependencyType::StartFinish,
          domain::DependencyType::FinishStart, domain::DependencyType::StartStart}) {
        EXPECT_EQ(upper->MakeDependencyLine(t, lower, type, domain::DependencyHardness::Material), down)
            << static_cast<int>(type);
        EXPECT_EQ(lower->MakeDependencyLine(t, upper, type, domain::DependencyHardness::Material), up)
            << static_cast<int>(type);
    }
}

TEST_F(GanttViewTest, ADurationOnlyBarRunsItsWorkTimeFromTheProjectStart)
{
    domain::Calendar& calendar = MakeCalendar(8, 16, 8.0, 40.0, 160.0, 1920.0);
    domain::Task* survey = nullptr;
    InTransaction([&] {
        // The task below has no dates, so its bar can take its start only from the project.
        Project().startTime.Set(date::Date(2024, 3, 4, 8, 0, 0));
        survey = NewTask(*Project().rootTask(), "Survey", {}, {});
        survey->calendar.Set(&calendar);
        survey->duration.Set(date::Hours(20));
    });
    Rebuild();
    const GanttViewTask* bar = Bar(survey);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetTimingKind(), TaskItem::DurationOnly);
    const date::Date start = Project().startTime();
    const date::Date finish = calendar.AddWorkTime(start, date::Hours(20), date::FINISH);
    // Twenty hours of work at eight a day end on the third day, not twenty hours later.
    ASSERT_EQ(finish, date::Date(2024, 3, 6, 12, 0, 0));
    EXPECT_DOUBLE_EQ(bar->GetTaskRect().left(), View().GetDateCoordinate(start));
    EXPECT_DOUBLE_EQ(bar->GetTaskRect().right(), View().GetDateCoordinate(finish));

    // Without an actual date the task has no bar of actuals.
    InTransaction([this] { Settings().displayMode.Set(Mode::ACTUALS); });
    Rebuild();
    EXPECT_EQ(Bar(survey), nullptr);
    // One actual date brings the bar back, but now it shows actuals and its timing can no longer
    // be edited as a duration.
    InTransaction([&] { survey->actualStartTime.Set(date::Date(2024, 3, 5)); });
    Rebuild();
    ASSERT_NE(Bar(survey), nullptr);
    EXPECT_EQ(Bar(survey)->GetTimingKind(), TaskItem::NotEditable);
}

TEST_F(GanttViewTest, AnOpenActualEndIsFiftyPixelsAtEveryZoom)
{
    InTransaction([this] {
        // Three cases: Cut has an actual start without a finish, Fill a finish without a start,
        // and Paving both on the same day. The first two have one open end; the third is closed
        // and has no width.
        cut->actualStartTime.Set(date::Date(2024, 3, 4));
        fill->actualFinishTime.Set(date::Date(2024, 3, 11));
        paving->actualStartTime.Set(date::Date(2024, 3, 14));
        paving->actualFinishTime.Set(date::Date(2024, 3, 14));
        Settings().displayMode.Set(Mode::PLAN_AND_ACTUALS);
    });
    Rebuild();
    // The spans are 30 and 121 days. No rebuild follows the change of zoom, so the bars have to
    // keep their 50 pixels by themselves.
    for (const date::Date& last : {date::Date(2024, 3, 31), date::Date(2024, 6, 30)}) {
        ShowDays(date::Date(2024, 3, 1), last);
        const QRectF started = Bar(cut)->GetActual()->GetDeviceRect();
        EXPECT_NEAR(started.width(), 50.0, 1e-6);
        EXPECT_NEAR(started.left(), DevicePixel(cut->actualStartTime()), 1.0);
        // With the start open, the 50 pixels extend left from the finish, so here the right edge
        // is the one tied to a date.
        const QRectF finished = Bar(fill)->GetActual()->GetDeviceRect();
        EXPECT_NEAR(finished.width(), 50.0, 1e-6);
        EXPECT_NEAR(finished.right(), DevicePixel(fill->actualFinishTime()), 1.0);
        EXPECT_NEAR(Bar(paving)->GetActual()->GetDeviceRect().width(), 0.0, 1e-6);
    }
}

/// Press, moves with the left button held, release, on the scene widget.
void Drag(SceneWidget& widget, const QPoint& from, const QPoint& to)
{
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, from);
    // A step halfway and one at the end, so the widget sees movement before the release.
    for (const QPoint& point : {(from + to) / 2, to}) {
        // Built by hand because QTest::mouseMove takes no button. A move event reports no changed
        // button, but the left one as held, which marks it as part of a drag.
        QMouseEvent move(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
    }
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, to);
}

TEST_F(GanttViewTest, DrawingATaskInEitherDirectionMakesTheSameTask)
{
    SceneWidget& widget = View().GetSceneWidget();
    GraphicalView::Table& grid = *View().GetGrid();
    // Middle of Paving's row. The y comes from the grid's viewport and is used in the scene
    // widget, which relies on both having their rows at the same height.
    const int y = grid.rowViewportPosition(3) + grid.rowHeight(3) / 2;
    // Both days lie after Paving's finish on 20 March, so the press lands beside its bar and not
    // on it.
    const int left = DevicePixel(date::Date(2024, 3, 22));
    const int right = DevicePixel(date::Date(2024, 3, 26));
    std::vector<std::pair<date::Date, date::Date>> made;
    for (const auto& [from, to] : {std::pair{left, right}, std::pair{right, left}}) {
        // The command is given anew for each drag, since every pass draws one task.
        ASSERT_TRUE(View().InsertObject(domain::Task::GetStaticClassId()));
        Drag(widget, QPoint(from, y), QPoint(to, y));
        // The head of the history carries the message, so the drag has been committed as a step of
        // its own.
        EXPECT_EQ(History().GetHead().GetMessage(), "New Task");
        const auto* task = dynamic_cast<const domain::Task*>(*View().GetSelection().begin());
        ASSERT_NE(task, nullptr);
        made.emplace_back(task->startTime(), task->finishTime());
        // Before the task of the row, in the tree and in the rows; in tree order no row is stored.
        EXPECT_EQ(task->parent(), Project().rootTask());
        View().Refresh();
        // In the second pass row 3 holds the task drawn in the first, and the new one takes its
        // place again.
        EXPECT_EQ(View().GetRowTask(3), task);
        EXPECT_FALSE(task->GetPropertyValue("GanttView/row").has_value());
    }
    EXPECT_LT(made[0].first, made[0].second);
    // Both drags use the same two pixels, so the dates must match exactly once the earlier one is
    // taken as the start.
    EXPECT_EQ(made[0], made[1]);
}

TEST_F(GanttViewTest, ATaskDrawnInAScrolledGridTakesTheRowUnderThePress)
{
    InTransaction([this] {
        // Together with the fixture's four tasks this is far more than a view 400 pixels high can
        // show. The view is first built after this, so no rebuild is needed.
        for (int i = 0; i < 40; ++i) {
            NewTask(*Project().rootTask(), "Task " + std::to_string(i), date::Date(2024, 3, 4), date::Date(2024, 3, 8));
        }
    });
    GraphicalView::Table& grid = *View().GetGrid();
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    // Lets pending events run, so that the scene widget can follow the grid's scrolling before
    // positions are read.
    QApplication::processEvents();
    ASSERT_GT(grid.verticalScrollBar()->value(), 0);
    const int row = grid.rowAt(grid.viewport()->height() / 2);
    // A high number tells the real row from its place on screen: ignoring the scroll offset would
    // give a row near the top instead.
    ASSERT_GT(row, 10);
    // rowViewportPosition already takes the scrolling into account, so y is where the row is seen
    // now.
    const int y = grid.rowViewportPosition(row) + grid.rowHeight(row) / 2;
    ASSERT_TRUE(View().InsertObject(domain::Task::GetStaticClassId()));
    SceneWidget& widget = View().GetSceneWidget();
    Drag(widget, QPoint(DevicePixel(date::Date(2024, 3, 22)), y), QPoint(DevicePixel(date::Date(2024, 3, 26)), y));
    const auto* task = dynamic_cast<const domain::Task*>(*View().GetSelection().begin());
    ASSERT_NE(task, nullptr);
    View().Refresh();
    EXPECT_EQ(View().GetRowTask(row), task);
}

}  // namespace
}  // namespace mw::gui::test
