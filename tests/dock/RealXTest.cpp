// Checks that need real top-level windows of an X server (run under xvfb-run with the xcb
// platform); elsewhere they are skipped. With MW_DOCK_SCREENSHOTS set to a folder, they save
// what the screen shows at each step there.

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QRubberBand>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include "DockFixture.h"
#include "dock/DockManager.h"
#include "dock/DragManager.h"
#include "dock/DropIndicatorOverlay.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"
#include "dock/Splitter.h"
#include "dock/TitleBar.h"
#include "dock/ToolBar.h"
#include "dock/WindowStack.h"

namespace mw::dock::test {
namespace {

// The tests work on a main window that is already exposed. Mouse events are sent straight to the
// widgets, while stacking and activation go through the X server and have to be waited for.
class RealXTest : public DockTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            // GTEST_SKIP returns from SetUp, and GoogleTest then leaves out the test body, so no
            // test runs without the main window.
            GTEST_SKIP() << "needs an X server";
        }
        MakeMainWindow();
        m_mainWindow->setWindowTitle(QStringLiteral("Marlowen"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_mainWindow));
    }
    // Runs the event loop for 150 ms, so that answers from the X server, such as moves and
    // stacking changes, can arrive. For exposure and activation the tests wait on the state
    // itself.
    void Settle() { QTest::qWait(150); }
    void Shot(const QString& name)
    {
        // Without the variable this returns at once and does not wait, so no test may count on
        // Shot for a pause.
        const QString folder = qEnvironmentVariable("MW_DOCK_SCREENSHOTS");
        if (folder.isEmpty()) {
            return;
        }
        Settle();
        QDir().mkpath(folder);
        // Window 0 stands for the whole screen, so floating windows and the overlay are in the
        // picture along with the main window.
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    QPoint Centre(const QWidget& widget) { return widget.mapToGlobal(widget.rect().center()); }
    /// Drags `bar` by a real press and moves to `to`, leaving the button down.
    FloatingWindow& DragOut(TitleBar& bar, const QPoint& to)
    {
        // The press at (30, 6) and the move to (70, 46) lie 40 pixels apart both ways, well beyond
        // Qt's default drag distance of 10.
        SendMouse(bar, QEvent::MouseButtonPress, QPoint(30, 6), Qt::LeftButton, Qt::LeftButton);
        SendMouse(bar, QEvent::MouseMove, QPoint(30, 6) + QPoint(40, 40), Qt::NoButton, Qt::LeftButton);
        auto* window = static_cast<FloatingWindow*>(DragManager::GetInstance().GetFloatingWindow());
        EXPECT_NE(window, nullptr);
        // From here on the moves go to the floating window and not to the bar. The button stays
        // down on return, so the caller can go on moving the window and has to send the release
        // that ends the drag.
        SendMouseGlobal(*window, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Settle();
        return *window;
    }
    QPoint Indicator(DropPosition position)
    {
        // The cross stands over the frame last aimed at, so move the window over that frame before
        // asking for the point of a cross indicator.
        DropIndicatorOverlay& overlay = m_central->GetOverlay();
        return overlay.mapToGlobal(overlay.GetIndicator(position)->geometry().center());
    }
};

TEST_F(RealXTest, StackedWindowsUnderTheCursor)
{
    const QPoint point = Centre(*m_central);
    const auto makeWindow = [&](const QString& name) -> FloatingWindow& {
        DockWidget& pane = MakeDockWidget(name);
        pane.show();
        FloatingWindow& window = *pane.GetFrame()->GetFloatingWindow();
        // Half of 240 x 180 is taken off the point, so both windows have it at their centre and
        // overlap there.
        window.setGeometry(QRect(point - QPoint(120, 90), QSize(240, 180)));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return window;
    };
    FloatingWindow& lower = makeWindow(QStringLiteral("Lower"));
    FloatingWindow& upper = makeWindow(QStringLiteral("Upper"));
    Settle();
    Shot(QStringLiteral("01-stacked"));
    DockManager& manager = DockManager::GetInstance();
    // Only what lies below the dragged window counts. Dragging the upper one finds the lower;
    // dragging the lower one passes over the upper, although it covers the same point, and finds
    // the main area.
    EXPECT_EQ(manager.GetDropAreaAt(point, upper), &lower);
    EXPECT_EQ(manager.GetDropAreaAt(point, lower), m_central);
    WindowStack::GetInstance().Raise(lower);
    Settle();
    Shot(QStringLiteral("02-raised"));
    // With the order swapped, the query that gave the main area before now finds the other window
    // beneath.
    EXPECT_EQ(manager.GetDropAreaAt(point, lower), &upper);
    // Activating a window puts it on top as well.
    upper.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&upper));
    // The list runs from bottom to top, so its last window is the topmost.
    EXPECT_EQ(WindowStack::GetInstance().GetWindows().last(), &upper);
    EXPECT_EQ(manager.GetDropAreaAt(point, upper), &lower);
}

TEST_F(RealXTest, NewUserDragsDocksPinsAndRestores)
{
    DockWidget& doc = MakeDockWidget(QStringLiteral("Plan A"));
    DockWidget& tasks = MakeDockWidget(QStringLiteral("Tasks"));
    DockWidget& locations = MakeDockWidget(QStringLiteral("Locations"));
    DockWidget& log = MakeDockWidget(QStringLiteral("Messages"));
    // Plan A goes into the central frame, Tasks and Messages share a frame on the right, and
    // Locations lies at the bottom. Later steps build on this: the drag takes both tabs along, and
    // the bottom side decides where Locations is pinned.
    m_central->AddDockWidgetAsTab(doc);
    m_central->Split(tasks, Qt::RightDockWidgetArea, nullptr);
    tasks.AddTab(log);
    m_central->Split(locations, Qt::BottomDockWidgetArea, nullptr);
    m_central->GetRoot()->setSizes({400, 300});
    Settle();
    Shot(QStringLiteral("03-default"));
    // Focus inside a frame lights its title bar up.
    m_mainWindow->activateWindow();
    // Keyboard focus reaches a widget only while its window is active, so the test waits before it
    // sets the focus.
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_mainWindow));
    locations.GetWidget()->setFocusPolicy(Qt::StrongFocus);
    locations.GetWidget()->setFocus();
    EXPECT_TRUE(locations.GetFrame()->GetTitleBar()->IsActive());
    Shot(QStringLiteral("03b-active"));

    // Drag the Tasks frame out by its title bar and over the main window.
    tasks.GetFrame()->SetCurrentDockWidget(tasks);
    // The title bar moves the whole frame, so Messages travels with Tasks. The same frame object
    // goes on in the floating window, which is why this pointer can still be checked after the
    // drag.
    Frame* frame = tasks.GetFrame();
    FloatingWindow& window = DragOut(*frame->GetTitleBar(), Centre(*m_central->GetCentralFrame()));
    EXPECT_TRUE(frame->IsFloating());
    EXPECT_EQ(DragManager::GetInstance().GetDropArea(), m_central);
    EXPECT_TRUE(m_central->GetOverlay().isVisible());
    Shot(QStringLiteral("04-dragging"));

    // Dock at each indicator, floating it out again in between.
    const DropPosition positions[] = {DROP_AREA_LEFT, DROP_AREA_TOP, DROP_FRAME_RIGHT, DROP_FRAME_BOTTOM, DROP_FRAME_TAB};
    // `current` is the window being dragged, with the button still down at the top of each pass.
    // The tab position has to come last: that drop puts Tasks into the central frame, and the loop
    // ends without another drag.
    FloatingWindow* current = &window;
    for (DropPosition position : positions) {
        // Going over the central frame first puts the cross there; the point for the next move is
        // then read from its new place.
        SendMouseGlobal(*current, QEvent::MouseMove, Centre(*m_central->GetCentralFrame()), Qt::NoButton,
                        Qt::LeftButton);
        SendMouseGlobal(*current, QEvent::MouseMove, Indicator(position), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(m_central->GetOverlay().GetDropPosition(), position);
        EXPECT_TRUE(m_central->GetOverlay().GetRubberBand()->isVisible());
        Shot(QStringLiteral("05-indicator-%1").arg(position));
        // The release drops the window at the indicator. `current` is not used again until DragOut
        // supplies the next window.
        SendMouseGlobal(*current, QEvent::MouseButtonRelease, Indicator(position), Qt::LeftButton, Qt::NoButton);
        FlushDeferredDeletes();
        // A failed drop ends the test, since the next drag starts from the title bar of the docked
        // frame.
        ASSERT_TRUE(tasks.IsDocked()) << position;
        Shot(QStringLiteral("06-docked-%1").arg(position));
        if (position == DROP_FRAME_TAB) {
            EXPECT_EQ(tasks.GetFrame(), m_central->GetCentralFrame());
            break;
        }
        TitleBar* bar = tasks.GetFrame()->GetTitleBar();
        ASSERT_TRUE(bar->isVisible());
        current = &DragOut(*bar, Centre(*m_central->GetCentralFrame()));
    }

    // Pin Locations and slide it out from its side bar.
    locations.Pin(Qt::NoDockWidgetArea);
    FlushDeferredDeletes();
    ASSERT_TRUE(locations.IsPinned());
    ToolBar* bar = nullptr;
    // Pin was given no side, so all four bars are searched. The bottom one is expected, because
    // Locations was docked at the bottom.
    for (Qt::DockWidgetArea side :
         {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea}) {
        if (m_central->GetToolBar(side)->Contains(locations.GetFrame())) {
            bar = m_central->GetToolBar(side);
        }
    }
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetArea(), Qt::BottomDockWidgetArea);
    // QToolBar makes a QToolButton for an ordinary action, which the cast relies on. Clicking it
    // opens the pinned frame as a user would.
    static_cast<QToolButton*>(bar->widgetForAction(bar->GetAction(locations.GetFrame())))->click();
    Settle();
    EXPECT_TRUE(locations.GetFrame()->isVisible());
    Shot(QStringLiteral("07-pinned-open"));

    // A second pane pinned on the left: its button reads from top to bottom.
    DockWidget& notes = MakeDockWidget(QStringLiteral("Notes"));
    m_central->Split(notes, Qt::LeftDockWidgetArea, nullptr);
    notes.Pin(Qt::LeftDockWidgetArea);
    FlushDeferredDeletes();
    EXPECT_TRUE(m_central->GetToolBar(Qt::LeftDockWidgetArea)->isVisible());
    Shot(QStringLiteral("07b-left-bar"));
    // Saves the bar alone, drawn by the widget itself and not read from the screen. The folder
    // exists by now, as Shot has created it.
    if (!qEnvironmentVariableIsEmpty("MW_DOCK_SCREENSHOTS")) {
        m_central->GetToolBar(Qt::LeftDockWidgetArea)->grab().save(qEnvironmentVariable("MW_DOCK_SCREENSHOTS") +
                                                                   QStringLiteral("/07c-left-bar-close.png"));
    }

    // Save, clear and restore.
    log.Float();
    // A fixed geometry gives the restore exact numbers to come back to.
    log.GetFrame()->GetFloatingWindow()->setGeometry(500, 300, 260, 200);
    Settle();
    Shot(QStringLiteral("08-before-save"));
    const QString state = DockManager::GetInstance().SaveState();
    // Clear takes the layout down, but the dock widgets live on: the same references are checked
    // after RestoreState has put them back in place.
    DockManager::GetInstance().Clear();
    FlushDeferredDeletes();
    Shot(QStringLiteral("09-cleared"));
    DockManager::GetInstance().RestoreState(state);
    FlushDeferredDeletes();
    EXPECT_TRUE(locations.IsPinned());
    EXPECT_TRUE(notes.IsPinned());
    EXPECT_TRUE(log.IsFloating());
    EXPECT_EQ(log.GetFrame()->GetFloatingWindow()->geometry(), QRect(500, 300, 260, 200));
    // Tasks was last dropped as a tab, so it has to return to the central frame and not to its
    // first place on the right.
    EXPECT_EQ(tasks.GetFrame(), m_central->GetCentralFrame());
    Shot(QStringLiteral("10-restored"));
}

}  // namespace
}  // namespace mw::dock::test
