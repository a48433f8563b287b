/*
 * Drives the zoom and pan handlers of a graphical view, and the base handler, with synthetic mouse
 * events. The fixture gives the scene a visible rectangle of 100 by 100, so that a zoom factor can
 * be read off as a width. The mouse tests set a mode first, which decides the handler that gets
 * the events, and then compare the view rectangle, the cursor or the rubber band. The last test
 * makes a handler directly and watches the action tied to it.
 */
#include <memory>

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestGraphicalView.h"
#include "gui/graphics/BasicInputHandlers.h"
#include "gui/services/ActionManager.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui {
namespace {

using test::TestAxis;
using test::TestGraphicalView;

// Delivers the move synchronously, with `buttons` reported as held, so the effect can be checked
// on the next line.
void Move(QWidget& widget, const QPoint& pos, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

class InputHandlerTest : public test::GuiTest {
protected:
    InputHandlerTest()
    {
        m_view.resize(400, 400);
        m_view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.Refresh();
        // Far larger than the view rect, which leaves room to pan and to zoom out without meeting
        // the limit.
        Scene().SetMaximumRect(QRectF(-1000.0, -1000.0, 2000.0, 2000.0));
        Scene().SetViewRect(QRectF(0.0, 0.0, 100.0, 100.0));
    }

    SceneWidget& Scene() { return m_view.GetSceneWidget(); }
    QPoint Pixel(double x, double y) { return Scene().MapFromScene(QPointF(x, y)); }
    QPointF ScenePoint(const QPoint& pixel) { return Scene().MapToScene(pixel); }

    TestGraphicalView m_view{1};
};

TEST_F(InputHandlerTest, ZoomClickDragAndRightClick)
{
    m_view.SetMode(GraphicalView::InputMode::Zoom);
    // A click zooms in by 1.3 about the clicked point, which stays where it was.
    const QPoint click = Pixel(30.0, 40.0);
    // Mapped back from the whole pixel instead of taken as (30, 40), so that rounding in Pixel()
    // does not count against the tolerance of 1e-9.
    const QPointF anchor = ScenePoint(click);
    QTest::mouseClick(&Scene(), Qt::LeftButton, Qt::NoModifier, click);
    EXPECT_NEAR(Scene().GetViewRect().width(), 100.0 / 1.3, 1e-9);
    EXPECT_NEAR(ScenePoint(click).x(), anchor.x(), 1e-9);
    // A right click is the inverse step: 100 / 1.3 is about 76.9, and times 1.3 it is 100 again.
    QTest::mouseClick(&Scene(), Qt::RightButton, Qt::NoModifier, click);
    EXPECT_NEAR(Scene().GetViewRect().width(), 100.0, 1e-9);

    // A drag zooms to the dragged rect; the band goes on release.
    const QPoint from = Pixel(10.0, 10.0);
    const QPoint to = Pixel(50.0, 30.0);
    // Worked out before the release, which changes the mapping. The rect is about 40 by 20 in a
    // view of 100 by 100, so the two axes have to be scaled by different factors.
    const QRectF expected(ScenePoint(from), ScenePoint(to));
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, from);
    Move(Scene(), to, Qt::LeftButton);
    // The cast to a reference throws if the mode has installed another kind of handler.
    auto& handler = dynamic_cast<ZoomInputHandler&>(*m_view.GetInputHandler());
    EXPECT_TRUE(handler.HasRubberBand());
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_FALSE(handler.HasRubberBand());
    EXPECT_NEAR(Scene().GetViewRect().left(), expected.left(), 1e-9);
    EXPECT_NEAR(Scene().GetViewRect().width(), expected.width(), 1e-9);
    EXPECT_NEAR(Scene().GetViewRect().height(), expected.height(), 1e-9);
    EXPECT_EQ(m_view.GetMode(), GraphicalView::InputMode::Zoom);
}

TEST_F(InputHandlerTest, ZoomDragAlongALineChangesNothing)
{
    m_view.SetMode(GraphicalView::InputMode::Zoom);
    const QRectF before = Scene().GetViewRect();
    const QPoint from = Pixel(10.0, 10.0);
    // Both ends share one y, so the dragged rect has no height and there is no finite vertical
    // scale that would fit it to the view.
    const QPoint to = Pixel(60.0, 10.0);
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, from);
    Move(Scene(), to, Qt::LeftButton);
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(Scene().GetViewRect(), before);
}

TEST_F(InputHandlerTest, PanKeepsTheGrabbedPointUnderThePointer)
{
    m_view.SetMode(GraphicalView::InputMode::Pan);
    auto& handler = dynamic_cast<PanInputHandler&>(*m_view.GetInputHandler());
    EXPECT_EQ(Scene().cursor().shape(), Qt::OpenHandCursor);
    const QPoint from = Pixel(50.0, 50.0);
    const QPointF grabbed = ScenePoint(from);
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_TRUE(handler.IsDragging());
    EXPECT_EQ(Scene().cursor().shape(), Qt::ClosedHandCursor);
    // The steps are offsets from the press point, not from each other, and the grabbed scene point
    // has to be under the pointer after each one.
    for (const QPoint& step : {QPoint(20, 0), QPoint(35, -12), QPoint(60, 30)}) {
        Move(Scene(), from + step, Qt::LeftButton);
        EXPECT_NEAR(ScenePoint(from + step).x(), grabbed.x(), 1e-9);
        EXPECT_NEAR(ScenePoint(from + step).y(), grabbed.y(), 1e-9);
    }
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, from + QPoint(60, 30));
    EXPECT_FALSE(handler.IsDragging());
    EXPECT_EQ(Scene().cursor().shape(), Qt::OpenHandCursor);
    // Moves without a drag do nothing.
    const QRectF view = Scene().GetViewRect();
    // This goes back to the press point, so a drag state left over from before would shift the
    // view.
    Move(Scene(), from, Qt::NoButton);
    EXPECT_EQ(Scene().GetViewRect(), view);
}

TEST_F(InputHandlerTest, ZoomUnderAHeldRubberBandMovesTheBandWithThePointer)
{
    m_view.SetMode(GraphicalView::InputMode::Zoom);
    const QPoint from = Pixel(10.0, 10.0);
    // Places the real cursor, which the check below reads through QCursor::pos(); the synthetic
    // press carries a position of its own.
    QCursor::setPos(Scene().mapToGlobal(Pixel(40.0, 40.0)));
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, from);
    // `value(0)` gives null on an empty list and the cast passes null on, so a missing band fails
    // the assertion instead of crashing.
    auto* band = dynamic_cast<QGraphicsRectItem*>(m_view.GetScene().items().value(0));
    ASSERT_NE(band, nullptr);
    // The view moves beneath the pointer: the band's far corner follows the pointer's new
    // scene point at once.
    Scene().Pan(QPointF(5.0, 0.0));
    const QPointF pointer = ScenePoint(Scene().mapFromGlobal(QCursor::pos()));
    EXPECT_NEAR(band->rect().right(), pointer.x(), 1e-9);
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, from);
}

TEST_F(InputHandlerTest, AnInsertModeKeepsItsActionCheckedWhileItLasts)
{
    QAction action(QStringLiteral("Insert line"));
    ActionManager::GetInstance()->Register(QStringLiteral("TestInsertLine"), &action, QStringLiteral("Global"));
    {
        // The handler gets the action by its registered name, so Register comes first. The end of
        // the scope destroys the handler, which must undo both states; a plain QAction starts out
        // not checkable.
        InputHandler handler(m_view, QStringLiteral("TestInsertLine"));
        EXPECT_TRUE(action.isCheckable());
        EXPECT_TRUE(action.isChecked());
    }
    EXPECT_FALSE(action.isChecked());
    EXPECT_FALSE(action.isCheckable());
}

}  // namespace
}  // namespace mw::gui
