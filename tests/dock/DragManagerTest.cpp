/*
 * Feeds synthetic mouse events to the drag machinery and follows it from press to drop. A left
 * press on a title bar or tab only arms the drag; enough movement then floats the frame or tab in
 * a window that grabs the mouse, so later events are sent to that window. Moving over a drop area
 * shows its overlay, and a release over an indicator docks the window there, while a release
 * elsewhere leaves it floating. A press on a window caption is different: it starts the drag at
 * once and leaves moving the window to the system. DragManager is a singleton, so its state does
 * not end with a test by itself.
 */
#include <stdexcept>

#include <QApplication>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>

#include "DockFixture.h"
#include "dock/DockManager.h"
#include "dock/DragManager.h"
#include "dock/DropIndicatorOverlay.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"
#include "dock/Splitter.h"
#include "dock/TabBar.h"
#include "dock/TitleBar.h"

namespace mw::dock::test {
namespace {

// Both dock widgets are tabs of one frame to the right of the central frame, with m_a current.
// Bar() looks the frame up on each call, so after a tear-off it returns the title bar in the
// floating window.
class DragManagerTest : public DockTest {
protected:
    void SetUp() override
    {
        MakeMainWindow();
        m_a = &MakeDockWidget(QStringLiteral("a"));
        m_b = &MakeDockWidget(QStringLiteral("b"));
        m_central->Split(*m_a, Qt::RightDockWidgetArea, nullptr);
        m_a->AddTab(*m_b);
        m_a->GetFrame()->SetCurrentDockWidget(*m_a);
        m_central->GetRoot()->setSizes({450, 450});
    }
    DragManager& Drag() { return DragManager::GetInstance(); }
    TitleBar& Bar() { return *m_a->GetFrame()->GetTitleBar(); }
    QPoint Centre(const QWidget& widget) { return widget.mapToGlobal(widget.rect().center()); }
    // The indicator's geometry is relative to the overlay, so the overlay maps it to the screen.
    // The overlay must already lie over the target frame, or the position is out of date.
    QPoint IndicatorAt(DropPosition position)
    {
        DropIndicatorOverlay& overlay = m_central->GetOverlay();
        return overlay.mapToGlobal(overlay.GetIndicator(position)->geometry().center());
    }

    DockWidget* m_a = nullptr;
    DockWidget* m_b = nullptr;
};

TEST_F(DragManagerTest, TitleBarDragStartsAtTheDragDistance)
{
    ASSERT_TRUE(Bar().isVisible());
    const int d = QApplication::startDragDistance();
    const QPoint press(20, 5);
    Frame* frame = m_a->GetFrame();
    SendMouse(Bar(), QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Drag().GetState(), DragManager::STATE_PREDRAG);
    // The distance is the sum of both axes. With a drag distance of 10 this move is 8 + 1 = 9 and
    // starts nothing, while the next one is 9 + 1 = 10 and starts the drag.
    SendMouse(Bar(), QEvent::MouseMove, press + QPoint(d - 2, 1), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Drag().GetState(), DragManager::STATE_PREDRAG);
    EXPECT_FALSE(frame->IsFloating());
    // Both values are taken before the drag starts, because afterwards the title bar is part of
    // the floating window and maps to another place.
    const QPoint pressGlobal = Bar().mapToGlobal(press);
    const QPoint offset = press;
    SendMouse(Bar(), QEvent::MouseMove, press + QPoint(d - 1, 1), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Drag().GetState(), DragManager::STATE_DRAGGING);
    ASSERT_TRUE(frame->IsFloating());
    FloatingWindow* window = frame->GetFloatingWindow();
    EXPECT_EQ(Drag().GetFloatingWindow(), window);
    // From here on the window receives the mouse events, so the test sends them there and no
    // longer to the title bar.
    EXPECT_EQ(QWidget::mouseGrabber(), window);
    // The window follows the cursor with the grab point kept.
    const QPoint to = pressGlobal + QPoint(-200, 150);
    SendMouseGlobal(*window, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->pos(), to - offset);
    SendMouseGlobal(*window, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Drag().GetState(), DragManager::STATE_NONE);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(DragManagerTest, OtherButtonsAndDoubleClicksStartNothing)
{
    SendMouse(Bar(), QEvent::MouseButtonPress, QPoint(20, 5), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(Drag().GetState(), DragManager::STATE_NONE);
    SendMouse(Bar(), QEvent::MouseButtonPress, QPoint(20, 5), Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_EQ(Drag().GetState(), DragManager::STATE_NONE);
    SendMouse(Bar(), QEvent::MouseButtonDblClick, QPoint(20, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Drag().GetState(), DragManager::STATE_NONE);
    // Neither the other buttons nor the double click armed a drag, so even a long move with the
    // left button held has no effect.
    SendMouse(Bar(), QEvent::MouseMove, QPoint(120, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(m_a->IsFloating());
}

TEST_F(DragManagerTest, SecondPressAndLeavingTheApplicationCancel)
{
    SendMouse(Bar(), QEvent::MouseButtonPress, QPoint(20, 5), Qt::LeftButton, Qt::LeftButton);
    SendMouse(Bar(), QEvent::MouseMove, QPoint(120, 60), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(Drag().GetState(), DragManager::STATE_DRAGGING);
    auto* window = static_cast<FloatingWindow*>(Drag().GetFloatingWindow());
    const QPoint over = Centre(*m_central);
    SendMouseGlobal(*window, QEvent::MouseMove, over, Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(Drag().GetDropArea(), m_central);
    EXPECT_TRUE(m_central->GetOverlay().isVisible());
    // A second press during a drag ends it without a drop: the grab is released and the overlay
    // hidden, although the cursor is over a drop area.
    SendMouseGlobal(*window, QEvent::MouseButtonPress, over, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Drag().GetState(), DragManager::STATE_NONE);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_FALSE(m_central->GetOverlay().isVisible());
    // The release after it drops nothing.
    SendMouseGlobal(*window, QEvent::MouseButtonRelease, over, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(m_a->IsFloating());

    // The frame is alone in its window, so dragging its title bar again moves that same window,
    // and the pointer from the first drag stays valid.
    Frame* frame = m_a->GetFrame();
    SendMouse(*frame->GetTitleBar(), QEvent::MouseButtonPress, QPoint(20, 5), Qt::LeftButton, Qt::LeftButton);
    SendMouse(*frame->GetTitleBar(), QEvent::MouseMove, QPoint(120, 60), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(Drag().GetState(), DragManager::STATE_DRAGGING);
    SendMouseGlobal(*window, QEvent::MouseMove, over, Qt::NoButton, Qt::LeftButton);
    // The handler is called directly, which spares the test from really taking the focus away from
    // the application.
    Drag().OnApplicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(Drag().GetState(), DragManager::STATE_NONE);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_FALSE(m_central->GetOverlay().isVisible());
}

TEST_F(DragManagerTest, TabTearsOffOutsideTheTabBarsBand)
{
    TabBar& tabs = m_a->GetFrame()->GetTabWidget().GetTabBar();
    ASSERT_TRUE(tabs.isVisible());
    const int d = QApplication::startDragDistance();
    const QRect tab = tabs.tabRect(0);
    const QPoint press = tab.center();
    SendMouse(tabs, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // Along the bar and just inside the band above it: only the tab bar's own handling.
    SendMouse(tabs, QEvent::MouseMove, QPoint(tabs.tabRect(1).center().x(), -d), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Drag().GetState(), DragManager::STATE_PREDRAG);
    EXPECT_EQ(m_a->GetFrame(), m_b->GetFrame());
    // The offset is measured from the tab that is under the press point now, since the move along
    // the bar may have reordered the tabs.
    const QPoint offset = press - tabs.tabRect(tabs.tabAt(press)).topLeft();
    const QPoint out(press.x(), -d - 1);
    SendMouse(tabs, QEvent::MouseMove, out, Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(Drag().GetState(), DragManager::STATE_DRAGGING);
    // Only the pressed tab leaves; the other one keeps the docked frame.
    EXPECT_NE(m_a->GetFrame(), m_b->GetFrame());
    EXPECT_TRUE(m_a->IsFloating());
    EXPECT_TRUE(m_b->IsDocked());
    auto* window = static_cast<FloatingWindow*>(Drag().GetFloatingWindow());
    ASSERT_NE(window, nullptr);
    const QPoint to = tabs.mapToGlobal(out) + QPoint(-50, -80);
    SendMouseGlobal(*window, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->pos(), to - offset);
}

TEST_F(DragManagerTest, ReleaseOverNoDropAreaLeavesTheWindowThere)
{
    SendMouse(Bar(), QEvent::MouseButtonPress, QPoint(20, 5), Qt::LeftButton, Qt::LeftButton);
    SendMouse(Bar(), QEvent::MouseMove, QPoint(120, 60), Qt::NoButton, Qt::LeftButton);
    auto* window = static_cast<FloatingWindow*>(Drag().GetFloatingWindow());
    ASSERT_NE(window, nullptr);
    // A point 200 pixels beyond the bottom right corner of the main window is over no drop area,
    // so the release has nothing to dock into.
    const QPoint outside = m_mainWindow->frameGeometry().bottomRight() + QPoint(200, 200);
    SendMouseGlobal(*window, QEvent::MouseMove, outside, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Drag().GetDropArea(), nullptr);
    const QPoint where = window->pos();
    SendMouseGlobal(*window, QEvent::MouseButtonRelease, outside, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(m_a->IsFloating());
    EXPECT_EQ(window->pos(), where);
}

TEST_F(DragManagerTest, CaptionPressCountsOnlyOnAFloatingWindow)
{
    // The second argument marks a press on a window caption. It counts only together with a
    // floating window: a title bar with true and a window with false are both ignored.
    EXPECT_FALSE(Drag().OnMousePress(Bar(), true, Centre(Bar())));
    EXPECT_EQ(Drag().GetState(), DragManager::STATE_NONE);
    FloatingWindow* window = m_b->Detach();
    const QPoint where = window->pos();
    EXPECT_FALSE(Drag().OnMousePress(*window, false, Centre(*window)));
    EXPECT_EQ(Drag().GetState(), DragManager::STATE_NONE);
    // A caption press skips the predrag state. It returns false although the drag has begun, so
    // the press still reaches the system, which moves the window; hence there is no mouse grab
    // either.
    EXPECT_FALSE(Drag().OnMousePress(*window, true, Centre(*window)));
    EXPECT_EQ(Drag().GetState(), DragManager::STATE_DRAGGING);
    EXPECT_EQ(Drag().GetFloatingWindow(), window);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // The system moves the window; the drag manager only follows.
    EXPECT_TRUE(Drag().OnMouseMove(*window, Centre(*m_central)));
    EXPECT_EQ(window->pos(), where);
    EXPECT_EQ(Drag().GetDropArea(), m_central);
    // Move events stand in for mouse moves during a caption drag.
    window->move(where + QPoint(5, 5));
    EXPECT_EQ(Drag().GetState(), DragManager::STATE_DRAGGING);
    // No release follows in this test, so the state of the singleton is put back by hand.
    Drag().SetState(DragManager::STATE_NONE);
}

/// Drops a floating window holding dock widget "x" by its caption at one indicator.
class DropPositionTest : public DragManagerTest, public ::testing::WithParamInterface<DropPosition> {
protected:
    void TearDown() override { DragManagerTest::TearDown(); }
};

TEST_P(DropPositionTest, DropsAtTheIndicator)
{
    const DropPosition position = GetParam();
    DockWidget& x = MakeDockWidget(QStringLiteral("x"));
    x.show();
    FloatingWindow* window = x.GetFrame()->GetFloatingWindow();
    window->setGeometry(700, 500, 200, 150);
    window->show();
    Frame* target = m_a->GetFrame();
    // The root is remembered before the drop because a drop at the top or bottom of the area puts
    // another splitter in its place.
    Splitter* root = m_central->GetRoot();
    ASSERT_FALSE(Drag().OnMousePress(*window, true, Centre(*window)));
    // The cursor goes over the target frame first, which brings up the overlay and places the
    // indicators. Only then does IndicatorAt() give a usable point.
    ASSERT_TRUE(Drag().OnMouseMove(*window, Centre(*target)));
    ASSERT_EQ(Drag().GetDropArea(), m_central);
    ASSERT_TRUE(Drag().OnMouseMove(*window, IndicatorAt(position)));
    ASSERT_EQ(m_central->GetOverlay().GetDropPosition(), position);
    ASSERT_TRUE(Drag().OnMouseRelease());
    FlushDeferredDeletes();
    ASSERT_TRUE(x.IsDocked());
    Frame* dropped = x.GetFrame();
    auto* parent = qobject_cast<QSplitter*>(dropped->parentWidget());
    switch (position) {
    // The root is already horizontal, so a frame dropped at the left or right edge of the area
    // becomes its first or last child.
    case DROP_AREA_LEFT:
        EXPECT_EQ(m_central->GetRoot(), root);
        EXPECT_EQ(root->indexOf(dropped), 0);
        break;
    case DROP_AREA_RIGHT:
        EXPECT_EQ(root->indexOf(dropped), root->count() - 1);
        break;
    // These sides need a vertical root. The old horizontal root becomes a child of a new one, with
    // the dropped frame at index 0 for the top and 1 for the bottom.
    case DROP_AREA_TOP:
    case DROP_AREA_BOTTOM:
        EXPECT_EQ(m_central->GetRoot()->orientation(), Qt::Vertical);
        EXPECT_EQ(m_central->GetRoot()->indexOf(dropped), position == DROP_AREA_TOP ? 0 : 1);
        EXPECT_EQ(m_central->GetRoot()->indexOf(root), position == DROP_AREA_TOP ? 1 : 0);
        break;
    // The target's own splitter has the right orientation, so the frame is inserted directly
    // before or after the target.
    case DROP_FRAME_LEFT:
    case DROP_FRAME_RIGHT:
        ASSERT_EQ(parent, root);
        EXPECT_EQ(parent->indexOf(dropped) - parent->indexOf(target), position == DROP_FRAME_LEFT ? -1 : 1);
        break;
    // The target is in a horizontal splitter, so a vertical one is nested in its slot and holds
    // the target and the dropped frame.
    case DROP_FRAME_TOP:
    case DROP_FRAME_BOTTOM:
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->orientation(), Qt::Vertical);
        EXPECT_EQ(parent->indexOf(dropped) - parent->indexOf(target), position == DROP_FRAME_TOP ? -1 : 1);
        break;
    // The remaining position is the tab one: the dock widget joins "a" and "b" as the third tab
    // and becomes current, and its old frame is not kept.
    default:
        EXPECT_EQ(dropped, target);
        EXPECT_EQ(target->GetCurrentDockWidget(), &x);
        EXPECT_EQ(target->GetDockWidgetCount(), 3);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(AllPositions, DropPositionTest,
                         ::testing::Values(DROP_AREA_LEFT, DROP_AREA_RIGHT, DROP_AREA_TOP, DROP_AREA_BOTTOM,
                                           DROP_FRAME_LEFT, DROP_FRAME_RIGHT, DROP_FRAME_TOP, DROP_FRAME_BOTTOM,
                                           DROP_FRAME_TAB));

TEST_F(DragManagerTest, TabDropKeepsTheSourcesCurrentDockWidget)
{
    DockWidget& x = MakeDockWidget(QStringLiteral("x"));
    DockWidget& y = MakeDockWidget(QStringLiteral("y"));
    x.show();
    FloatingWindow* window = x.GetFrame()->GetFloatingWindow();
    x.AddTab(y);
    // "x" is made current on purpose, so that the current dock widget differs from "y", the last
    // one appended to the target. The drop must carry this choice over.
    x.GetFrame()->SetCurrentDockWidget(x);
    Frame* target = m_a->GetFrame();
    Drag().OnMousePress(*window, true, Centre(*window));
    Drag().OnMouseMove(*window, Centre(*target));
    Drag().OnMouseMove(*window, IndicatorAt(DROP_FRAME_TAB));
    Drag().OnMouseRelease();
    FlushDeferredDeletes();
    ASSERT_EQ(target->GetDockWidgetCount(), 4);
    // The target already holds two tabs, so the moved ones follow at 2 and 3 in their old order.
    EXPECT_EQ(target->GetDockWidget(2), &x);
    EXPECT_EQ(target->GetDockWidget(3), &y);
    EXPECT_EQ(target->GetCurrentDockWidget(), &x);
}

TEST_F(DragManagerTest, TitleBarOfAFrameInAWindowOfSeveralMovesTheWholeWindow)
{
    DockWidget& x = MakeDockWidget(QStringLiteral("x"));
    DockWidget& y = MakeDockWidget(QStringLiteral("y"));
    x.show();
    FloatingWindow* window = x.GetFrame()->GetFloatingWindow();
    // The second frame is what matters here: a title bar in a window of several frames drags the
    // whole window and does not tear its own frame out.
    window->Split(y, Qt::RightDockWidgetArea, nullptr);
    TitleBar* bar = x.GetFrame()->GetTitleBar();
    ASSERT_TRUE(bar->isVisible());
    SendMouse(*bar, QEvent::MouseButtonPress, QPoint(10, 5), Qt::LeftButton, Qt::LeftButton);
    SendMouse(*bar, QEvent::MouseMove, QPoint(80, 40), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Drag().GetFloatingWindow(), window);
    EXPECT_EQ(y.GetFrame()->GetFloatingWindow(), window);
    // The release ends the drag, so neither the state nor the mouse grab is left over.
    SendMouseGlobal(*window, QEvent::MouseButtonRelease, QCursor::pos(), Qt::LeftButton, Qt::NoButton);
}

}  // namespace
}  // namespace mw::dock::test
