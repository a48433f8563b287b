/*
 * Drives the task bars of a test view with mouse events and checks the item's state, the text of
 * the undo step and the dates that reach the task. A typical test makes its tasks, calls Show to
 * build the items and set the visible time, turns dates into pixels, and then presses, moves and
 * releases. A drag changes just the item until the release, which snaps the date, moves it into
 * work time and writes one undoable step or none. Other tests call the snapping and dependency
 * functions directly or look at labels, dependency lines and tooltips. The expected dates depend
 * on the weekdays: 8 January 2024 is a Monday.
 */
#include <QDir>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalDialogWatcher.h"
#include "TestTaskView.h"
#include "date/Calendar.h"
#include "domain/TaskTestUtils.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/graphics/DependencyGraphicsItem.h"
#include "gui/graphics/LabelItem.h"
#include "gui/graphics/MovableLabelItem.h"
#include "gui/graphics/TaskItem.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/shell/MainWindow.h"

namespace mw::gui {
namespace {

using date::Date;
using domain::DependencyType;
using domain::Task;
using test::TestTaskItem;
using test::TestTaskView;
using test::ToTimeCoordinate;

using test::CheckText;

// The time runs from left to right in this view. The expected dates follow from the fixture's
// calendar, which works from 8 to 16 on Monday to Friday.
class TaskItemTest : public test::GuiTest {
    /// The dialogs that the views and their items open, as in the program.
    test::ScopedDialogHooks m_dialogHooks;

protected:
    TaskItemTest()
    {
        m_calendar = &MakeCalendar(8, 16, 8, 40, 168, 2000);
        m_view.resize(640, 320);
        m_view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        // Where a task without dates is shown: the duration-only test finds its bar at this
        // Monday.
        m_view.home = ToTimeCoordinate(Date(2024, 1, 15));
    }

    /// A task of the work-week calendar named `name` with the given timing values; invalid
    /// values stay unset.
    Task& MakeTask(const std::string& name, const Date& start, const Date& finish,
                   const date::TimeDuration& duration = date::TimeDuration())
    {
        Task* task = nullptr;
        InTransaction([&] {
            task = &domain::test::Create<Task>(*Project().rootTask());
            task->name.Set(name);
            task->calendar.Set(m_calendar);
            // Automatic duration is switched off and all three values are cleared before the given
            // ones are set, so that a task made with just a finish really has just a finish. The
            // timing kind of the item depends on that.
            task->autoDuration.Set(false);
            task->startTime.Set(Date());
            task->finishTime.Set(Date());
            task->duration.Set(date::TimeDuration());
            if (duration.IsValid()) {
                task->duration.Set(duration);
            }
            if (start.IsValid()) {
                task->startTime.Set(start);
            }
            if (finish.IsValid()) {
                task->finishTime.Set(finish);
            }
        });
        // The view learns of the task here but gets an item for it at the next Refresh, so tasks
        // are made before Show is called.
        m_view.tasks.push_back(task);
        return *task;
    }

    // Refresh builds the items and has to come after the tasks and the view's `readOnly` and
    // `labels` are set. Pixels asked for before the days are shown would belong to another scale.
    void Show(const Date& from, const Date& to)
    {
        m_view.Refresh();
        m_view.ShowDays(from, to);
    }

    SceneWidget& Scene() { return m_view.GetSceneWidget(); }
    /// The pixel of a date at the middle of the task's bar.
    QPoint On(const Task& task, const Date& date) { return m_view.PixelOf(date, m_view.ItemOf(&task)->m_y + 5.0); }
    // The step that undo would take back next. The tests compare it before and after a gesture to
    // see whether a step was made.
    QString UndoText() const { return Doc().GetUndoText(); }

    domain::Calendar* m_calendar = nullptr;
    TestTaskView m_view;
};

// The kind follows from which values are set, and a read-only task is not editable even with both
// dates.
TEST_F(TaskItemTest, TimingKindDecidesWhatTheItemMayChange)
{
    const Date start(2024, 1, 8, 8);
    const Date finish(2024, 1, 9, 16);
    struct Case {
        Task* task;
        bool readOnly;
        TaskItem::TimingKind kind;
        // False for the finish-only task alone: its finish is the fixed end, so the handle sits at
        // the start.
        bool resizesFinish;
    };
    const Case cases[] = {
        {&MakeTask("both", start, finish), false, TaskItem::StartAndFinish, true},
        {&MakeTask("start", start, Date()), false, TaskItem::StartOnly, true},
        {&MakeTask("finish", Date(), finish), false, TaskItem::FinishOnly, false},
        {&MakeTask("duration", Date(), Date(), date::Seconds(3600)), false, TaskItem::DurationOnly, true},
        {&MakeTask("nothing", Date(), Date()), false, TaskItem::NotEditable, true},
        {&MakeTask("locked", start, finish), true, TaskItem::NotEditable, true},
    };
    // Marked before Show, so that the items are built with it.
    for (const Case& c : cases) {
        if (c.readOnly) {
            m_view.readOnly.push_back(c.task);
        }
    }
    Show(Date(2024, 1, 1), Date(2024, 2, 1));
    for (const Case& c : cases) {
        const TaskItem* item = m_view.ItemOf(c.task);
        ASSERT_NE(item, nullptr);
        SCOPED_TRACE(c.task->GetName());
        EXPECT_EQ(item->GetTimingKind(), c.kind);
        EXPECT_EQ(item->IsMovable(), c.kind != TaskItem::NotEditable);
        EXPECT_EQ(item->IsResizable(), c.kind != TaskItem::NotEditable);
        EXPECT_EQ(item->ResizesFinish(), c.resizesFinish);
        EXPECT_EQ(item->GetState(), TaskItem::Idle);
    }
    // The moved start is clamped to the range of the time axis.
    const TaskItem* item = m_view.ItemOf(cases[0].task);
    // Time coordinates go from 0 at the first representable date to 1 at the last, not over the
    // visible days.
    EXPECT_DOUBLE_EQ(item->GetMinimumCoordinate(), 0.0);
    EXPECT_DOUBLE_EQ(item->GetMaximumCoordinate(), 1.0);
}

// Follows one press through both outcomes: below the threshold the item stays Pressed and nothing
// is written, beyond it the item is Moving and the release commits.
TEST_F(TaskItemTest, ADragDecidesItsDirectionAtTenPixels)
{
    Task& task = MakeTask("A", Date(2024, 1, 8, 8), Date(2024, 1, 12, 16));
    Show(Date(2024, 1, 1), Date(2024, 3, 1));
    TestTaskItem& item = *m_view.ItemOf(&task);
    const QString before = UndoText();
    const QPoint press = On(task, Date(2024, 1, 9, 10));
    // The width of the 31 days of January, which is why the uses below divide by 31. Sixty days on
    // at most 640 pixels give less than 11 pixels per day.
    const double dayPixels = m_view.PixelOf(Date(2024, 2, 1), 0).x() - m_view.PixelOf(Date(2024, 1, 1), 0).x();
    // Nine pixels are more than half a day here, so snapping cannot hide them; the finest
    // row of the calendar axis snaps to days.
    ASSERT_LT(dayPixels / 31.0, 18.0);
    ASSERT_LE(static_cast<int>(m_view.GetCalendarAxis().GetFinestInterval()),
              static_cast<int>(presentation::CalendarAxisInterval::WeekNumberYear));

    // Nine pixels each way decide nothing, and releasing commits nothing.
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, press);
    EXPECT_EQ(item.GetState(), TaskItem::Pressed);
    // Built by hand so that the move carries the left button as held down, which makes it a drag
    // and not a hover.
    QMouseEvent small(QEvent::MouseMove, press + QPoint(9, 9), Scene().mapToGlobal(press + QPoint(9, 9)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Scene(), &small);
    // The pointer is almost 13 pixels away along the diagonal, yet nothing is decided: the
    // threshold of ten is measured along each axis by itself.
    EXPECT_EQ(item.GetState(), TaskItem::Pressed);
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, press + QPoint(9, 9));
    EXPECT_EQ(item.GetState(), TaskItem::Idle);
    EXPECT_EQ(UndoText(), before);
    EXPECT_EQ(task.startTime(), Date(2024, 1, 8, 8));

    // Ten along the time axis moves even with more across; the pixels before the decision
    // are not applied, only the later movement.
    const double start = item.GetStartCoordinate();
    // Nine pixels along the axis, one short of the threshold. The next point adds three days'
    // worth of pixels and decides.
    const QPoint first = press + QPoint(9, 0);
    const QPoint decided = first + QPoint(qRound(3.0 * dayPixels / 31.0), 25);
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, press);
    for (const QPoint& point : {first, decided}) {
        QMouseEvent move(QEvent::MouseMove, point, Scene().mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&Scene(), &move);
    }
    EXPECT_EQ(item.GetState(), TaskItem::Moving);
    // Measured from `first` and not from the press, as the nine pixels before the decision must
    // not show in the item's position.
    const double applied = Scene().MapToScene(decided).x() - Scene().MapToScene(first).x();
    EXPECT_NEAR(item.GetStartCoordinate(), start + applied, 1e-12);
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, decided);
    EXPECT_EQ(item.GetState(), TaskItem::Idle);
    EXPECT_EQ(UndoText(), QStringLiteral("Move task"));
    // Three days later (nine pixels more would be most of another day): Thursday's midnight,
    // then the start of work; the five days of work are kept.
    EXPECT_EQ(task.startTime(), Date(2024, 1, 11, 8));
    // The task had the five working days from Monday to Friday. From Thursday the 11th these are
    // the 11th, 12th, 15th, 16th and 17th.
    EXPECT_EQ(task.finishTime(), Date(2024, 1, 17, 16));
    Doc().Undo();
    EXPECT_EQ(task.startTime(), Date(2024, 1, 8, 8));
}

TEST_F(TaskItemTest, WithMonthsAsTheFinestRowAMovedStartSnapsToAWeekStart)
{
    Task& task = MakeTask("A", Date(2024, 1, 8, 8), Date(2024, 1, 26, 16));
    Show(Date(2024, 1, 1), Date(2024, 12, 31));
    // The snapping step follows from the finest row of the calendar axis, which in turn follows
    // from the zoom. The two checks make sure that a whole year in this width really ends up with
    // a month row.
    const int finest = static_cast<int>(m_view.GetCalendarAxis().GetFinestInterval());
    ASSERT_GE(finest, static_cast<int>(presentation::CalendarAxisInterval::MonthNarrow));
    ASSERT_LE(finest, static_cast<int>(presentation::CalendarAxisInterval::MonthYear));
    // From 1 January to 1 December 2024 there are 335 days, the leap day included.
    const double dayPixels =
        (m_view.PixelOf(Date(2024, 12, 1), 0).x() - m_view.PixelOf(Date(2024, 1, 1), 0).x()) / 335.0;
    const QPoint press = On(task, Date(2024, 1, 10, 12));
    // Seventeen days after 8 January is the 25th. It is under three days from Sunday the 28th and
    // over four from the 21st, so rounding to whole pixels cannot change the result.
    test::DragThrough(Scene(), {press, press + QPoint(qRound(17.0 * dayPixels), 0)});
    EXPECT_EQ(UndoText(), QStringLiteral("Move task"));
    // Thursday 25 January lies nearer Sunday the 28th (the project's weeks begin on Sunday)
    // than the 21st; work begins on the Monday.
    EXPECT_EQ(task.startTime(), Date(2024, 1, 29, 8));
    // Fifteen working days are kept: three full weeks from 29 January end on Friday 16 February.
    EXPECT_EQ(task.finishTime(), Date(2024, 2, 16, 16));
}

TEST_F(TaskItemTest, AMovedStartStopsAtTheFirstRepresentableDate)
{
    Task& task = MakeTask("early", Date(2000, 1, 10, 8), Date(2000, 1, 14, 16));
    Show(Date(2000, 1, 1), Date(2000, 1, 21));
    TestTaskItem& item = *m_view.ItemOf(&task);
    const QPoint press = On(task, Date(2000, 1, 11, 8));
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, press);
    // Twenty days on at most 640 pixels make 600 pixels at least 18 days, which would put the
    // start in December 1999.
    const QPoint far = press - QPoint(600, 0);
    QMouseEvent move(QEvent::MouseMove, far, Scene().mapToGlobal(far), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Scene(), &move);
    EXPECT_EQ(item.GetStartCoordinate(), 0.0);
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, far);
    // Saturday 1 January 2000, then the first work of the calendar.
    EXPECT_EQ(task.startTime(), Date(2000, 1, 3, 8));
}

// Selection decides what moves: the pressed item carries the other selected items along, apart
// from the read-only one, and the release writes all of them in a single step.
TEST_F(TaskItemTest, MovingOneSelectedItemMovesEveryMovableOneInOneStep)
{
    Task& a = MakeTask("A", Date(2024, 1, 8, 8), Date(2024, 1, 8, 16));
    Task& b = MakeTask("B", Date(2024, 1, 9, 8), Date(2024, 1, 10, 16));
    Task& fixed = MakeTask("fixed", Date(2024, 1, 10, 8), Date(2024, 1, 10, 16));
    m_view.readOnly.push_back(&fixed);
    Show(Date(2024, 1, 1), Date(2024, 1, 21));
    m_view.SetSelection({&a, &b, &fixed});
    const double startA = m_view.ItemOf(&a)->GetStartCoordinate();
    const double startB = m_view.ItemOf(&b)->GetStartCoordinate();
    const double startFixed = m_view.ItemOf(&fixed)->GetStartCoordinate();
    const QPoint press = On(a, Date(2024, 1, 8, 12));
    // Exactly seven days on, so both tasks land on the weekday they came from and the weekend does
    // not shift either: A goes from the 8th to the 15th and B from the 9th to the 16th.
    const QPoint release = On(a, Date(2024, 1, 15, 12));
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, press);
    QMouseEvent move(QEvent::MouseMove, release, Scene().mapToGlobal(release), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&Scene(), &move);
    // Every movable item follows by the same scene distance; the locked one stays.
    const double delta = m_view.ItemOf(&a)->GetStartCoordinate() - startA;
    EXPECT_GT(delta, 0.0);
    EXPECT_NEAR(m_view.ItemOf(&b)->GetStartCoordinate() - startB, delta, 1e-12);
    // Compared exactly, not with a tolerance, because this item must not be touched at all.
    EXPECT_EQ(m_view.ItemOf(&fixed)->GetStartCoordinate(), startFixed);
    EXPECT_EQ(m_view.ItemOf(&fixed)->GetState(), TaskItem::Idle);
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, release);
    EXPECT_EQ(UndoText(), QStringLiteral("Move task"));
    EXPECT_EQ(a.startTime(), Date(2024, 1, 15, 8));
    EXPECT_EQ(b.startTime(), Date(2024, 1, 16, 8));
    EXPECT_EQ(fixed.startTime(), Date(2024, 1, 10, 8));
    // One step takes both back.
    Doc().Undo();
    EXPECT_EQ(a.startTime(), Date(2024, 1, 8, 8));
    EXPECT_EQ(b.startTime(), Date(2024, 1, 9, 8));
}

TEST_F(TaskItemTest, ResizingMovesTheFinishOrTheStartOfAFinishOnlyTask)
{
    Task& both = MakeTask("both", Date(2024, 1, 8, 8), Date(2024, 1, 9, 16));
    Task& finishOnly = MakeTask("finish", Date(), Date(2024, 1, 12, 16));
    Show(Date(2024, 1, 1), Date(2024, 1, 21));
    TestTaskItem& item = *m_view.ItemOf(&both);
    const QPoint handle = On(both, Date(2024, 1, 9, 16));
    // Checks the test's own aim: a press beside the handle would start a move, and the checks
    // below would fail for the wrong reason.
    ASSERT_TRUE(item.IsOverResizeHandle(handle));
    // A click on the handle changes nothing.
    QTest::mouseClick(&Scene(), Qt::LeftButton, Qt::NoModifier, handle);
    EXPECT_EQ(item.GetState(), TaskItem::Idle);
    EXPECT_EQ(both.finishTime(), Date(2024, 1, 9, 16));
    // An override cursor applies to the whole program until it is taken off again, so one left
    // behind by the press would outlive the gesture.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    test::DragThrough(Scene(), {handle, On(both, Date(2024, 1, 11, 14))});
    EXPECT_EQ(UndoText(), QStringLiteral("Resize task"));
    // Thursday 14:00 snaps to Friday's midnight, back to the end of Thursday's work.
    EXPECT_EQ(both.startTime(), Date(2024, 1, 8, 8));
    // Friday's midnight is 10 hours away from Thursday 14:00 and Thursday's is 14. From there a
    // finish goes back to the last work before it, where a start would go on to the next.
    EXPECT_EQ(both.finishTime(), Date(2024, 1, 11, 16));
    Doc().Undo();
    EXPECT_EQ(both.finishTime(), Date(2024, 1, 9, 16));

    // The finish-only task is one day long in this view, from Thursday 16:00.
    TestTaskItem& finishItem = *m_view.ItemOf(&finishOnly);
    const QPoint startHandle = m_view.PixelOf(Date(2024, 1, 11, 16), finishItem.m_y + 5.0);
    ASSERT_TRUE(finishItem.IsOverResizeHandle(startHandle));
    // Two in the morning snaps to the midnight of the 10th, and a start then goes forward to 8:00.
    // The finish stays, so the task now has both dates.
    test::DragThrough(Scene(), {startHandle, m_view.PixelOf(Date(2024, 1, 10, 2), finishItem.m_y + 5.0)});
    EXPECT_EQ(UndoText(), QStringLiteral("Resize task"));
    EXPECT_EQ(finishOnly.startTime(), Date(2024, 1, 10, 8));
    EXPECT_EQ(finishOnly.finishTime(), Date(2024, 1, 12, 16));
}

// Such a task has no date that a resize could set, so dragging its handle must leave no step,
// while moving it gives it a start.
TEST_F(TaskItemTest, DurationOnlyItemsMoveTheirStartAndResizeToNothing)
{
    Task& task = MakeTask("duration", Date(), Date(), date::Seconds(8 * 3600));
    Show(Date(2024, 1, 1), Date(2024, 1, 31));
    TestTaskItem& item = *m_view.ItemOf(&task);
    // The bar stands from Monday 15 January for a day.
    const QString before = UndoText();
    const QPoint handle = m_view.PixelOf(Date(2024, 1, 16), item.m_y + 5.0);
    ASSERT_TRUE(item.IsOverResizeHandle(handle));
    // Sixty pixels are more than two days at this zoom, far beyond the threshold, so a missing
    // step is not just a drag that was too short.
    test::DragThrough(Scene(), {handle, handle + QPoint(60, 0)});
    EXPECT_EQ(UndoText(), before);
    EXPECT_FALSE(task.startTime().IsValid());
    EXPECT_FALSE(task.finishTime().IsValid());

    // Starts the second gesture from fresh items. The bar is looked up again below, as `item`
    // belongs to the state before the refresh.
    m_view.Refresh();
    const QPoint body = m_view.PixelOf(Date(2024, 1, 15, 12), m_view.ItemOf(&task)->m_y + 5.0);
    test::DragThrough(Scene(), {body, m_view.PixelOf(Date(2024, 1, 17, 12), m_view.ItemOf(&task)->m_y + 5.0)});
    EXPECT_EQ(UndoText(), QStringLiteral("Move task"));
    // Two days later at 8:00. The start is written for the first time and the duration stays at
    // its eight hours.
    EXPECT_EQ(task.startTime(), Date(2024, 1, 17, 8));
    EXPECT_EQ(task.duration(), date::Seconds(8 * 3600));
}

TEST_F(TaskItemTest, ADependencyDragLinksTheEndsNearestThePointer)
{
    Task& a = MakeTask("<A>", Date(2024, 1, 8, 8), Date(2024, 1, 10, 16));
    Task& b = MakeTask("B", Date(2024, 1, 15, 8), Date(2024, 1, 17, 16));
    Show(Date(2024, 1, 1), Date(2024, 1, 21));
    struct Case {
        Date from;  // on A
        Date to;    // on B
        DependencyType type;
    };
    // The nearer end is decided by the middle of each bar. A's is 9 January 12:00, so the 10th at
    // 8:00 takes its finish and the 8th at 10:00 its start. B's is 16 January 12:00 and splits the
    // targets in the same way.
    const Case cases[] = {
        {Date(2024, 1, 10, 8), Date(2024, 1, 15, 10), DependencyType::FinishStart},
        {Date(2024, 1, 10, 8), Date(2024, 1, 17, 10), DependencyType::FinishFinish},
        {Date(2024, 1, 8, 10), Date(2024, 1, 15, 10), DependencyType::StartStart},
        {Date(2024, 1, 8, 10), Date(2024, 1, 17, 10), DependencyType::StartFinish},
    };
    for (const Case& c : cases) {
        m_view.Refresh();
        const QPoint press = On(a, c.from);
        // Twelve pixels across the time axis pass the threshold of ten, so the gesture has become
        // a dependency before the pointer travels sideways to B.
        const QPoint across = press + QPoint(0, 12);
        const QPoint target = On(b, c.to);
        QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, press);
        for (const QPoint& point : {across, target}) {
            QMouseEvent move(QEvent::MouseMove, point, Scene().mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(&Scene(), &move);
        }
        TaskItem& item = *m_view.ItemOf(&a);
        // Looked at before the release, while the line being drawn and its tooltip exist. Its
        // successor is the item under the pointer.
        ASSERT_EQ(item.GetState(), TaskItem::CreatingDependency);
        ASSERT_NE(item.GetNewDependency(), nullptr);
        EXPECT_EQ(item.GetNewDependency()->GetSuccessor(), m_view.ItemOf(&b));
        // The tooltip is HTML, so the name `<A>` has to arrive escaped. The comparison stops at
        // the bracket because what follows differs from case to case.
        EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral(
            "<p><b>Create dependency</b></p><p style='white-space: pre'>&lt;A&gt; &rarr; B<br>(")))
            << QToolTip::text().toStdString();
        QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, target);
        EXPECT_EQ(UndoText(), QStringLiteral("Create dependency"));
        ASSERT_EQ(a.successors().size(), 1U);
        EXPECT_EQ(a.successors()[0]->successor(), &b);
        EXPECT_EQ(a.successors()[0]->type(), c.type);
        EXPECT_TRUE(a.successors()[0]->hard());
        // Takes the link away again, or the next case would find two successors or a link that
        // exists already.
        Doc().Undo();
        EXPECT_TRUE(a.successors().empty());
    }

    // Released over empty space: no dependency and no step.
    m_view.Refresh();
    const QString before = UndoText();
    const QPoint press = On(a, Date(2024, 1, 10, 8));
    test::DragThrough(Scene(), {press, press + QPoint(0, 12), press + QPoint(0, 120)});
    EXPECT_EQ(UndoText(), before);
    EXPECT_TRUE(a.successors().empty());
    // The line drawn during the drag is gone after the release, with or without a dependency.
    EXPECT_EQ(m_view.ItemOf(&a)->GetNewDependency(), nullptr);
}

// A already leads to B, so a link from B back to A would make each wait for the other. The refusal
// comes at the release and has to clean up like a successful drag.
TEST_F(TaskItemTest, ALinkThatClosesACycleMakesNoStepAndResetsTheDrag)
{
    Task& a = MakeTask("A", Date(2024, 1, 8, 8), Date(2024, 1, 10, 16));
    Task& b = MakeTask("B", Date(2024, 1, 15, 8), Date(2024, 1, 17, 16));
    InTransaction([&] { CreateDependency(a, b, DependencyType::FinishStart); });
    Show(Date(2024, 1, 1), Date(2024, 1, 21));
    const QString before = UndoText();
    // Near B's finish. The drag then goes twelve pixels up and not down, which counts as across
    // the time axis just the same.
    const QPoint press = On(b, Date(2024, 1, 17, 8));
    test::DragThrough(Scene(), {press, press - QPoint(0, 12), On(a, Date(2024, 1, 8, 10))});
    EXPECT_EQ(UndoText(), before);
    EXPECT_TRUE(b.successors().empty());
    EXPECT_EQ(m_view.ItemOf(&b)->GetState(), TaskItem::Idle);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Hovering picks the cursor by what a press at that place would do, and shows a hint in the status
// bar for as long as the pointer is over a bar.
TEST_F(TaskItemTest, HoverShowsTheCursorOfTheAreaAndTheDragHint)
{
    Task& task = MakeTask("both", Date(2024, 1, 8, 8), Date(2024, 1, 12, 16));
    Task& locked = MakeTask("locked", Date(2024, 1, 8, 8), Date(2024, 1, 12, 16));
    m_view.readOnly.push_back(&locked);
    Show(Date(2024, 1, 1), Date(2024, 1, 21));
    // The main window's own messages about the steps above come first.
    QApplication::processEvents();
    // A known message to return to: leaving the bars must bring it back at the end of the test.
    Window().statusBar()->showMessage(QStringLiteral("Ready"));
    struct Case {
        QPoint position;
        Qt::CursorShape cursor;
    };
    // The two pixels to the left keep the pointer inside the bar but on its resize handle. The
    // locked task shows the dependency cursor in both places, since its handle offers no resizing.
    const Case cases[] = {
        {On(task, Date(2024, 1, 9, 12)), Qt::SizeAllCursor},
        {On(task, Date(2024, 1, 12, 16)) - QPoint(2, 0), Qt::SizeHorCursor},
        // A task that cannot move can still start a dependency.
        {On(locked, Date(2024, 1, 9, 12)), Qt::BitmapCursor},
        {On(locked, Date(2024, 1, 12, 16)) - QPoint(2, 0), Qt::BitmapCursor},
    };
    for (const Case& c : cases) {
        QTest::mouseMove(&Scene(), c.position);
        EXPECT_EQ(Scene().cursor().shape(), c.cursor);
        EXPECT_EQ(Window().statusBar()->currentMessage(),
                  QStringLiteral("Drag horizontally to adjust timing. Drag vertically to create dependency."));
    }
    // A point below both bars, where neither the cursor nor the hint of an item applies.
    QTest::mouseMove(&Scene(), m_view.PixelOf(Date(2024, 1, 9, 12), 150.0));
    EXPECT_EQ(Scene().cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Window().statusBar()->currentMessage(), QStringLiteral("Ready"));
}

TEST_F(TaskItemTest, ADoubleClickOpensTheTasksDialogOnceTheClickIsDelivered)
{
    Task& task = MakeTask("A", Date(2024, 1, 8, 8), Date(2024, 1, 12, 16));
    Show(Date(2024, 1, 1), Date(2024, 1, 21));
    const QString before = UndoText();
    test::ModalDialogWatcher<ObjectDialog> watcher([](ObjectDialog&) {}, QStringLiteral("task-dialog.png"));
    test::DoubleClick(&Scene(), On(task, Date(2024, 1, 9, 12)));
    // Still zero straight after the double click: the dialog is opened later from the event loop.
    // Run inside the mouse handler, its modal loop would hold up the delivery of the click.
    EXPECT_EQ(watcher.count, 0);
    // Lets the event loop run in short steps, for about half a second at the least, and stops as
    // soon as the dialog has been seen.
    for (int i = 0; i < 100 && watcher.count == 0; ++i) {
        QTest::qWait(5);
    }
    EXPECT_EQ(watcher.count, 1);
    // The clicks moved nothing and the cancelled dialog changed nothing.
    EXPECT_EQ(UndoText(), before);
    EXPECT_EQ(task.startTime(), Date(2024, 1, 8, 8));
}

/// Time running down the view, as in the time-location view.
class VerticalTaskItemTest : public test::GuiTest {
protected:
    VerticalTaskItemTest()
    {
        InTransaction([&] {
            task = &domain::test::Create<Task>(*Project().rootTask());
            // A calendar that works around the clock, every day. Snapped dates then stay at
            // midnight, and the expected values need no shift into work hours.
            task->calendar.Set(&MakeCalendar(0, 24, 24, 120, 480, 6000));
            task->autoDuration.Set(false);
            task->startTime.Set(Date(2024, 1, 8));
            task->duration.Set(date::Seconds(3 * 86400));
        });
        m_view.tasks.push_back(task);
        m_view.resize(320, 640);
        m_view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.Refresh();
        m_view.ShowDays(Date(2024, 1, 1), Date(2024, 1, 21));
    }

    SceneWidget& Scene() { return m_view.GetSceneWidget(); }

    Task* task = nullptr;
    // The flag turns the time axis downwards, which the test confirms through IsTimeHorizontal.
    TestTaskView m_view{true};
};

TEST_F(VerticalTaskItemTest, DraggingAlongYMovesAndAcrossDrawsADependency)
{
    TestTaskItem& item = *m_view.ItemOf(task);
    ASSERT_FALSE(item.IsTimeHorizontal());
    // `m_y` is still the coordinate across the time axis, which in this view lies along the pixel
    // x.
    const QPoint press = m_view.PixelOf(Date(2024, 1, 9), item.m_y + 5.0);
    // Ten pixels across the time axis draw a dependency.
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, press);
    // Exactly ten pixels across are enough. The three along the axis stay below the threshold and
    // do not compete.
    QMouseEvent across(QEvent::MouseMove, press + QPoint(10, 3), Scene().mapToGlobal(press + QPoint(10, 3)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Scene(), &across);
    EXPECT_EQ(item.GetState(), TaskItem::CreatingDependency);
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, press);
    // Along it the task moves, two days later.
    test::DragThrough(Scene(), {press, m_view.PixelOf(Date(2024, 1, 11), item.m_y + 5.0)});
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Move task"));
    EXPECT_EQ(task->startTime(), Date(2024, 1, 10));
    // The start went from the 8th to the 10th, and the duration of three full days puts the finish
    // at the 13th.
    EXPECT_EQ(task->finishTime(), Date(2024, 1, 13));
}

// The first word of the type is the predecessor's end and stays. The second is the successor's end
// and is replaced by the flag: FinishFinish with `true` becomes FinishStart. The last case already
// has the wanted end and comes back unchanged.
TEST(TaskItemFunctions, SuccessorEndKeepsThePredecessorEnd)
{
    struct Case {
        DependencyType type;
        bool atStart;
        DependencyType expected;
    };
    const Case cases[] = {
        {DependencyType::FinishFinish, true, DependencyType::FinishStart},
        {DependencyType::FinishStart, false, DependencyType::FinishFinish},
        {DependencyType::StartFinish, true, DependencyType::StartStart},
        {DependencyType::StartStart, false, DependencyType::StartFinish},
        {DependencyType::StartStart, true, DependencyType::StartStart},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetSuccessorEnd(c.type, c.atStart), c.expected);
    }
    // A value outside the enumeration must stop at a check instead of being turned into some type.
    // CheckText gives the text of the check that failed.
    EXPECT_EQ(CheckText([] { SetSuccessorEnd(static_cast<DependencyType>(4), true); }), "false");
}

// Calls the snapping function directly, without a view. It works in two steps: to the nearer bound
// of the axis level, then, if a calendar is given, into work time.
TEST_F(TaskItemTest, SnappingGoesToTheNearerBoundThenIntoWorkTime)
{
    using Interval = presentation::CalendarAxisInterval;
    struct Case {
        Date date;
        // Decides the direction of the second step. From the midnight of 10 January a start goes
        // on to 8:00 that day, a finish back to 16:00 on the 9th.
        bool start;
        Interval level;
        // With null the date stays on the bound that it was snapped to.
        const date::Calendar* calendar;
        Date expected;
    };
    const date::Calendar* work = m_calendar;
    // The values sit close to the middle between two bounds. Between the Sundays 7 and 14 January
    // it is Wednesday at 12:00, so 11:00 goes back and 13:00 forward. February 2024 has 29 days
    // with its middle on the 15th at noon, so the 15th goes to 1 February and the 16th to 1 March.
    // Friday 20:00 first goes to Saturday's midnight and then over the weekend to Monday 8:00.
    const Case cases[] = {
        // Day: the nearer midnight, a tie to the later one; then into work time.
        {Date(2024, 1, 9, 14), true, Interval::Day, nullptr, Date(2024, 1, 10)},
        {Date(2024, 1, 9, 11, 59, 59), true, Interval::Day, nullptr, Date(2024, 1, 9)},
        {Date(2024, 1, 9, 12), true, Interval::Day, nullptr, Date(2024, 1, 10)},
        {Date(2024, 1, 9, 14), true, Interval::Day, work, Date(2024, 1, 10, 8)},
        {Date(2024, 1, 9, 14), false, Interval::Day, work, Date(2024, 1, 9, 16)},
        {Date(2024, 1, 12, 20), true, Interval::Weekday, work, Date(2024, 1, 15, 8)},
        // Hour.
        {Date(2024, 1, 9, 14, 29, 59), true, Interval::Hour, nullptr, Date(2024, 1, 9, 14)},
        {Date(2024, 1, 9, 14, 30), true, Interval::Hour, nullptr, Date(2024, 1, 9, 15)},
        // Month rows: the nearer of the project's week starts (Sunday by default).
        {Date(2024, 1, 10, 11), true, Interval::Month, nullptr, Date(2024, 1, 7)},
        {Date(2024, 1, 10, 13), true, Interval::Month, nullptr, Date(2024, 1, 14)},
        // Quarters and coarser: the nearer first of a month.
        {Date(2024, 2, 15), true, Interval::Quarter, nullptr, Date(2024, 2, 1)},
        {Date(2024, 2, 16), true, Interval::Year, nullptr, Date(2024, 3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.date) + " " + std::to_string(static_cast<int>(c.level)));
        EXPECT_EQ(SnapTaskDate(c.date, c.start, c.level, date::SUN, c.calendar), c.expected);
    }
    // The date of the Sunday case above, now with weeks beginning on Monday: the 8th is nearer
    // than the 15th.
    EXPECT_EQ(SnapTaskDate(Date(2024, 1, 10, 11), true, Interval::MonthYear, date::MON, nullptr), Date(2024, 1, 8));
    // The nearer midnight would already lie in 2100. The result stops at the last representable
    // date.
    EXPECT_EQ(SnapTaskDate(Date(2099, 12, 31, 18), true, Interval::Day, date::SUN, nullptr), Date::GetMaximum());
}

// The text is rich text made from project data, so its layout and the escaping of names are both
// checked. A has a start and nothing else, which gives a dash for finish and duration.
TEST_F(TaskItemTest, ChangeTimingTextShowsDashesAndATableForSeveralItems)
{
    Task& a = MakeTask("<b>A</b>", Date(2024, 1, 8, 8), Date());
    Task& b = MakeTask("B", Date(2024, 1, 9, 8), Date(2024, 1, 9, 16));
    Show(Date(2024, 1, 1), Date(2024, 1, 21));
    const QString single = m_view.ItemOf(&a)->MakeChangeTimingText();
    EXPECT_TRUE(single.startsWith(QStringLiteral("<p><b>Change timing</b></p><p style='white-space: pre'>Start time: ")))
        << single.toStdString();
    EXPECT_TRUE(single.contains(QStringLiteral("Finish time: -<br/>Duration: -</p>"))) << single.toStdString();
    m_view.SetSelection({&a, &b});
    // Asked of A alone, yet the text covers the selection, with one table row per task and no
    // heading row.
    const QString table = m_view.ItemOf(&a)->MakeChangeTimingText();
    EXPECT_TRUE(table.startsWith(QStringLiteral("<p><b>Change timing</b></p><p><table><tr><td>")));
    EXPECT_EQ(table.count(QStringLiteral("<tr>")), 2);
    // Names from the project never bring markup.
    EXPECT_TRUE(table.contains(QStringLiteral("&lt;b&gt;A&lt;/b&gt;"))) << table.toStdString();
    EXPECT_FALSE(table.contains(QStringLiteral("<b>A</b>")));
}

// The warnings compare the dragged start with the floats from the project's scheduling, while the
// drag is still going on. Each drag goes back to its press pixel, so all four start from the same
// dates.
TEST_F(TaskItemTest, MovingPastTheFloatsWarnsOfSuccessorsAndTheDeadline)
{
    Task& a = MakeTask("A", Date(2024, 1, 8, 8), Date(2024, 1, 10, 16));
    Task& b = MakeTask("B", Date(2024, 1, 15, 8), Date(2024, 1, 17, 16));
    InTransaction([&] {
        Project().startTime.Set(Date(2024, 1, 1));
        CreateDependency(a, b, DependencyType::FinishStart);
        // Computes the floats that the checks below and the warnings read. It has to run after the
        // dependency is made, and again after the project's finish is changed.
        Project().UpdateTimings(true);
    });
    // The project ends with B: A may start up to 10 January without delaying B.
    ASSERT_EQ(a.latestFreeStart(), Date(2024, 1, 10, 8));
    ASSERT_EQ(b.lateStart(), Date(2024, 1, 15, 8));
    Show(Date(2024, 1, 1), Date(2024, 1, 31));
    const auto dragText = [&](Task& task, const Date& from, const Date& to) {
        m_view.Refresh();
        QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, On(task, from));
        QMouseEvent move(QEvent::MouseMove, On(task, to), Scene().mapToGlobal(On(task, to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Scene(), &move);
        EXPECT_EQ(m_view.ItemOf(&task)->GetState(), TaskItem::Moving);
        // Read between the move and the release, because the text describes the change that is
        // pending.
        const QString text = m_view.ItemOf(&task)->MakeChangeTimingText();
        // Released on its press pixel: nothing is written.
        QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, On(task, from));
        return text;
    };
    // Within its float A warns of nothing; beyond it both its successor and the deadline,
    // which follows the tasks, are affected.
    const QString quiet = dragText(a, Date(2024, 1, 9, 8), Date(2024, 1, 10, 8));
    EXPECT_FALSE(quiet.contains(QStringLiteral("will be"))) << quiet.toStdString();
    // Sixteen days on, A would start on the 24th, far behind its latest free start and behind B's
    // start on the 15th.
    const QString both = dragText(a, Date(2024, 1, 9, 8), Date(2024, 1, 25, 8));
    EXPECT_TRUE(both.endsWith(QStringLiteral("<p>Successors will be affected.<br>Project deadline will be affected.</p>")))
        << both.toStdString();
    // B has no successors; with a fixed project finish its deadline is missed.
    const QString deadline = dragText(b, Date(2024, 1, 16, 8), Date(2024, 1, 25, 8));
    // The closing tag right before the sentence shows that no line about successors precedes it.
    EXPECT_TRUE(deadline.endsWith(QStringLiteral("</p><p>Project deadline will be affected.</p>")))
        << deadline.toStdString();
    // The finish is now fixed at the end of B, so a later end no longer moves the deadline but
    // misses it, and the wording changes with that.
    InTransaction([&] {
        Project().autoFinishTime.Set(false);
        Project().finishTime.Set(Date(2024, 1, 17, 16));
        Project().UpdateTimings(true);
    });
    const QString missed = dragText(b, Date(2024, 1, 16, 8), Date(2024, 1, 25, 8));
    EXPECT_TRUE(missed.endsWith(QStringLiteral("</p><p>Project deadline will be missed.</p>"))) << missed.toStdString();
    EXPECT_EQ(a.startTime(), Date(2024, 1, 8, 8));
    EXPECT_EQ(b.startTime(), Date(2024, 1, 15, 8));
}

TEST_F(TaskItemTest, DependencyLinesFollowTheirTasksAndEscapeNames)
{
    Task& a = MakeTask("<i>A</i>", Date(2024, 1, 8, 8), Date(2024, 1, 10, 16));
    Task& b = MakeTask("B", Date(2024, 1, 15, 8), Date(2024, 1, 17, 16));
    domain::Dependency* dependency = nullptr;
    InTransaction([&] { dependency = CreateDependency(a, b, DependencyType::FinishStart); });
    Show(Date(2024, 1, 1), Date(2024, 1, 21));
    auto* line = dynamic_cast<DependencyGraphicsItem*>(m_view.GetObjectItem(dependency));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetPredecessor(), m_view.ItemOf(&a));
    EXPECT_EQ(line->GetSuccessor(), m_view.ItemOf(&b));
    EXPECT_EQ(line->GetHardness(), 2);
    // The line runs from A's finish to B's start.
    const QPointF from = line->GetLinePath().pointAtPercent(0.0);
    const QPointF to = line->GetLinePath().pointAtPercent(1.0);
    EXPECT_NEAR(from.x(), m_view.PixelOf(Date(2024, 1, 10, 16), 0).x(), 1.0);
    EXPECT_NEAR(to.x(), m_view.PixelOf(Date(2024, 1, 15, 8), 0).x(), 1.0);
    // It follows a dragged end at once.
    TestTaskItem& successor = *m_view.ItemOf(&b);
    // Moves the item by the difference of two neighbouring days, which is the length of one day in
    // time coordinates. The task itself keeps its dates.
    successor.MoveTo(successor.GetStartCoordinate() + ToTimeCoordinate(Date(2024, 1, 2)) -
                     ToTimeCoordinate(Date(2024, 1, 1)));
    // The line redraws itself on this signal. MoveTo is called directly here, outside a drag, so
    // the test sends the signal itself.
    Q_EMIT successor.Moved();
    EXPECT_NEAR(line->GetLinePath().pointAtPercent(1.0).x(), m_view.PixelOf(Date(2024, 1, 16, 8), 0).x(), 1.0);

    const QString tip = line->MakeToolTipText();
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;i&gt;A&lt;/i&gt;"))) << tip.toStdString();
    EXPECT_FALSE(tip.contains(QStringLiteral("<i>")));

    // A material pair has no dependency of its own: its tooltip names the materials, and
    // the line being drawn has none.
    DependencyGraphicsItem pair(m_view, m_view.ItemOf(&a), m_view.ItemOf(&b), 2, 1, nullptr, nullptr);
    EXPECT_TRUE(pair.MakeToolTipText().startsWith(QStringLiteral(
        "<p style='white-space: pre'><b>&lt;i&gt;A&lt;/i&gt; &rarr; B</b></p><p style='white-space: pre'>Material: ")))
        << pair.MakeToolTipText().toStdString();
    // The line as it looks during a drag over empty space: it has no successor yet, and so nothing
    // to name in a tooltip.
    DependencyGraphicsItem drawn(m_view, m_view.ItemOf(&a), nullptr, 2, 2, nullptr, nullptr);
    EXPECT_TRUE(drawn.MakeToolTipText().isEmpty());
}

TEST_F(TaskItemTest, LabelsSitOnTheirPathAndADragStoresOneStep)
{
    Task& a = MakeTask("Cut 1", Date(2024, 1, 8, 8), Date(2024, 1, 12, 16));
    m_view.labels = true;
    Show(Date(2024, 1, 1), Date(2024, 1, 21));
    MovableLabelItem* label = nullptr;
    // Keeps the first movable label that it meets. The view has a single task, so there is just
    // the one to find.
    for (QGraphicsItem* item : m_view.GetScene().items()) {
        label = label != nullptr ? label : dynamic_cast<MovableLabelItem*>(item);
    }
    ASSERT_NE(label, nullptr);
    EXPECT_DOUBLE_EQ(label->GetPosition(), 0.5);
    EXPECT_TRUE(label->GetSceneRect().isEmpty());
    // Centred on the middle of the bar's lower edge, just above it.
    const QRectF box = Scene().GetTransform().mapRect(label->shape().boundingRect());
    // The bar lasts from 8 January 8:00 to 12 January 16:00, that is 104 hours, and half of them
    // end on the 10th at 12:00. Ten below `m_y` is the bar's lower edge, as its middle is at five.
    const QPoint middle = m_view.PixelOf(Date(2024, 1, 10, 12), m_view.ItemOf(&a)->m_y + 10.0);
    EXPECT_NEAR(box.center().x(), middle.x(), 1.5);
    EXPECT_NEAR(box.bottom(), middle.y() - 2.0, 1.5);

    // A click stores nothing; a drag beyond the end stops at the end and makes one step.
    const QString before = UndoText();
    const QPoint grip = box.center().toPoint();
    QTest::mouseClick(&Scene(), Qt::LeftButton, Qt::NoModifier, grip);
    EXPECT_EQ(UndoText(), before);
    // The 19th lies a week past the bar's end, so the position is cut off at 1.0, the end of the
    // path.
    test::DragThrough(Scene(), {grip, m_view.PixelOf(Date(2024, 1, 19), m_view.ItemOf(&a)->m_y + 10.0)});
    EXPECT_EQ(UndoText(), QStringLiteral("Move label"));
    EXPECT_DOUBLE_EQ(a.GetPropertyValue<double>("labelPosition", -1.0), 1.0);
    Doc().Undo();
    // The default of -1.0 comes back, so undo has removed the stored property and not merely reset
    // it to the middle.
    EXPECT_DOUBLE_EQ(a.GetPropertyValue<double>("labelPosition", -1.0), -1.0);
    // A path without elements has no point for the text to sit on, and the check on the element
    // count reports it.
    EXPECT_EQ(CheckText([] { DrawText(nullptr, QPainterPath(), QFont(), Qt::black, QTransform(), "x", 0.5); }),
              "path.elementCount() > 0");
}

// A label is placed on the side of its anchor that faces the middle of the widget, so that one
// near an edge stays inside it.
TEST_F(TaskItemTest, LabelItemsFaceTheMiddleOfTheWidget)
{
    Show(Date(2024, 1, 1), Date(2024, 1, 21));
    const QRect widget = Scene().rect();
    struct Case {
        QPoint anchor;
        bool right;
        bool below;
    };
    const Case cases[] = {
        {QPoint(20, 20), true, true},
        {QPoint(widget.width() - 20, widget.height() - 20), false, false},
        {QPoint(widget.width() - 20, 20), false, true},
    };
    for (const Case& c : cases) {
        LabelItem label(QStringLiteral("<b>12</b> m"), Scene().MapToScene(c.anchor), &Scene(), true, false);
        label.UpdateGeometry();
        const QRectF box = label.GetBox();
        EXPECT_EQ(box.left() > c.anchor.x(), c.right);
        EXPECT_EQ(box.top() > c.anchor.y(), c.below);
        // The gap of five pixels is measured from whichever side of the box faces the anchor.
        EXPECT_NEAR(c.right ? box.left() - c.anchor.x() : c.anchor.x() - box.right(), 5.0, 1e-6);
        EXPECT_TRUE(label.shape().isEmpty());
    }
    LabelItem centred(QStringLiteral("x"), Scene().MapToScene(QPoint(100, 80)), &Scene(), false, false);
    // With `true` the box is centred on the anchor, and the side and the gap no longer apply.
    centred.SetAnchor(Scene().MapToScene(QPoint(100, 80)), true);
    EXPECT_NEAR(centred.GetBox().center().x(), 100.0, 0.5);
    EXPECT_NEAR(centred.GetBox().center().y(), 80.0, 0.5);
}

TEST_F(TaskItemTest, RenderedViewShowsBarsLinesAndLabels)
{
    Task& a = MakeTask("Cut 1", Date(2024, 1, 8, 8), Date(2024, 1, 10, 16));
    Task& b = MakeTask("Fill 1", Date(2024, 1, 11, 8), Date(2024, 1, 15, 16));
    Task& c = MakeTask("Fill 2", Date(2024, 1, 9, 8), Date(2024, 1, 12, 16));
    InTransaction([&] {
        CreateDependency(a, b, DependencyType::FinishStart);
        auto* soft = CreateDependency(a, c, DependencyType::StartStart);
        // One of the two dependencies is made soft, so the picture holds both kinds of line.
        soft->hard.Set(false);
    });
    m_view.labels = true;
    Show(Date(2024, 1, 5), Date(2024, 1, 18));
    const QImage image = m_view.grab().toImage();
    // Red dependency lines are drawn between the bars.
    int red = 0;
    // Counts strongly red pixels over the whole picture. More than 50 are asked for, so a few
    // stray ones are not taken for a line.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            red += pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(red, 50);
    // The picture is written to a folder when this variable names one. The test's result does not
    // depend on it.
    const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("task-items.png")));
    }
}

}  // namespace
}  // namespace mw::gui
