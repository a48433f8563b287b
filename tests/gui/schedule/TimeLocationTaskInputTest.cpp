/*
 * Draws tasks with the mouse in the time-location view and checks what the drags create, how undo
 * and redo treat the result, and how recorded progress becomes line segments. Draw() starts the
 * insert mode, then sends a press, two moves and a release, after which the tests read the new
 * task from the project. A second fixture skips the mouse and builds TimeLocationActualTask items
 * directly from chunks.
 */
#include <optional>

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "TimeLocationTestFixture.h"
#include "date/Calendar.h"
#include "gui/document/Document.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "domain/tasks/Chunk.h"
#include "gui/schedule/TimeLocationActualTask.h"
#include "gui/schedule/TimeLocationTaskInputHandler.h"
#include "gui/schedule/TimeLocationTaskLine.h"

namespace mw::gui {
namespace {

using domain::Task;
using domain::TaskOrder;

class TimeLocationTaskInputTest : public test::TimeLocationTest {
protected:
    /// Draws with the task mode from press to release; `shift` is held at the press only.
    void Draw(const QPoint& press, const QPoint& release, bool shift)
    {
        // The insert mode is started anew for each drag, and the handler's type is checked before
        // any mouse event is sent.
        ASSERT_TRUE(m_view->InsertObject(Task::GetStaticClassId()));
        ASSERT_NE(dynamic_cast<TimeLocationTaskInputHandler*>(m_view->GetInputHandler()), nullptr);
        SceneWidget& widget = m_view->GetSceneWidget();
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        if (shift) {
            QTest::keyPress(&widget, Qt::Key_Shift);
        }
        QTest::mousePress(&widget, Qt::LeftButton, modifiers, press);
        if (shift) {
            // Shift is let go before the first move, so a drag yields a line only if the mode
            // keeps the state it saw at the press.
            QTest::keyRelease(&widget, Qt::Key_Shift);
        }
        const QPoint middle = (press + release) / 2;
        for (const QPoint& point : {middle, release}) {
            // The move events are built by hand so that they carry the left button as held, which
            // is what marks them as part of a drag.
            QMouseEvent move(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(&widget, &move);
        }
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, release);
    }

    /// The top-level tasks other than `known`.
    std::vector<Task*> NewTasks() const { return Project().rootTask()->GetTasks(); }
};

// Without Shift a drag makes a NON_LINEAR task. With Shift the direction decides: from station 100
// on day 2 to 300 on day 6 gives LOW, and from 300 on day 2 to 100 on day 6 gives HIGH.
TEST_F(TimeLocationTaskInputTest, DragsMakeTasksOfTheDrawnKindAndDirection)
{
    struct Case {
        double pressStation;
        int pressDay;
        double releaseStation;
        int releaseDay;
        bool shift;
        TaskOrder order;
    };
    const Case cases[] = {{100, 2, 300, 6, false, TaskOrder::NON_LINEAR},
                          {100, 2, 300, 6, true, TaskOrder::LOW},
                          {300, 2, 100, 6, true, TaskOrder::HIGH},
                          // Upwards: the same start and finish.
                          {300, 6, 100, 2, false, TaskOrder::NON_LINEAR}};
    ShowView();
    for (const Case& c : cases) {
        // Tasks from earlier cases stay in the project, so each case counts from where it began
        // and looks at the last task in the list.
        const std::size_t before = NewTasks().size();
        Draw(Pixel(c.pressStation, date::Date(2024, 1, c.pressDay)),
             Pixel(c.releaseStation, date::Date(2024, 1, c.releaseDay)), c.shift);
        const std::vector<Task*> tasks = NewTasks();
        ASSERT_EQ(tasks.size(), before + 1) << c.pressStation << " " << c.shift;
        const Task& task = *tasks.back();
        EXPECT_EQ(task.GetOrder(), c.order) << c.pressStation << " " << c.shift;
        // Drawn over the top-level road, the task gets a new location of its own under it.
        ASSERT_NE(task.location(), nullptr);
        EXPECT_EQ(task.location()->parent(), road);
        // A pixel is a little over an hour and two stations here.
        EXPECT_NEAR(static_cast<double>((task.startTime() - date::Date(2024, 1, 2)).GetTotalSeconds()), 0.0, 3600.0);
        EXPECT_NEAR(static_cast<double>((task.finishTime() - date::Date(2024, 1, 6)).GetTotalSeconds()), 0.0, 3600.0);
        ASSERT_TRUE(task.GetStartStation() && task.GetEndStation());
        // Start and end are in ascending order whatever the direction of the drag, so the cases
        // pressed at 300 expect 100 and 300 as well.
        EXPECT_NEAR(*task.GetStartStation(), 100.0, 2.0);
        EXPECT_NEAR(*task.GetEndStation(), 300.0, 2.0);
        EXPECT_EQ(History().GetHead().GetMessage(), "New Task");
    }
}

// Checks that a drawn task disappears on undo and returns on redo with the same dates, order and
// stations.
TEST_F(TimeLocationTaskInputTest, UndoTakesADrawnTaskAwayAndRedoBringsItBack)
{
    ShowView();
    const std::size_t before = NewTasks().size();
    Draw(Pixel(100, date::Date(2024, 1, 2)), Pixel(300, date::Date(2024, 1, 6)), true);
    ASSERT_EQ(NewTasks().size(), before + 1);
    const Task& drawn = *NewTasks().back();
    // The values are copied out before the undo, and the drawn task is not touched afterwards; the
    // redone task is fetched afresh from the project.
    const date::Date start = drawn.startTime();
    const date::Date finish = drawn.finishTime();
    const std::optional<double> low = drawn.GetStartStation();
    const std::optional<double> high = drawn.GetEndStation();
    ASSERT_TRUE(low && high);
    // The view rebuilds as it does after every change of the history.
    m_view->Refresh();
    EXPECT_NE(ItemOf(drawn), nullptr);

    Doc().Undo();
    m_view->Refresh();
    EXPECT_EQ(NewTasks().size(), before);
    EXPECT_TRUE(ItemsOf<TimeLocationTask>().empty());

    Doc().Redo();
    m_view->Refresh();
    ASSERT_EQ(NewTasks().size(), before + 1);
    const Task& again = *NewTasks().back();
    EXPECT_EQ(again.startTime(), start);
    EXPECT_EQ(again.finishTime(), finish);
    EXPECT_EQ(again.GetOrder(), TaskOrder::LOW);
    EXPECT_EQ(again.GetStartStation(), low);
    EXPECT_EQ(again.GetEndStation(), high);
    // The view draws it again as a line.
    ASSERT_NE(ItemOf(again), nullptr);
    EXPECT_FALSE(ItemOf(again)->IsRectangular());
}

// Presses on the road and releases on a second location. No task may result, and the user must get
// one message that says why.
TEST_F(TimeLocationTaskInputTest, ADragAcrossTwoLocationsMakesNothing)
{
    domain::Location* side = nullptr;
    InTransaction([&] {
        side = &domain::test::Create<domain::Location>(Project());
        side->SetName("Side");
        side->SetCenterlinePoint(0.0, 0.0, 0.0);
        side->SetCenterlinePoint(500.0, 500.0, 0.0);
    });
    ShowView();
    const std::size_t before = NewTasks().size();
    // The release point is put together from the two axes, the location axis for x and the
    // calendar axis for y, because it has to fall on Side, halfway along its 500.
    const double x = *m_view->GetLocationAxis()->GetCoordinate(*side, 250.0, false, nullptr, true);
    const QPoint release = m_view->GetSceneWidget().MapFromScene(
        QPointF(x, m_view->GetCalendarAxis()->MapToScene(date::Date(2024, 1, 6))));
    Draw(Pixel(100, date::Date(2024, 1, 2)), release, false);
    EXPECT_EQ(NewTasks().size(), before);
    QStringList messages;
    // The message box is still open when Draw() returns, so it is looked for among the top-level
    // windows. Closing it keeps it from staying on screen for the next test.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            messages << box->text();
            box->close();
        }
    }
    // Comparing the whole list also fails if a second message is shown.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Both ends must be on the same location")});
}

class TimeLocationActualTaskTest : public test::TimeLocationTest {
protected:
    // The days are days of January 2024; from and to become the chunk's first and last cell.
    static domain::Chunk MakeChunk(double from, double to, int firstDay, int lastDay)
    {
        domain::Chunk chunk;
        chunk.cellStart = from;
        chunk.cellEnd = to;
        chunk.workStart = date::Date(2024, 1, firstDay);
        chunk.workFinish = date::Date(2024, 1, lastDay);
        return chunk;
    }
};

// Two chunks that both run from 0 to 1 join into one stretch over their whole time, from day 1 to
// day 5, and the gap between day 2 and day 4 disappears. Chunks at 100 to 300 and 600 to 800
// remain two segments with their own dates.
TEST_F(TimeLocationActualTaskTest, WholeTaskActualsBecomeOneDottedStretch)
{
    Task& task = NewTask("Cut", 0, 400, 2, 10, TaskOrder::HIGH);
    ShowView();
    const auto calendar = std::make_shared<const date::Calendar>();
    struct Case {
        std::vector<domain::Chunk> chunks;
        std::vector<std::pair<date::Date, date::Date>> spans;
        double firstX;
    };
    const Case cases[] = {
        {{MakeChunk(0, 1, 1, 2), MakeChunk(0, 1, 4, 5)}, {{date::Date(2024, 1, 1), date::Date(2024, 1, 5)}}, 0.0},
        // Ordinary stations keep their chunks, each from its first station, whatever the order.
        {{MakeChunk(100, 300, 1, 2), MakeChunk(600, 800, 4, 5)},
         {{date::Date(2024, 1, 1), date::Date(2024, 1, 2)}, {date::Date(2024, 1, 4), date::Date(2024, 1, 5)}},
         0.1}};
    for (const Case& c : cases) {
        TimeLocationActualTask item(*m_view, task, c.chunks, calendar);
        const auto& segments = item.GetLine().GetSegments();
        // The number of segments is asserted first, because the loop uses the same index for both
        // lists.
        ASSERT_EQ(segments.size(), c.spans.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(segments[i].d1, c.spans[i].first);
            EXPECT_EQ(segments[i].d2, c.spans[i].second);
        }
        EXPECT_NEAR(segments.front().x1, c.firstX, 1e-9);
        // The task's order is HIGH, yet the segment still runs from its lower x to its higher one.
        EXPECT_LT(segments.front().x1, segments.front().x2);
        EXPECT_EQ(item.GetLine().GetPen().style(), Qt::DotLine);
        EXPECT_FALSE(item.GetToolTipText().isEmpty());
    }
}

}  // namespace
}  // namespace mw::gui
