/*
 * Tests frames, the tabbed holders of dock widgets: adding and removing tabs, closing, restoring
 * from XML, and the actions, menu and shortcut that act on them. A recurring theme is lifetime: a
 * frame that loses its last tab is not deleted at once but from the event loop, and it stays if a
 * dock widget has come back by then. The document frame of the central area stays even when empty.
 * Tests therefore hold frames in a QPointer or fetch them anew from the dock widget, and call
 * FlushDeferredDeletes before they look for what is gone.
 */
#include <stdexcept>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>

#include "DockFixture.h"
#include "dock/DockManager.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"
#include "dock/Placeholder.h"
#include "dock/Splitter.h"
#include "dock/TabBar.h"
#include "dock/TitleBar.h"

namespace mw::dock::test {
namespace {

using FrameTest = DockTest;

// An empty name is replaced by a generated one: a UUID in braces, with lowercase hex digits in
// groups of 8, 4, 4, 4 and 12. The manager finds the frame under that name just as under a given
// one.
TEST_F(FrameTest, UnnamedFrameGetsABracedUuid)
{
    auto& frame = Own(new Frame(QString(), false, nullptr));
    const QRegularExpression uuid(QStringLiteral(
        "^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    EXPECT_TRUE(uuid.match(frame.objectName()).hasMatch()) << frame.objectName().toStdString();
    EXPECT_EQ(DockManager::GetInstance().FindFrame(frame.objectName()), &frame);
}

TEST_F(FrameTest, AddingATabTwiceChangesNothing)
{
    auto& frame = Own(new Frame(QStringLiteral("f"), false, nullptr));
    DockWidget& a = MakeDockWidget(QStringLiteral("a"));
    DockWidget& b = MakeDockWidget(QStringLiteral("b"));
    frame.AddDockWidget(a, -1);
    frame.AddDockWidget(b, -1);
    frame.SetCurrentDockWidget(a);
    // b already sits at index 1, so this call neither moves it to 0 nor makes it current.
    frame.AddDockWidget(b, 0);
    EXPECT_EQ(frame.GetCurrentDockWidget(), &a);
    EXPECT_EQ(frame.IndexOf(b), 1);
    // Inserting past the end appends; a dock widget of another frame moves over.
    auto& other = Own(new Frame(QStringLiteral("g"), false, nullptr));
    other.AddDockWidget(a, 7);
    EXPECT_EQ(a.GetFrame(), &other);
    EXPECT_EQ(frame.GetDockWidgetCount(), 1);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("b"));
    b.GetWidget()->setWindowTitle(QStringLiteral("renamed"));
    EXPECT_EQ(frame.GetTabWidget().tabText(0), QStringLiteral("renamed"));
    EXPECT_EQ(frame.GetTitleBar()->GetTitleLabel()->text(), QStringLiteral("renamed"));
}

TEST_F(FrameTest, ChecksOnTabs)
{
    auto& frame = Own(new Frame(QStringLiteral("f"), true, nullptr));
    DockWidget& loose = MakeDockWidget(QStringLiteral("loose"));
    // Runs a call and returns the text of the runtime_error it throws, or "no failure". The
    // expected texts are the failed conditions themselves, so rewording a condition in the frame's
    // code breaks this test.
    const auto text = [](auto call) -> std::string {
        try {
            call();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no failure";
    };
    EXPECT_EQ(text([&] { frame.GetCurrentDockWidget(); }), "index != -1");
    EXPECT_EQ(text([&] { frame.SetCurrentDockWidget(loose); }), "index != -1");
    EXPECT_EQ(text([&] { frame.RemoveDockWidget(loose); }), "index != -1");
    frame.AddDockWidget(loose, -1);
    QXmlStreamReader reader(QStringLiteral("<Frame/>"));
    reader.readNextStartElement();
    EXPECT_EQ(text([&] { frame.RestoreState(reader); }), "GetDockWidgetCount() == 0");
}

TEST_F(FrameTest, LastTabLeavesAPlaceholderOnlyWhenAsked)
{
    MakeMainWindow();
    for (bool keep : {true, false}) {
        const QString name = keep ? QStringLiteral("kept") : QStringLiteral("gone");
        auto* frame = new Frame(name, false, nullptr);
        DockWidget& pane = MakeDockWidget(name);
        frame->AddDockWidget(pane, -1);
        m_central->Split(*frame, Qt::RightDockWidgetArea, nullptr);
        // The first round has 2 children and keeps 2, as the placeholder takes the slot. The
        // second starts at 3 and ends at 2, since nothing takes the slot of its frame.
        const int before = m_central->GetRoot()->count();
        frame->RemoveDockWidgetImpl(pane, keep);
        FlushDeferredDeletes();
        EXPECT_EQ(DockManager::GetInstance().FindFrame(name), nullptr);
        EXPECT_EQ(DockManager::GetInstance().FindPlaceholder(name) != nullptr, keep);
        EXPECT_EQ(m_central->GetRoot()->count(), keep ? before : before - 1);
        EXPECT_TRUE(pane.IsClosed());
        // A closed pane moves under the main window; left as a child of the frame it would be
        // deleted with it.
        EXPECT_EQ(pane.parentWidget(), m_mainWindow);
    }
}

TEST_F(FrameTest, AFrameEmptiedAgainAfterTakingADockWidgetBackIsDeleted)
{
    // The first emptying schedules the deletion and the new tab takes it back; every later
    // emptying must schedule it again.
    QPointer<Frame> frame = new Frame(QStringLiteral("f"), false, nullptr);
    DockWidget& pane = MakeDockWidget(QStringLiteral("pane"));
    for (int round = 0; round < 2; ++round) {
        frame->AddDockWidget(pane, -1);
        frame->RemoveDockWidget(pane);
    }
    FlushDeferredDeletes();
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(DockManager::GetInstance().FindFrame(QStringLiteral("f")), nullptr);
    // Does nothing when the checks hold, as deleting null is allowed. After a failure it removes
    // the frame, so that the name f is free for later tests.
    delete frame.data();
}

TEST_F(FrameTest, AnEmptiedFrameGoesOnlyIfStillEmptyWhenTheEventLoopRuns)
{
    MakeMainWindow();
    for (bool refilled : {true, false}) {
        SCOPED_TRACE(refilled ? "refilled" : "emptied for good");
        const QString name = refilled ? QStringLiteral("refilled") : QStringLiteral("emptied");
        QPointer<Frame> frame = new Frame(name, false, nullptr);
        DockWidget& pane = MakeDockWidget(name);
        frame->AddDockWidget(pane, -1);
        m_central->Split(*frame, Qt::RightDockWidgetArea, nullptr);
        frame->RemoveDockWidget(pane);
        // Until the event loop runs, the emptied frame is found by its name and may be refilled.
        ASSERT_EQ(DockManager::GetInstance().FindFrame(name), frame.data());
        if (refilled) {
            frame->AddDockWidget(pane, -1);
        }
        FlushDeferredDeletes();
        EXPECT_EQ(frame.isNull(), !refilled);
        // One comparison covers both rounds: the refilled frame is found under its name, and for
        // the emptied one both sides are null.
        EXPECT_EQ(DockManager::GetInstance().FindFrame(name), frame.data());
        if (refilled) {
            EXPECT_EQ(pane.GetFrame(), frame.data());
            EXPECT_TRUE(frame->IsDocked());
            EXPECT_EQ(frame->GetDockWidgetCount(), 1);
            // Emptied again later, it goes then.
            frame->RemoveDockWidget(pane);
            FlushDeferredDeletes();
            EXPECT_TRUE(frame.isNull());
        }
    }
}

TEST_F(FrameTest, AFrameEmptiedBeforeANestedEventLoopOutlivesThatLoop)
{
    // Code that emptied the frame and then waits in a nested loop (a drag, a modal box) may
    // still use it when the loop ends.
    QPointer<Frame> frame = new Frame(QStringLiteral("f"), false, nullptr);
    DockWidget& pane = MakeDockWidget(QStringLiteral("pane"));
    frame->AddDockWidget(pane, -1);
    bool aliveAfterNestedLoop = false;
    // The removal runs inside an outer loop on purpose: Qt holds a deleteLater back until control
    // returns to the loop level where it was called, and here that level is the outer loop's.
    QEventLoop outer;
    QTimer::singleShot(0, &outer, [&] {
        frame->RemoveDockWidget(pane);
        QEventLoop nested;
        QTimer::singleShot(0, &nested, [&nested] {
            // Sends what is queued while the inner loop runs, so a deletion that paid no heed to
            // the loop level would happen here.
            QCoreApplication::sendPostedEvents();
            nested.quit();
        });
        nested.exec();
        // Read before control returns to the outer loop, as that is where the frame may go.
        aliveAfterNestedLoop = !frame.isNull();
        outer.quit();
    });
    outer.exec();
    EXPECT_TRUE(aliveAfterNestedLoop);
    FlushDeferredDeletes();
    EXPECT_TRUE(frame.isNull());
}

TEST_F(FrameTest, EmptiedDocumentFrameStaysAndPaintsDark)
{
    MakeMainWindow();
    Frame* central = m_central->GetCentralFrame();
    DockWidget& doc = MakeDockWidget(QStringLiteral("doc"));
    m_central->AddDockWidgetAsTab(doc);
    doc.close();
    FlushDeferredDeletes();
    ASSERT_EQ(m_central->GetCentralFrame(), central);
    EXPECT_EQ(central->GetDockWidgetCount(), 0);
    QPalette palette = central->GetTabWidget().palette();
    // Dark and Window get different colours, so the centre pixel tells which of the two the empty
    // tab widget was painted with.
    palette.setColor(QPalette::Dark, QColor(10, 20, 30));
    palette.setColor(QPalette::Window, QColor(200, 200, 200));
    central->GetTabWidget().setPalette(palette);
    const QImage image = central->GetTabWidget().grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(10, 20, 30));
}

// The enabled actions follow where the pane is: docked it can float or auto hide, floating it can
// dock, pinned it can float. The pane's frame is fetched again after a move, as an action can put
// the pane into another frame.
TEST_F(FrameTest, ActionsFollowThePlacement)
{
    MakeMainWindow();
    DockWidget& pane = MakeDockWidget(QStringLiteral("pane"));
    m_central->Split(pane, Qt::RightDockWidgetArea, nullptr);
    Frame* docked = pane.GetFrame();
    EXPECT_TRUE(docked->GetFloatAction()->isEnabled());
    EXPECT_FALSE(docked->GetDockAction()->isEnabled());
    EXPECT_TRUE(docked->GetAutoHideAction()->isEnabled());
    EXPECT_FALSE(docked->GetTitleBar()->GetPinButton()->isHidden());

    docked->GetFloatAction()->trigger();
    Frame* floating = pane.GetFrame();
    ASSERT_TRUE(pane.IsFloating());
    EXPECT_FALSE(floating->GetFloatAction()->isEnabled());
    EXPECT_TRUE(floating->GetDockAction()->isEnabled());
    EXPECT_FALSE(floating->GetAutoHideAction()->isEnabled());
    EXPECT_TRUE(floating->GetTitleBar()->GetPinButton()->isHidden());

    // No event loop turn in between: the emptied docked frame is taken back before it goes.
    floating->GetDockAction()->trigger();
    FlushDeferredDeletes();
    ASSERT_TRUE(pane.IsDocked());
    EXPECT_EQ(pane.GetFrame(), docked);
    pane.GetFrame()->GetAutoHideAction()->trigger();
    FlushDeferredDeletes();
    ASSERT_TRUE(pane.IsPinned());
    Frame* pinned = pane.GetFrame();
    EXPECT_FALSE(pinned->GetAutoHideAction()->isEnabled());
    EXPECT_TRUE(pinned->GetFloatAction()->isEnabled());
    // QIcon has no comparison, so both icons are rendered at 11 x 11 and compared by pixel.
    const QImage unpin = QIcon(QStringLiteral(":/resources/unpin.png")).pixmap(11, 11).toImage();
    EXPECT_EQ(pinned->GetTitleBar()->GetPinButton()->icon().pixmap(11, 11).toImage(), unpin);

    // The title bar's pin button toggles back.
    pinned->GetTitleBar()->GetPinButton()->click();
    FlushDeferredDeletes();
    EXPECT_TRUE(pane.IsDocked());
    pane.GetFrame()->GetDockAsTabbedDocumentAction()->trigger();
    FlushDeferredDeletes();
    EXPECT_EQ(pane.GetFrame(), m_central->GetCentralFrame());
    EXPECT_EQ(m_central->GetCentralFrame()->GetCurrentDockWidget(), &pane);
}

TEST_F(FrameTest, ContextMenuOfATabMakesItCurrent)
{
    MakeMainWindow();
    DockWidget& a = MakeDockWidget(QStringLiteral("a"));
    DockWidget& b = MakeDockWidget(QStringLiteral("b"));
    m_central->Split(a, Qt::RightDockWidgetArea, nullptr);
    a.AddTab(b);
    Frame* frame = a.GetFrame();
    TabWidget& tabs = frame->GetTabWidget();
    // tabRect is in the coordinates of the tab bar, while the signal carries a position in the tab
    // widget, hence the mapping.
    const QPoint onFirst = tabs.tabBar()->mapTo(&tabs, tabs.tabBar()->tabRect(0).center());
    Q_EMIT tabs.customContextMenuRequested(onFirst);
    EXPECT_EQ(frame->GetCurrentDockWidget(), &a);
    EXPECT_TRUE(frame->GetMenu()->isVisible());
    // The menu is hidden and b made current, so that a wrongly handled second request would show
    // up as an open menu or a change of tab.
    frame->GetMenu()->hide();
    // Outside every tab nothing opens.
    frame->SetCurrentDockWidget(b);
    Q_EMIT tabs.customContextMenuRequested(QPoint(2, 2));
    EXPECT_EQ(frame->GetCurrentDockWidget(), &b);
    EXPECT_FALSE(frame->GetMenu()->isVisible());
    const QStringList texts = [&] {
        QStringList list;
        for (const QAction* action : frame->GetMenu()->actions()) {
            list.append(action->text());
        }
        return list;
    }();
    EXPECT_EQ(texts, QStringList({QStringLiteral("Float"), QStringLiteral("Dock"), QStringLiteral("Dock as tabbed document"),
                                  QStringLiteral("Auto hide"), QStringLiteral("Close")}));
}

// The tabs are asked from the last to the first: third closes, second refuses, and first is not
// asked at all. A refused close can thus leave the frame with fewer tabs than before.
TEST_F(FrameTest, CloseAsksFromTheLastTabAndStopsAtARefusal)
{
    MakeMainWindow();
    DockWidget& first = MakeDockWidget(QStringLiteral("first"));
    DockWidget& second = MakeDockWidget(QStringLiteral("second"));
    DockWidget& third = MakeDockWidget(QStringLiteral("third"));
    m_central->Split(first, Qt::RightDockWidgetArea, nullptr);
    first.AddTab(second);
    first.AddTab(third);
    Frame* frame = first.GetFrame();
    GetContent(second).refuseClose = true;
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(third.IsClosed());
    EXPECT_EQ(second.GetFrame(), frame);
    EXPECT_EQ(first.GetFrame(), frame);
    EXPECT_EQ(GetContent(first).closeRequests, 0);
    EXPECT_EQ(GetContent(second).closeRequests, 1);
}

TEST_F(FrameTest, RestoreWithAnIndexOutOfRangeKeepsTheLastTab)
{
    // Restoring looks dock widgets up by name, so a and b must exist beforehand. The name missing
    // belongs to no dock widget and is skipped, and Unknown is skipped with all it contains.
    MakeDockWidget(QStringLiteral("a"));
    MakeDockWidget(QStringLiteral("b"));
    auto& frame = Own(new Frame(QStringLiteral("f"), false, nullptr));
    QXmlStreamReader reader(QStringLiteral(
        "<Frame id=\"f\" documentMode=\"0\" currentIndex=\"5\"><DockWidget id=\"a\"/><Unknown><DockWidget id=\"x\"/></Unknown>"
        "<DockWidget id=\"missing\"/><DockWidget id=\"b\"/></Frame><After/>"));
    reader.readNextStartElement();
    // Two tabs come out of this, so index 5 falls back to the last one, index 1. The reader must
    // end on the closing Frame tag, so that a caller can go on with the element After.
    frame.RestoreState(reader);
    ASSERT_EQ(frame.GetDockWidgetCount(), 2);
    EXPECT_EQ(frame.GetCurrentDockWidget()->objectName(), QStringLiteral("b"));
    EXPECT_TRUE(reader.isEndElement());
    EXPECT_EQ(reader.name(), QStringLiteral("Frame"));
}

TEST_F(FrameTest, DeletingAFrameClosesItsDockWidgets)
{
    MakeMainWindow();
    DockWidget& a = MakeDockWidget(QStringLiteral("a"));
    DockWidget& b = MakeDockWidget(QStringLiteral("b"));
    m_central->Split(a, Qt::RightDockWidgetArea, nullptr);
    a.AddTab(b);
    // Deleting the frame cannot be refused: a is closed although its content says no.
    GetContent(a).refuseClose = true;
    delete a.GetFrame();
    EXPECT_TRUE(a.IsClosed());
    EXPECT_TRUE(b.IsClosed());
    EXPECT_EQ(a.parentWidget(), m_mainWindow);
    EXPECT_EQ(m_central->GetFrames().size(), 1);
}

// Ctrl+W goes to the widget with the keyboard focus, and Qt reports a focus widget only within the
// active window, so the fixture starts with a main window that is made active.
class CtrlWTest : public DockTest {
protected:
    void SetUp() override
    {
        MakeMainWindow();
        QApplication::setActiveWindow(m_mainWindow);
    }
};

TEST_F(CtrlWTest, ClosesTheCurrentTabOfTheFocusedFrameOnly)
{
    DockWidget& a = MakeDockWidget(QStringLiteral("a"));
    DockWidget& b = MakeDockWidget(QStringLiteral("b"));
    DockWidget& c = MakeDockWidget(QStringLiteral("c"));
    m_central->Split(a, Qt::RightDockWidgetArea, nullptr);
    a.AddTab(b);
    m_central->Split(c, Qt::LeftDockWidgetArea, nullptr);
    Frame* frame = a.GetFrame();
    frame->SetCurrentDockWidget(b);
    // Activation can be asynchronous; without the wait focusWidget() could still be null when the
    // key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_mainWindow));
    b.GetWidget()->setFocusPolicy(Qt::StrongFocus);
    b.GetWidget()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), b.GetWidget());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(b.IsClosed());
    EXPECT_FALSE(b.GetToggleAction()->isChecked());
    EXPECT_FALSE(a.IsClosed());
    EXPECT_FALSE(c.IsClosed());
    EXPECT_EQ(frame->GetDockWidgetCount(), 1);
    // The closed tab reopens into its frame like any closed dock widget.
    b.show();
    EXPECT_EQ(b.GetFrame(), frame);

    // A refusing content keeps its tab.
    GetContent(b).refuseClose = true;
    b.GetWidget()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(b.GetFrame(), frame);
    // One request came from the first Ctrl+W, which closed b, and the second from the refused one.
    EXPECT_EQ(GetContent(b).closeRequests, 2);
}

}  // namespace
}  // namespace mw::dock::test
