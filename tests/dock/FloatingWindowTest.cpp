/*
 * Tests the life of a floating window: its caption, how it closes, how its content moves into the
 * main window, how it is restored from XML, and how the shared WindowStack picks the window below
 * a dragged one. Several tests get their window by showing a dock widget and asking its frame for
 * it. The test does not own such a window, so a QPointer tells whether it is gone, checked after
 * FlushDeferredDeletes because windows are deleted from the event loop.
 */
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "DockFixture.h"
#include "dock/DockManager.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"
#include "dock/Splitter.h"
#include "dock/TitleBar.h"
#include "dock/WindowStack.h"

#include <QXmlStreamReader>

namespace mw::dock::test {
namespace {

using FloatingWindowTest = DockTest;

// With one frame the window takes over its title and icon, and the title keeps following changes
// made to the content widget. With two frames both are empty, until the second frame is gone
// again.
TEST_F(FloatingWindowTest, CaptionFollowsItsSingleFrame)
{
    DockWidget& a = MakeDockWidget(QStringLiteral("a"));
    a.show();
    FloatingWindow* window = a.GetFrame()->GetFloatingWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("a"));
    a.GetWidget()->setWindowTitle(QStringLiteral("Renamed"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Renamed"));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::green);
    a.GetWidget()->setWindowIcon(QIcon(pixmap));
    EXPECT_FALSE(window->windowIcon().isNull());

    DockWidget& b = MakeDockWidget(QStringLiteral("b"));
    window->Split(b, Qt::RightDockWidgetArea, nullptr);
    EXPECT_TRUE(window->windowTitle().isEmpty());
    EXPECT_TRUE(window->windowIcon().isNull());
    // Frames keep their title bars here, even alone, as the handle of the window.
    b.close();
    // The emptied frame goes only with the deferred deletes, and until then the window may still
    // count two frames.
    FlushDeferredDeletes();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Renamed"));
    EXPECT_TRUE(a.GetFrame()->GetTitleBar()->isVisible());
}

TEST_F(FloatingWindowTest, GoesWhenItsLastDockWidgetCloses)
{
    DockWidget& a = MakeDockWidget(QStringLiteral("a"));
    a.show();
    QPointer<FloatingWindow> window = a.GetFrame()->GetFloatingWindow();
    a.close();
    FlushDeferredDeletes();
    EXPECT_TRUE(window.isNull());
}

TEST_F(FloatingWindowTest, RefusedCloseKeepsTheWindow)
{
    DockWidget& a = MakeDockWidget(QStringLiteral("a"));
    DockWidget& b = MakeDockWidget(QStringLiteral("b"));
    a.show();
    QPointer<FloatingWindow> window = a.GetFrame()->GetFloatingWindow();
    window->Split(b, Qt::BottomDockWidgetArea, nullptr);
    GetContent(b).refuseClose = true;
    // The refusal of b makes the whole close fail. Nothing is checked about a here, since it may
    // have been asked, and closed, before b.
    EXPECT_FALSE(window->close());
    FlushDeferredDeletes();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(b.IsClosed());
    GetContent(b).refuseClose = false;
    EXPECT_TRUE(window->close());
    FlushDeferredDeletes();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(a.IsClosed());
    EXPECT_TRUE(b.IsClosed());
}

TEST_F(FloatingWindowTest, DroppingTheContentIntoTheMainWindowDeletesIt)
{
    MakeMainWindow();
    DockWidget& a = MakeDockWidget(QStringLiteral("a"));
    a.show();
    QPointer<FloatingWindow> window = a.GetFrame()->GetFloatingWindow();
    // The whole tree moves. The single frame ends up directly in the central root, with no
    // splitter of its own around it, and the emptied window deletes itself later.
    m_central->Split(*window, Qt::RightDockWidgetArea, nullptr);
    FlushDeferredDeletes();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(a.IsDocked());
    EXPECT_EQ(a.GetFrame()->parentWidget(), static_cast<QWidget*>(m_central->GetRoot()));
}

TEST_F(FloatingWindowTest, FindMainWindow)
{
    EXPECT_EQ(FindMainWindow(), nullptr);
    MakeMainWindow();
    EXPECT_EQ(FindMainWindow(), m_mainWindow);
    auto& window = Own(new FloatingWindow());
    EXPECT_EQ(window.parentWidget(), m_mainWindow);
    EXPECT_TRUE(window.isWindow());
}

TEST_F(FloatingWindowTest, WindowStackPicksTheWindowBelow)
{
    MakeMainWindow();
    const QPoint point = m_central->mapToGlobal(m_central->rect().center());
    const auto makeWindow = [&](const QString& name) -> FloatingWindow& {
        DockWidget& pane = MakeDockWidget(name);
        pane.show();
        FloatingWindow& window = *pane.GetFrame()->GetFloatingWindow();
        // The 200 x 200 window starts 100 pixels left of and above the point, so both windows are
        // centred on it and overlap there.
        window.setGeometry(QRect(point - QPoint(100, 100), QSize(200, 200)));
        return window;
    };
    FloatingWindow& lower = makeWindow(QStringLiteral("lower"));
    FloatingWindow& upper = makeWindow(QStringLiteral("upper"));
    QList<QWidget*> stack = WindowStack::GetInstance().GetWindows();
    ASSERT_GE(stack.size(), 3);
    EXPECT_EQ(stack.first(), m_mainWindow);
    EXPECT_EQ(stack.last(), &upper);

    DockManager& manager = DockManager::GetInstance();
    EXPECT_EQ(manager.GetDropAreaAt(point, upper), &lower);
    EXPECT_EQ(manager.GetDropAreaAt(point, lower), m_central);
    // Raising one puts it on top: the other is below it now.
    WindowStack::GetInstance().Raise(lower);
    EXPECT_EQ(manager.GetDropAreaAt(point, lower), &upper);
    // Hidden windows and windows that miss the point are passed over.
    upper.hide();
    EXPECT_EQ(manager.GetDropAreaAt(point, lower), m_central);
    upper.show();
    upper.move(point + QPoint(300, 300));
    // Showing upper again may put it on top, so lower is raised once more. Now upper lies below it
    // and is passed over only for its position, 300 pixels off the point.
    WindowStack::GetInstance().Raise(lower);
    EXPECT_EQ(manager.GetDropAreaAt(point, lower), m_central);
    // Nothing lies below the bottom window.
    int calls = 0;
    // The main window is the lowest one, so the search ends before it needs to turn a window id
    // into a widget, and the callback is not called at all.
    EXPECT_EQ(FindWindowBelow(*m_mainWindow, point, [&](WId) -> QWidget* {
                  ++calls;
                  return m_mainWindow;
              }),
              nullptr);
    EXPECT_EQ(calls, 0);
    // The dragged window never answers for itself, even over itself.
    EXPECT_NE(manager.GetDropAreaAt(lower.geometry().center(), lower), &lower);
}

TEST_F(FloatingWindowTest, AMainWindowTheStackNeverSawLiesAtTheBottom)
{
    // Shown while the stack looked away: no Show event reaches it.
    auto& mainWindow = Own(new QMainWindow());
    // The stack learns of shown windows through this application-wide filter. It has to be put
    // back right after the show, as later tests share the same stack.
    QCoreApplication::instance()->removeEventFilter(&WindowStack::GetInstance());
    mainWindow.show();
    QCoreApplication::instance()->installEventFilter(&WindowStack::GetInstance());
    ASSERT_FALSE(WindowStack::GetInstance().GetWindows().isEmpty());
    EXPECT_EQ(WindowStack::GetInstance().GetWindows().first(), &mainWindow);
}

TEST_F(FloatingWindowTest, RestoreWithoutSizeAsksForNothingAndShows)
{
    auto* window = new FloatingWindow();
    Own(window);
    QXmlStreamReader reader(QStringLiteral("<FloatingWindow x=\"40\" y=\"50\"/>"));
    // RestoreState reads the attributes of the current element, so the reader has to stand on the
    // start tag first.
    reader.readNextStartElement();
    window->RestoreState(reader);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry().topLeft(), QPoint(40, 50));
    // Asked for 0 x 0; the layout's minimum gives the window its size.
    EXPECT_FALSE(window->size().isEmpty());
}

TEST_F(FloatingWindowTest, RestoreOffEveryScreenMovesTheWindowOnScreen)
{
    auto& window = Own(new FloatingWindow());
    QXmlStreamReader reader(QStringLiteral("<FloatingWindow x=\"-5000\" y=\"9000\" width=\"300\" height=\"200\"/>"));
    reader.readNextStartElement();
    window.RestoreState(reader);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(available.contains(window.geometry())) << window.geometry().x() << "," << window.geometry().y();
    EXPECT_EQ(window.geometry().size(), QSize(300, 200));
}

TEST_F(FloatingWindowTest, DockDoesNothingWithoutACentralDropArea)
{
    DockWidget& a = MakeDockWidget(QStringLiteral("a"));
    a.show();
    Frame* frame = a.GetFrame();
    EXPECT_FALSE(frame->GetDockAction()->isEnabled());
    // A disabled QAction emits nothing on trigger(), so the pane stays floating. Without a main
    // window there is no central area to dock into.
    frame->GetDockAction()->trigger();
    EXPECT_TRUE(a.IsFloating());
}

}  // namespace
}  // namespace mw::dock::test
