/*
 * Tests how a drop area arranges frames in a tree of splitters, in the central area of a main
 * window and in floating windows. Tests place frames with Split, then compare the splitter tree,
 * the area's set of frames and the names known to the shared DockManager. A null reference passed
 * to Split means the area as a whole, a frame means the place beside it. Some deletions wait for
 * the event loop, so FlushDeferredDeletes has to run before their results are checked.
 */
#include <stdexcept>

#include <QCoreApplication>
#include <QSplitter>

#include "DockFixture.h"
#include "dock/DockManager.h"
#include "dock/DropIndicatorOverlay.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"
#include "dock/Placeholder.h"
#include "dock/Splitter.h"
#include "dock/TitleBar.h"

namespace mw::dock::test {
namespace {

class DropAreaTest : public DockTest {
protected:
    /// A floating window (a drop area of its own) shown at a fixed place.
    FloatingWindow& MakeArea(Qt::Orientation orientation = Qt::Horizontal)
    {
        auto& area = Own(new FloatingWindow());
        area.GetRoot()->setOrientation(orientation);
        area.setGeometry(100, 100, 600, 400);
        return area;
    }
    // The dock widget gets the frame's own name, so a test can look up either by that name. The
    // frame has no parent and is not passed to Own; the caller has to split it into an area, whose
    // widget tree then owns it.
    Frame& MakeFrame(const QString& name)
    {
        auto* frame = new Frame(name, false, nullptr);
        frame->AddDockWidget(MakeDockWidget(name), -1);
        return *frame;
    }
};

TEST_F(DropAreaTest, NewAreaIsEmpty)
{
    FloatingWindow& area = MakeArea(Qt::Vertical);
    EXPECT_EQ(area.GetRoot()->orientation(), Qt::Vertical);
    EXPECT_EQ(area.GetRoot()->count(), 0);
    EXPECT_TRUE(area.GetFrames().isEmpty());
    EXPECT_FALSE(area.HasSingleFrame());
    EXPECT_FALSE(area.GetOverlay().isVisible());
}

// A split reuses the parent splitter when its orientation fits the side and otherwise wraps the
// reference frame in a new one. The root goes from [central, a] to [central, [b, a]], and then c
// joins the existing column as [b, a, c].
TEST_F(DropAreaTest, SplitReusesAFittingSplitterAndWrapsOnce)
{
    MakeMainWindow();
    Frame& a = MakeFrame(QStringLiteral("a"));
    Frame& b = MakeFrame(QStringLiteral("b"));
    Frame& c = MakeFrame(QStringLiteral("c"));
    Splitter* root = m_central->GetRoot();
    m_central->Split(a, Qt::RightDockWidgetArea, nullptr);
    ASSERT_EQ(root->count(), 2);
    EXPECT_EQ(root->widget(1), &a);

    m_central->Split(b, Qt::TopDockWidgetArea, &a);
    auto* column = qobject_cast<Splitter*>(root->widget(1));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->orientation(), Qt::Vertical);
    EXPECT_EQ(column->widget(0), &b);
    EXPECT_EQ(column->widget(1), &a);

    m_central->Split(c, Qt::BottomDockWidgetArea, &a);
    EXPECT_EQ(root->count(), 2);
    ASSERT_EQ(column->count(), 3);
    EXPECT_EQ(column->widget(2), &c);
    EXPECT_EQ(m_central->GetFrames().size(), 4);
    EXPECT_TRUE(m_central->ContainsFrame(c));
}

// A frame added across the root's orientation with no reference frame does not fit into the root,
// so the area gets a new root that holds the old one and the new frame side by side.
TEST_F(DropAreaTest, SplitBesideTheRootWrapsTheRoot)
{
    // newIndex is where the added frame lands: 0 for left and top, 1 for right and bottom. The old
    // root takes the other of the two slots, 1 - newIndex.
    struct Case {
        Qt::Orientation root;
        Qt::DockWidgetArea side;
        Qt::Orientation newRoot;
        int newIndex;
    };
    for (const Case& c : {Case{Qt::Vertical, Qt::RightDockWidgetArea, Qt::Horizontal, 1},
                          Case{Qt::Vertical, Qt::LeftDockWidgetArea, Qt::Horizontal, 0},
                          Case{Qt::Horizontal, Qt::BottomDockWidgetArea, Qt::Vertical, 1},
                          Case{Qt::Horizontal, Qt::TopDockWidgetArea, Qt::Vertical, 0}}) {
        FloatingWindow& area = MakeArea(c.root);
        Frame& first = MakeFrame(QStringLiteral("first%1").arg(c.side));
        // The first frame goes along the root's own orientation, and the old root is read only
        // afterwards, so a changed root can come only from the second Split.
        area.Split(first, c.root == Qt::Vertical ? Qt::BottomDockWidgetArea : Qt::RightDockWidgetArea, nullptr);
        Splitter* oldRoot = area.GetRoot();
        Frame& added = MakeFrame(QStringLiteral("added%1").arg(c.side));
        area.Split(added, c.side, nullptr);
        Splitter* newRoot = area.GetRoot();
        ASSERT_NE(newRoot, oldRoot);
        EXPECT_EQ(newRoot->orientation(), c.newRoot);
        ASSERT_EQ(newRoot->count(), 2);
        EXPECT_EQ(newRoot->widget(c.newIndex), &added);
        EXPECT_EQ(newRoot->widget(1 - c.newIndex), oldRoot);
        EXPECT_EQ(area.GetFrames().size(), 2);
    }
}

TEST_F(DropAreaTest, TitleBarsShowOnlyWithSeveralFramesInTheMainWindow)
{
    MakeMainWindow();
    Frame* centralFrame = m_central->GetCentralFrame();
    // The central frame has to go first: title bars depend on the number of frames, and a is meant
    // to be alone in the area.
    m_central->Clear(true);
    EXPECT_TRUE(centralFrame == nullptr || m_central->GetCentralFrame() == nullptr);
    Frame& a = MakeFrame(QStringLiteral("a"));
    m_central->Split(a, Qt::LeftDockWidgetArea, nullptr);
    EXPECT_FALSE(a.GetTitleBar()->isVisible());
    Frame& b = MakeFrame(QStringLiteral("b"));
    m_central->Split(b, Qt::RightDockWidgetArea, &a);
    EXPECT_TRUE(a.GetTitleBar()->isVisible());
    EXPECT_TRUE(b.GetTitleBar()->isVisible());
    // Deleted directly and with no flush after it, so the area has to forget the frame and hide
    // the title bar that is left as part of the deletion itself.
    delete &b;
    EXPECT_FALSE(a.GetTitleBar()->isVisible());
    EXPECT_EQ(m_central->GetFrames().size(), 1);
}

// The root goes from [central, a, b] to [central, placeholder, b]. Splitting a in again on the
// left gives four children, and replacing it once more leaves [second, central, b], since the
// first placeholder for the name is removed.
TEST_F(DropAreaTest, PlaceholderKeepsTheSlotForAFrameOfTheSameName)
{
    MakeMainWindow();
    Frame& a = MakeFrame(QStringLiteral("a"));
    Frame& b = MakeFrame(QStringLiteral("b"));
    m_central->Split(a, Qt::RightDockWidgetArea, nullptr);
    m_central->Split(b, Qt::RightDockWidgetArea, nullptr);
    Splitter* root = m_central->GetRoot();
    const QRect slot = a.geometry();
    m_central->ReplaceWithPlaceholder(a);
    Placeholder* placeholder = DockManager::GetInstance().FindPlaceholder(QStringLiteral("a"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(root->widget(1), placeholder);
    EXPECT_TRUE(placeholder->isHidden());
    EXPECT_FALSE(m_central->GetFrames().contains(&a));
    EXPECT_EQ(a.parentWidget(), nullptr);

    // A second placeholder of the name replaces the first.
    m_central->Split(a, Qt::LeftDockWidgetArea, nullptr);
    m_central->ReplaceWithPlaceholder(a);
    Placeholder* second = DockManager::GetInstance().FindPlaceholder(QStringLiteral("a"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(root->indexOf(second), 0);
    EXPECT_EQ(root->count(), 3);

    delete &a;
    FlushDeferredDeletes();
    auto& renewed = Own(new Frame(QStringLiteral("a"), false, nullptr));
    second->ReplaceWith(renewed);
    EXPECT_EQ(DockManager::GetInstance().FindPlaceholder(QStringLiteral("a")), nullptr);
    EXPECT_EQ(root->indexOf(&renewed), 0);
    EXPECT_TRUE(m_central->GetFrames().contains(&renewed));
    EXPECT_TRUE(renewed.isVisible());
    Q_UNUSED(slot);
}

TEST_F(DropAreaTest, PanesKeepTheirSizeAndTheDocumentsTakeTheRest)
{
    // Panes whose content asks for more than a share of the window.
    MakeMainWindow();
    DockWidget& side = MakeDockWidget(QStringLiteral("side"));
    DockWidget& bottom = MakeDockWidget(QStringLiteral("bottom"));
    GetContent(side).setMargin(150);
    GetContent(bottom).setMargin(100);
    // The order shapes the tree: bottom wraps the root in a vertical splitter, then side goes
    // beside the central frame in the inner horizontal one. The width of one pane and the height
    // of the other are thus independent.
    m_central->Split(bottom, Qt::BottomDockWidgetArea, nullptr);
    m_central->Split(side, Qt::LeftDockWidgetArea, m_central->GetCentralFrame());
    QCoreApplication::processEvents();
    Frame& sideFrame = *side.GetFrame();
    Frame& bottomFrame = *bottom.GetFrame();
    const int sideWidth = sideFrame.sizeHint().width();
    const int bottomHeight = bottomFrame.sizeHint().height();
    EXPECT_EQ(sideFrame.width(), sideWidth);
    EXPECT_EQ(bottomFrame.height(), bottomHeight);

    const int centralWidth = m_central->GetCentralFrame()->width();
    m_mainWindow->resize(1200, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(sideFrame.width(), sideWidth);
    EXPECT_EQ(bottomFrame.height(), bottomHeight);
    // The window grows to 1200 wide and the central frame alone takes the extra 300 pixels, which
    // means the window was 900 wide before.
    EXPECT_EQ(m_central->GetCentralFrame()->width(), centralWidth + 300);

    // A closed pane comes back at its size, not in the empty slot it left.
    for (DockWidget* pane : {&side, &bottom}) {
        ASSERT_TRUE(pane->close());
        QCoreApplication::processEvents();
        pane->show();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(side.GetFrame()->width(), sideWidth);
    EXPECT_EQ(bottom.GetFrame()->height(), bottomHeight);
}

// ReplaceWithFrame needs a placeholder that sits in a splitter and throws otherwise, naming the
// failed condition. ReplaceWithPlaceholder on a loose frame quietly does nothing instead.
TEST_F(DropAreaTest, ReplaceWithFrameOutsideASplitterFails)
{
    auto& placeholder = Own(new Placeholder(QStringLiteral("lost")));
    auto& frame = Own(new Frame(QStringLiteral("found"), false, nullptr));
    FloatingWindow& area = MakeArea();
    try {
        area.ReplaceWithFrame(placeholder, frame);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "splitter");
    }
    // A frame outside any splitter gets no placeholder.
    area.ReplaceWithPlaceholder(frame);
    EXPECT_EQ(DockManager::GetInstance().FindPlaceholder(QStringLiteral("found")), nullptr);
}

TEST_F(DropAreaTest, ClearLeavesAnEmptyHorizontalRoot)
{
    // Starting from a vertical root shows that Clear itself sets the horizontal one.
    FloatingWindow& area = MakeArea(Qt::Vertical);
    area.Split(MakeFrame(QStringLiteral("a")), Qt::TopDockWidgetArea, nullptr);
    area.Split(MakeFrame(QStringLiteral("b")), Qt::TopDockWidgetArea, nullptr);
    DockWidget* a = DockManager::GetInstance().FindDockWidget(QStringLiteral("a"));
    area.Clear(false);
    EXPECT_TRUE(area.GetFrames().isEmpty());
    EXPECT_EQ(area.GetRoot()->orientation(), Qt::Horizontal);
    EXPECT_EQ(area.GetRoot()->count(), 0);
    // The frames went with the tree; their dock widgets were closed, not deleted.
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsClosed());
    EXPECT_EQ(DockManager::GetInstance().FindFrame(QStringLiteral("a")), nullptr);
}

TEST_F(DropAreaTest, DroppedTreeReportsToTheReceivingArea)
{
    MakeMainWindow();
    // Not passed to Own, because the window deletes itself once its content has been dropped;
    // guard turns null at that point.
    auto* window = new FloatingWindow();
    window->setGeometry(100, 100, 400, 300);
    Frame& a = MakeFrame(QStringLiteral("a"));
    Frame& b = MakeFrame(QStringLiteral("b"));
    window->Split(a, Qt::LeftDockWidgetArea, nullptr);
    window->Split(b, Qt::BottomDockWidgetArea, &a);
    window->show();
    QPointer<FloatingWindow> guard = window;
    // The aim further down is computed from the indicator's geometry, so the overlay is updated
    // for this window first, with a point far away from the indicator.
    m_central->GetOverlay().UpdateDropPosition(*window, nullptr, QPoint(-1000, -1000));
    // Aim at the bottom edge indicator.
    QLabel* bottom = m_central->GetOverlay().GetIndicator(DROP_AREA_BOTTOM);
    m_central->GetOverlay().UpdateDropPosition(*window, nullptr,
                                               m_central->GetOverlay().mapToGlobal(bottom->geometry().center()));
    ASSERT_EQ(m_central->GetOverlay().GetDropPosition(), DROP_AREA_BOTTOM);
    Splitter* oldRoot = m_central->GetRoot();
    m_central->Drop(*window);
    FlushDeferredDeletes();
    EXPECT_TRUE(guard.isNull());
    Splitter* root = m_central->GetRoot();
    ASSERT_NE(root, oldRoot);
    EXPECT_EQ(root->orientation(), Qt::Vertical);
    // Three frames but two children: the window's tree arrives whole at index 1, with a and b
    // still inside it.
    ASSERT_EQ(root->count(), 2);
    EXPECT_EQ(root->widget(0), oldRoot);
    EXPECT_EQ(m_central->GetFrames().size(), 3);
    EXPECT_TRUE(a.IsDocked());

    // Closing one of the moved frames leaves only live frames in the set.
    a.GetDockWidget(0)->close();
    FlushDeferredDeletes();
    // The central frame and b remain. The slot of a is kept by a placeholder, as it was closed
    // while docked.
    EXPECT_EQ(m_central->GetFrames().size(), 2);
    EXPECT_TRUE(m_central->GetFrames().contains(&b));
    EXPECT_NE(DockManager::GetInstance().FindPlaceholder(QStringLiteral("a")) , nullptr);
}

}  // namespace
}  // namespace mw::dock::test
