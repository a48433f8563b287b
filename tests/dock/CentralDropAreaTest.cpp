/*
 * Drives the central drop area and its four side tool bars through real widgets in a shown main
 * window. Frames are split in, pinned to a side, slid out by their button, merged as tabs, cleared
 * and restored from XML, and the tests then look at the widget tree, the bars and the geometry.
 * Pinning moves a frame from the splitters to the bar of one side, and that bar is visible only
 * while it has a frame. Results that depend on deferred deletions or layouts need the event queue
 * run before they are checked.
 */
#include <stdexcept>

#include <QApplication>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>

#include "DockFixture.h"
#include "dock/DockManager.h"
#include "dock/Frame.h"
#include "dock/Splitter.h"
#include "dock/ToolBar.h"

namespace mw::dock::test {
namespace {

using CentralDropAreaTest = DockTest;

TEST_F(CentralDropAreaTest, NewAreaHasAnEmptyDocumentModeCentralFrame)
{
    MakeMainWindow();
    Frame* central = m_central->GetCentralFrame();
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(central->objectName(), QStringLiteral("centralFrame"));
    EXPECT_TRUE(central->IsDocumentMode());
    EXPECT_EQ(central->GetTitleBar(), nullptr);
    EXPECT_EQ(central->GetDockWidgetCount(), 0);
    EXPECT_EQ(m_central->GetRoot()->orientation(), Qt::Horizontal);
    EXPECT_EQ(m_central->GetRoot()->widget(0), central);
    for (Qt::DockWidgetArea side :
         {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea}) {
        EXPECT_TRUE(m_central->GetToolBar(side)->isHidden());
    }
    // 3 combines the left (1) and right (2) flags, so it names no single side and has no bar.
    EXPECT_EQ(m_central->GetToolBar(static_cast<Qt::DockWidgetArea>(3)), nullptr);
}

TEST_F(CentralDropAreaTest, PinWithoutASideChoosesByTheFramesPlace)
{
    MakeMainWindow();
    Frame* central = m_central->GetCentralFrame();
    const QRect c(central->mapToGlobal(central->pos()), central->size());
    struct Case {
        const char* what;
        QRect rect;
        Qt::DockWidgetArea side;
    };
    // A frame beyond exactly one edge of the central frame goes to that side; a diagonal or
    // overlapping one falls back to the left. QRect::bottom() and right() are the last row and
    // column inside the rectangle, so "below" and "right" share one pixel line with the central
    // frame and must still count as beyond it.
    const Case cases[] = {
        {"above", QRect(c.left() + 10, c.top() - 100, 50, 100), Qt::TopDockWidgetArea},
        {"below", QRect(c.left() + 10, c.bottom(), 50, 100), Qt::BottomDockWidgetArea},
        {"left", QRect(c.left() - 100, c.top() + 10, 100, 50), Qt::LeftDockWidgetArea},
        {"right", QRect(c.right(), c.top() + 10, 100, 50), Qt::RightDockWidgetArea},
        {"diagonal", QRect(c.right() + 5, c.bottom() + 5, 50, 50), Qt::LeftDockWidgetArea},
        {"overlapping", QRect(c.left() + 5, c.top() + 5, 50, 50), Qt::LeftDockWidgetArea},
    };
    int n = 0;
    for (const Case& testCase : cases) {
        // Each round takes a new name, because frame names must be unique.
        auto* frame = new Frame(QStringLiteral("pinned%1").arg(n++), false, nullptr);
        frame->AddDockWidget(MakeDockWidget(frame->objectName()), -1);
        m_central->Pin(*frame, testCase.rect, Qt::NoDockWidgetArea);
        EXPECT_TRUE(m_central->GetToolBar(testCase.side)->Contains(frame)) << testCase.what;
        EXPECT_TRUE(m_central->IsPinned(*frame)) << testCase.what;
        // Unpinned before the delete, so that each case starts with empty bars.
        m_central->Unpin(*frame);
        EXPECT_FALSE(m_central->IsPinned(*frame)) << testCase.what;
        delete frame;
    }
    // The pin is expected to fail, so no bar takes this frame and the fixture has to delete it.
    auto& frame = Own(new Frame(QStringLiteral("odd"), false, nullptr));
    try {
        m_central->Pin(frame, c, static_cast<Qt::DockWidgetArea>(3));
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        // The message is the text of the failed check: the lookup of a bar for side 3 gave null.
        EXPECT_STREQ(error.what(), "toolBar");
    }
}

TEST_F(CentralDropAreaTest, AFrameOfTwoIsNotPinned)
{
    MakeMainWindow();
    auto* frame = new Frame(QStringLiteral("two"), false, nullptr);
    frame->AddDockWidget(MakeDockWidget(QStringLiteral("a")), -1);
    frame->AddDockWidget(MakeDockWidget(QStringLiteral("b")), -1);
    // With a side given, the empty rectangle does not matter. The bar takes the frame, but with
    // two dock widgets in it the frame does not count as pinned.
    m_central->Pin(*frame, QRect(), Qt::TopDockWidgetArea);
    EXPECT_TRUE(m_central->GetToolBar(Qt::TopDockWidgetArea)->Contains(frame));
    EXPECT_FALSE(m_central->IsPinned(*frame));
    EXPECT_NE(frame->GetPlacement(), Frame::PLACEMENT_PINNED);
}

TEST_F(CentralDropAreaTest, ClearWithAndWithoutACentralFrame)
{
    MakeMainWindow();
    m_central->Split(MakeDockWidget(QStringLiteral("a")), Qt::RightDockWidgetArea, nullptr);
    DockWidget& pinned = MakeDockWidget(QStringLiteral("p"));
    m_central->Split(pinned, Qt::RightDockWidgetArea, nullptr);
    pinned.Pin(Qt::LeftDockWidgetArea);
    // With true even the central frame goes, and the bar loses its pinned frame and hides. The
    // dock widgets themselves live on and are only closed, so `pinned` may still be asked.
    m_central->Clear(true);
    EXPECT_TRUE(m_central->GetFrames().isEmpty());
    EXPECT_EQ(m_central->GetCentralFrame(), nullptr);
    EXPECT_TRUE(m_central->GetToolBar(Qt::LeftDockWidgetArea)->isHidden());
    EXPECT_TRUE(pinned.IsClosed());
    // With false the area gets a central frame again, and it is the only frame.
    m_central->Clear(false);
    ASSERT_EQ(m_central->GetFrames().size(), 1);
    EXPECT_EQ(*m_central->GetFrames().begin(), m_central->GetCentralFrame());
}

TEST_F(CentralDropAreaTest, AddFrameAsTabsMovesEveryTabInOrder)
{
    MakeMainWindow();
    DockWidget& existing = MakeDockWidget(QStringLiteral("existing"));
    m_central->AddDockWidgetAsTab(existing);
    auto* frame = new Frame(QStringLiteral("three"), false, nullptr);
    for (const char* name : {"a", "b", "c"}) {
        frame->AddDockWidget(MakeDockWidget(QString::fromLatin1(name)), -1);
    }
    // The tabs are appended behind "existing" in their old order. The emptied source frame must
    // then be gone, so pending deletions are run before its name is looked up.
    m_central->AddFrameAsTabs(*frame);
    FlushDeferredDeletes();
    Frame* central = m_central->GetCentralFrame();
    ASSERT_EQ(central->GetDockWidgetCount(), 4);
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        names.append(central->GetDockWidget(i)->objectName());
    }
    EXPECT_EQ(names, QStringList({QStringLiteral("existing"), QStringLiteral("a"), QStringLiteral("b"),
                                  QStringLiteral("c")}));
    EXPECT_EQ(DockManager::GetInstance().FindFrame(QStringLiteral("three")), nullptr);
    // The central frame itself is no source: that would never end.
    m_central->AddFrameAsTabs(*central);
    EXPECT_EQ(central->GetDockWidgetCount(), 4);
}

TEST_F(CentralDropAreaTest, RestoreWithoutCentralFrameMakesOneBeforeAVerticalRoot)
{
    MakeMainWindow();
    // The dock widget has to exist before the restore, since no factory is set that could make
    // "a".
    MakeDockWidget(QStringLiteral("a"));
    // Orientation 2 is Qt::Vertical, and the saved state contains no central frame. As the root
    // must be horizontal with the central frame first, the saved vertical splitter ends up as a
    // nested column at index 1.
    DockManager::GetInstance().RestoreState(QStringLiteral(
        "<DockState><CentralDropArea><DropArea><Splitter orientation=\"2\" sizes=\"\">"
        "<Frame id=\"side\" documentMode=\"0\" currentIndex=\"0\"><DockWidget id=\"a\"/></Frame>"
        "</Splitter></DropArea></CentralDropArea></DockState>"));
    Splitter* root = m_central->GetRoot();
    EXPECT_EQ(root->orientation(), Qt::Horizontal);
    ASSERT_EQ(root->count(), 2);
    EXPECT_EQ(root->widget(0), m_central->GetCentralFrame());
    auto* column = qobject_cast<Splitter*>(root->widget(1));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->orientation(), Qt::Vertical);
    EXPECT_EQ(column->widget(0), DockManager::GetInstance().FindFrame(QStringLiteral("side")));
}

// Adds a shown main window and a way to get pinned frames to the dock fixture. MakePinned docks a
// new pane first and then pins it; the frame is read only after the pin and the flush, so the
// reference is to the frame that holds the pane once it is pinned.
class ToolBarTest : public DockTest {
protected:
    void SetUp() override { MakeMainWindow(); }
    Frame& MakePinned(const QString& name, Qt::DockWidgetArea side)
    {
        DockWidget& pane = MakeDockWidget(name);
        m_central->Split(pane, Qt::RightDockWidgetArea, nullptr);
        pane.Pin(side);
        FlushDeferredDeletes();
        return *pane.GetFrame();
    }
};

TEST_F(ToolBarTest, OneButtonPerFrameAndTheBarHidesWhenEmpty)
{
    Frame& frame = MakePinned(QStringLiteral("a"), Qt::LeftDockWidgetArea);
    ToolBar* bar = m_central->GetToolBar(Qt::LeftDockWidgetArea);
    // The frame is already on the bar, so adding it again must not make a second button.
    bar->AddWidget(&frame);
    EXPECT_EQ(bar->actions().size(), 1);
    // The action carries the frame's object name as its data.
    EXPECT_EQ(bar->GetAction(&frame)->data().toString(), frame.objectName());
    // The bar only holds the button; the frame itself is a child of the drop area, which lets it
    // slide out over the other content.
    EXPECT_EQ(frame.parentWidget(), m_central);
    EXPECT_FALSE(bar->isHidden());
    // The bar must drop the button during the delete itself, as no events are run before the
    // checks.
    delete &frame;
    EXPECT_TRUE(bar->actions().isEmpty());
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(ToolBarTest, ButtonSlidesTheFrameOutAlongTheBar)
{
    for (Qt::DockWidgetArea side :
         {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea}) {
        Frame& frame = MakePinned(QStringLiteral("s%1").arg(side), side);
        ToolBar* bar = m_central->GetToolBar(side);
        auto* button = static_cast<QToolButton*>(bar->widgetForAction(bar->GetAction(&frame)));
        ASSERT_NE(button, nullptr);
        // Taken before the slide: the frame keeps this size across the bar, while its length along
        // the bar comes from the bar.
        const QSize size = frame.size();
        button->click();
        ASSERT_TRUE(frame.isVisible());
        const QRect b = bar->geometry();
        const QRect f = frame.geometry();
        switch (side) {
        case Qt::LeftDockWidgetArea:
            // QRect::right() is the last column inside, so + 1 means touching without a gap: a bar
            // at x 0 with width 20 has right() 19, and the frame starts at 20.
            EXPECT_EQ(f.left(), b.right() + 1);
            EXPECT_EQ(f.top(), b.top());
            EXPECT_EQ(f.height(), b.height());
            EXPECT_EQ(f.width(), size.width());
            break;
        case Qt::RightDockWidgetArea:
            EXPECT_EQ(f.right(), b.left() - 1);
            EXPECT_EQ(f.height(), b.height());
            break;
        case Qt::TopDockWidgetArea:
            EXPECT_EQ(f.top(), b.bottom() + 1);
            EXPECT_EQ(f.left(), b.left());
            EXPECT_EQ(f.width(), b.width());
            break;
        default:
            EXPECT_EQ(f.bottom(), b.top() - 1);
            EXPECT_EQ(f.width(), b.width());
            EXPECT_EQ(f.height(), size.height());
            break;
        }
        button->click();
        EXPECT_FALSE(frame.isVisible());
        // Docks the pane back, so that the next side is tested without another pinned frame.
        frame.GetDockWidget(0)->Dock();
        FlushDeferredDeletes();
    }
}

TEST_F(ToolBarTest, SlidOutFrameFollowsTheBarsLength)
{
    Frame& frame = MakePinned(QStringLiteral("a"), Qt::LeftDockWidgetArea);
    ToolBar* bar = m_central->GetToolBar(Qt::LeftDockWidgetArea);
    bar->ToggleWidget(&frame);
    ASSERT_TRUE(frame.isVisible());
    // The window shrinks from 700 to 500 in height. The new layout reaches the bar and the frame
    // through events, so these run before the heights are compared.
    m_mainWindow->resize(900, 500);
    QApplication::processEvents();
    EXPECT_EQ(frame.height(), bar->height());
    // A bar on the top side pushes the left bar down: the frame moves along.
    MakePinned(QStringLiteral("top"), Qt::TopDockWidgetArea);
    QApplication::processEvents();
    EXPECT_EQ(frame.geometry().top(), bar->geometry().top());
    EXPECT_EQ(frame.height(), bar->height());
    EXPECT_EQ(frame.geometry().left(), bar->geometry().right() + 1);
}

TEST_F(ToolBarTest, ButtonFollowsTheFramesTitle)
{
    Frame& frame = MakePinned(QStringLiteral("a"), Qt::TopDockWidgetArea);
    ToolBar* bar = m_central->GetToolBar(Qt::TopDockWidgetArea);
    auto* button = static_cast<QToolButton*>(bar->widgetForAction(bar->GetAction(&frame)));
    // The title is set on the content widget and has to pass through the dock widget and the frame
    // to the button.
    frame.GetDockWidget(0)->GetWidget()->setWindowTitle(QStringLiteral("Renamed"));
    EXPECT_EQ(button->text(), QStringLiteral("Renamed"));
}

TEST_F(ToolBarTest, VerticalButtonsAreTurnedAQuarter)
{
    Frame& top = MakePinned(QStringLiteral("top"), Qt::TopDockWidgetArea);
    Frame& left = MakePinned(QStringLiteral("left"), Qt::LeftDockWidgetArea);
    ToolBar* topBar = m_central->GetToolBar(Qt::TopDockWidgetArea);
    ToolBar* leftBar = m_central->GetToolBar(Qt::LeftDockWidgetArea);
    const QSize horizontal = topBar->widgetForAction(topBar->GetAction(&top))->sizeHint();
    const QSize vertical = leftBar->widgetForAction(leftBar->GetAction(&left))->sizeHint();
    // The vertical button is as wide as a horizontal one is high.
    EXPECT_EQ(vertical.width(), horizontal.height());
    // After the turn the long side of the button runs along the vertical bar.
    EXPECT_GT(vertical.height(), vertical.width());
    EXPECT_EQ(leftBar->orientation(), Qt::Vertical);
}

TEST_F(ToolBarTest, RestoreIntoABarOfAnotherSideFails)
{
    Frame& old = MakePinned(QStringLiteral("old"), Qt::LeftDockWidgetArea);
    // The pointer becomes null when the frame is destroyed; `old` must not be used after the
    // restore.
    QPointer<Frame> guard = &old;
    // Area 2 is the right side, while the bar asked to restore is the left one, so its check on
    // the area fails.
    QXmlStreamReader reader(QStringLiteral("<ToolBar area=\"2\"/>"));
    // Moves the reader onto the ToolBar element, whose attributes RestoreState reads.
    reader.readNextStartElement();
    try {
        m_central->GetToolBar(Qt::LeftDockWidgetArea)->RestoreState(reader);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "xml.attributes().value(\"area\").toInt() == m_area");
    }
    // The bar emptied itself first.
    EXPECT_TRUE(guard.isNull());
}

}  // namespace
}  // namespace mw::dock::test
