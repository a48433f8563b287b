/*
 * Moves dock widgets between floating, docked, pinned and closed, and checks where each of them
 * comes back. A dock widget remembers the name of the docked frame it left, and a docked frame
 * that becomes empty leaves a placeholder of that name in its splitter slot; together they let a
 * later show() or Dock() restore the place. Most tests call MakeMainWindow() first, and the ones
 * that do not show what happens without a central area. Emptied frames and windows are deleted
 * later, so FlushDeferredDeletes() comes before checks that they are gone.
 */
#include <stdexcept>

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QStyle>

#include "DockFixture.h"
#include "dock/DockManager.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"
#include "dock/Placeholder.h"
#include "dock/Splitter.h"
#include "dock/ToolBar.h"

namespace mw::dock::test {
namespace {

using DockWidgetTest = DockTest;

TEST_F(DockWidgetTest, ShownBeforeAnyPlacementOpensFloatingAndCentred)
{
    DockWidget& pane = MakeDockWidget(QStringLiteral("pane"));
    EXPECT_TRUE(pane.IsClosed());
    QSize hint;
    {
        // A throwaway frame supplies the size hint that a new frame will have. It lives only in
        // this block, so it is gone before show() makes the real one.
        Frame probe(QStringLiteral("probe"), false, nullptr);
        hint = probe.sizeHint();
    }
    pane.show();
    ASSERT_TRUE(pane.IsFloating());
    FloatingWindow* window = pane.GetFrame()->GetFloatingWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The new frame's size hint, centred; the window then grows to its minimum size.
    EXPECT_EQ(window->geometry().topLeft(),
              QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, hint, available).topLeft());
    EXPECT_TRUE(pane.GetToggleAction()->isChecked());
}

TEST_F(DockWidgetTest, FloatOpensOverTheFrameItLeft)
{
    MakeMainWindow();
    DockWidget& pane = MakeDockWidget(QStringLiteral("pane"));
    m_central->Split(pane, Qt::RightDockWidgetArea, nullptr);
    Frame* old = pane.GetFrame();
    // The rectangle is taken in global coordinates before Float(), since the old frame is emptied
    // by it. The new window must cover exactly this area.
    const QRect where(old->mapToGlobal(QPoint(0, 0)), old->size());
    pane.Float();
    ASSERT_TRUE(pane.IsFloating());
    EXPECT_EQ(pane.GetFrame()->GetFloatingWindow()->geometry(), where);
    // The emptied docked frame left its slot to a placeholder.
    FlushDeferredDeletes();
    EXPECT_NE(DockManager::GetInstance().FindPlaceholder(pane.GetDockedPosition().frameName), nullptr);
}

TEST_F(DockWidgetTest, ClosedFloatingDockWidgetReopensAtItsGeometry)
{
    DockWidget& pane = MakeDockWidget(QStringLiteral("pane"));
    pane.show();
    FloatingWindow* window = pane.GetFrame()->GetFloatingWindow();
    window->setGeometry(120, 130, 300, 200);
    // The QPointer becomes null when the window is destroyed, which proves that closing its last
    // dock widget deletes the window instead of hiding it.
    QPointer<FloatingWindow> guard = window;
    EXPECT_TRUE(pane.close());
    FlushDeferredDeletes();
    EXPECT_TRUE(pane.IsClosed());
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(pane.GetToggleAction()->isChecked());
    // Triggering the unchecked toggle action shows the dock widget again. The geometry must come
    // from the dock widget's own memory, because the old window no longer exists.
    pane.GetToggleAction()->trigger();
    ASSERT_TRUE(pane.IsFloating());
    EXPECT_EQ(pane.GetFrame()->GetFloatingWindow()->geometry(), QRect(120, 130, 300, 200));
}

TEST_F(DockWidgetTest, ClosedLastTabComesBackIntoItsSlotAtItsIndex)
{
    MakeMainWindow();
    DockWidget& a = MakeDockWidget(QStringLiteral("a"));
    DockWidget& b = MakeDockWidget(QStringLiteral("b"));
    m_central->Split(a, Qt::RightDockWidgetArea, nullptr);
    // With "c" at index 2, the slot of "a" at index 1 is not the last one. A frame that was merely
    // appended on return would therefore be noticed.
    m_central->Split(MakeDockWidget(QStringLiteral("c")), Qt::RightDockWidgetArea, nullptr);
    a.AddTab(b);
    const QString frameName = a.GetFrame()->objectName();
    Splitter* root = m_central->GetRoot();
    ASSERT_EQ(root->indexOf(a.GetFrame()), 1);
    // The frame survives the first close because "a" is still in it; only the second close empties
    // it and brings in the placeholder.
    b.close();
    a.close();
    FlushDeferredDeletes();
    EXPECT_EQ(DockManager::GetInstance().FindFrame(frameName), nullptr);
    Placeholder* placeholder = DockManager::GetInstance().FindPlaceholder(frameName);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(root->indexOf(placeholder), 1);

    // "b" was the second tab but returns first, so it recreates the frame alone at index 0. When
    // "a" follows, it is inserted before "b" at its remembered index 0 instead of being appended.
    b.show();
    ASSERT_TRUE(b.IsDocked());
    EXPECT_EQ(b.GetFrame()->objectName(), frameName);
    EXPECT_EQ(root->indexOf(b.GetFrame()), 1);
    EXPECT_EQ(DockManager::GetInstance().FindPlaceholder(frameName), nullptr);
    a.show();
    EXPECT_EQ(a.GetFrame(), b.GetFrame());
    EXPECT_EQ(a.GetFrame()->IndexOf(a), 0);
    EXPECT_EQ(a.GetFrame()->IndexOf(b), 1);
}

// The dock widget has only ever floated, so it has no docked frame name to look up and falls back
// to the central frame.
TEST_F(DockWidgetTest, DockWithoutAPlaceGoesToTheCentralFrame)
{
    MakeMainWindow();
    DockWidget& pane = MakeDockWidget(QStringLiteral("pane"));
    pane.show();
    ASSERT_TRUE(pane.IsFloating());
    pane.Dock();
    FlushDeferredDeletes();
    EXPECT_TRUE(pane.IsDocked());
    EXPECT_EQ(pane.GetFrame(), m_central->GetCentralFrame());
}

// Without a central area there is no fallback either, and Dock() throws. The message is the text
// of the failed condition, here the literal "false".
TEST_F(DockWidgetTest, DockWithoutCentralAreaFails)
{
    DockWidget& pane = MakeDockWidget(QStringLiteral("pane"));
    pane.show();
    try {
        pane.Dock();
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "false");
    }
}

TEST_F(DockWidgetTest, PinAndUnpinReturnToTheDockedPlace)
{
    MakeMainWindow();
    DockWidget& pane = MakeDockWidget(QStringLiteral("pane"));
    m_central->Split(pane, Qt::LeftDockWidgetArea, nullptr);
    const QString frameName = pane.GetFrame()->objectName();
    // It is docked on the left but pinned on the right: the side of the tool bar does not alter
    // the remembered docked place, and Dock() below returns it to index 0.
    pane.Pin(Qt::RightDockWidgetArea);
    FlushDeferredDeletes();
    ASSERT_TRUE(pane.IsPinned());
    ToolBar* bar = m_central->GetToolBar(Qt::RightDockWidgetArea);
    EXPECT_TRUE(bar->Contains(pane.GetFrame()));
    // isHidden() tells whether the bar itself was hidden, whatever the state of its parents. The
    // bar shows while it holds a button and hides again when the last one goes.
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FALSE(pane.GetFrame()->isVisible());
    EXPECT_NE(DockManager::GetInstance().FindPlaceholder(frameName), nullptr);

    pane.Dock();
    FlushDeferredDeletes();
    EXPECT_TRUE(pane.IsDocked());
    EXPECT_EQ(m_central->GetRoot()->indexOf(pane.GetFrame()), 0);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(DockManager::GetInstance().FindPlaceholder(frameName), nullptr);
}

TEST_F(DockWidgetTest, ClosingAPinnedDockWidgetRemovesItsButtonAndShowDocksIt)
{
    MakeMainWindow();
    DockWidget& pane = MakeDockWidget(QStringLiteral("pane"));
    m_central->Split(pane, Qt::BottomDockWidgetArea, nullptr);
    pane.Pin(Qt::BottomDockWidgetArea);
    ToolBar* bar = m_central->GetToolBar(Qt::BottomDockWidgetArea);
    ASSERT_EQ(bar->actions().size(), 1);
    pane.close();
    FlushDeferredDeletes();
    EXPECT_TRUE(pane.IsClosed());
    EXPECT_TRUE(bar->actions().isEmpty());
    EXPECT_TRUE(bar->isHidden());
    // Closing forgets the pinned state, so show() goes back to the docked place and not to the
    // tool bar.
    pane.show();
    EXPECT_TRUE(pane.IsDocked());
}

TEST_F(DockWidgetTest, PinNeedsADockedDockWidget)
{
    MakeMainWindow();
    DockWidget& pane = MakeDockWidget(QStringLiteral("pane"));
    // show() makes it float, and Pin() accepts only a docked dock widget; the exception carries
    // the text of that condition.
    pane.show();
    try {
        pane.Pin(Qt::LeftDockWidgetArea);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "IsDocked()");
    }
}

TEST_F(DockWidgetTest, PinWithoutCentralAreaChangesNothing)
{
    auto& area = Own(new FloatingWindow());
    DockWidget& pane = MakeDockWidget(QStringLiteral("pane"));
    // A frame in a drop area that is no floating window is docked there.
    auto& holder = Own(new QWidget());
    auto* inner = new CentralDropArea(&holder);
    Q_UNUSED(area);
    inner->Split(pane, Qt::LeftDockWidgetArea, nullptr);
    ASSERT_TRUE(pane.IsDocked());
    // Deleting the area does not delete the dock widget, which ends up closed. Unpin() on a closed
    // dock widget then leaves it closed.
    delete inner;
    FlushDeferredDeletes();
    EXPECT_TRUE(pane.IsClosed());
    pane.Unpin();
    EXPECT_TRUE(pane.IsClosed());
}

TEST_F(DockWidgetTest, RefusedCloseLeavesEverythingAndForceCloseOverrides)
{
    MakeMainWindow();
    DockWidget& pane = MakeDockWidget(QStringLiteral("pane"));
    m_central->Split(pane, Qt::LeftDockWidgetArea, nullptr);
    Frame* frame = pane.GetFrame();
    GetContent(pane).refuseClose = true;
    EXPECT_FALSE(pane.close());
    EXPECT_EQ(pane.GetFrame(), frame);
    EXPECT_TRUE(pane.GetToggleAction()->isChecked());
    // A refused close records no docked position, since the dock widget never left its frame.
    EXPECT_TRUE(pane.GetDockedPosition().frameName.isEmpty());
    // The action is checked, so triggering it asks for another close, which the content refuses as
    // well.
    pane.GetToggleAction()->trigger();
    EXPECT_EQ(pane.GetFrame(), frame);

    pane.ForceClose();
    EXPECT_TRUE(pane.IsClosed());
    // The content was asked by close(), by the toggle action and by ForceClose(), which makes
    // three. ForceClose() still asks but ignores the refusal.
    EXPECT_EQ(GetContent(pane).closeRequests, 3);
    // The frame can still be read here because its deletion is deferred; a FlushDeferredDeletes()
    // before this line would leave the pointer dangling.
    EXPECT_EQ(pane.GetDockedPosition().frameName, frame->objectName());
    // On a closed dock widget it asks nobody.
    pane.ForceClose();
    EXPECT_EQ(GetContent(pane).closeRequests, 3);
}

TEST_F(DockWidgetTest, TitleAndIconFollowTheContent)
{
    DockWidget& pane = MakeDockWidget(QStringLiteral("pane"));
    QWidget* content = pane.GetWidget();
    content->setWindowTitle(QStringLiteral("Tasks"));
    EXPECT_EQ(pane.windowTitle(), QStringLiteral("Tasks"));
    EXPECT_EQ(pane.GetToggleAction()->text(), QStringLiteral("Tasks"));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    content->setWindowIcon(QIcon(pixmap));
    EXPECT_FALSE(pane.windowIcon().isNull());
    EXPECT_FALSE(pane.GetToggleAction()->icon().isNull());

    // Setting the widget that is already the content must keep it in place.
    pane.SetWidget(content);
    EXPECT_EQ(pane.GetWidget(), content);
    // Content that is deleted from outside is noticed: the pointer, title and icon are all
    // cleared.
    delete content;
    EXPECT_EQ(pane.GetWidget(), nullptr);
    EXPECT_TRUE(pane.windowTitle().isEmpty());
    EXPECT_TRUE(pane.windowIcon().isNull());

    auto* other = new QLabel(QStringLiteral("other"));
    other->setWindowTitle(QStringLiteral("Other"));
    // The title was set before SetWidget(), so it must be read at that moment and not only on
    // later changes.
    pane.SetWidget(other);
    EXPECT_EQ(pane.windowTitle(), QStringLiteral("Other"));
    EXPECT_EQ(pane.focusProxy(), other);
    pane.SetWidget(nullptr);
    EXPECT_TRUE(pane.windowTitle().isEmpty());
    // The old content stays a child but no longer speaks for the dock widget.
    other->setWindowTitle(QStringLiteral("Again"));
    EXPECT_TRUE(pane.windowTitle().isEmpty());
    EXPECT_EQ(other->parentWidget(), &pane);
}

TEST_F(DockWidgetTest, DetachTearsOneDockWidgetOutAtItsFramesPlace)
{
    MakeMainWindow();
    DockWidget& a = MakeDockWidget(QStringLiteral("a"));
    DockWidget& b = MakeDockWidget(QStringLiteral("b"));
    m_central->Split(a, Qt::LeftDockWidgetArea, nullptr);
    a.AddTab(b);
    Frame* old = a.GetFrame();
    const QPoint origin = old->mapToGlobal(QPoint(0, 0));
    // Only "b" moves to the new window. "a" stays in the old frame, which is not emptied and so
    // keeps its slot.
    FloatingWindow* window = b.Detach();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(b.IsFloating());
    EXPECT_EQ(window->geometry().topLeft(), origin);
    EXPECT_EQ(a.GetFrame(), old);
    EXPECT_EQ(old->GetDockWidgetCount(), 1);
}

TEST_F(DockWidgetTest, DockAtSplitsBesideTheOther)
{
    MakeMainWindow();
    DockWidget& a = MakeDockWidget(QStringLiteral("a"));
    DockWidget& b = MakeDockWidget(QStringLiteral("b"));
    m_central->Split(a, Qt::RightDockWidgetArea, nullptr);
    a.DockAt(b, Qt::BottomDockWidgetArea, a.GetFrame());
    ASSERT_TRUE(b.IsDocked());
    // The bottom side needs a vertical splitter but the root is horizontal, so a new column takes
    // the slot of the frame, with "a" at index 0 and "b" at 1.
    auto* column = qobject_cast<QSplitter*>(b.GetFrame()->parentWidget());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->orientation(), Qt::Vertical);
    EXPECT_EQ(column->indexOf(b.GetFrame()), 1);
    // Not docked anywhere: nothing happens.
    DockWidget& loose = MakeDockWidget(QStringLiteral("loose"));
    DockWidget& other = MakeDockWidget(QStringLiteral("other"));
    loose.DockAt(other, Qt::LeftDockWidgetArea, nullptr);
    EXPECT_TRUE(other.IsClosed());
    delete loose.GetFrame();
}

}  // namespace
}  // namespace mw::dock::test
