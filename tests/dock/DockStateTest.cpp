/*
 * Exercises how DockManager saves a layout to XML text and builds it again, mostly starting from
 * one layout that SetUp() makes anew for each test. A test either restores text it has just saved
 * or feeds in hand-written XML, then inspects the result through Describe(), frame lookups by name
 * and the state of single dock widgets. Existing dock widgets are matched to the text by object
 * name and reused, while the frames and windows around them are rebuilt. Old objects may go by
 * deferred deletion, so FlushDeferredDeletes() runs before a test checks what has disappeared.
 * DockManager is a singleton, so whatever a test sets on it stays until it is reset.
 */
#include <stdexcept>

#include <QSplitter>
#include <QXmlStreamReader>

#include "DockFixture.h"
#include "dock/DockManager.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"
#include "dock/Placeholder.h"
#include "dock/Splitter.h"
#include "dock/ToolBar.h"

namespace mw::dock::test {
namespace {

/// A layout of the main window: the central frame with a document, two panes on the right
/// (above each other, one with two tabs), one pinned pane and one floating window.
class DockStateTest : public DockTest {
protected:
    // The order matters: the dock widgets must exist before Find() can place them, and a dock
    // widget must sit in a frame before others can be tabbed with it or docked beside it.
    void SetUp() override
    {
        MakeMainWindow();
        for (const char* name : {"doc", "tasks", "props", "log", "pinned", "float1", "float2"}) {
            MakeDockWidget(QString::fromLatin1(name));
        }
        m_central->AddDockWidgetAsTab(Find("doc"));
        m_central->Split(Find("tasks"), Qt::RightDockWidgetArea, nullptr);
        Find("tasks").AddTab(Find("props"));
        // Passing the frame of "tasks" splits that frame instead of the whole area, so "log" lands
        // below it in a vertical splitter nested in the root.
        Find("tasks").DockAt(Find("log"), Qt::BottomDockWidgetArea, Find("tasks").GetFrame());
        m_central->Split(Find("pinned"), Qt::LeftDockWidgetArea, nullptr);
        // Pin() needs a docked dock widget, which is why "pinned" is first split into the left
        // side. Pinning takes its frame out of the splitter and leaves a placeholder at index 0.
        Find("pinned").Pin(Qt::LeftDockWidgetArea);
        // A dock widget shown before it was ever placed opens in its own floating window. Only
        // then does it have a frame that "float2" can join and a window whose geometry can be set.
        Find("float1").show();
        Find("float1").AddTab(Find("float2"));
        Find("float1").GetFrame()->GetFloatingWindow()->setGeometry(200, 150, 320, 240);
        // setSizes() assigns by child index: 0 to the placeholder, 500 to the central frame and
        // 380 to the right column. Pending deletions are carried out first so that no dying child
        // can shift these indexes.
        FlushDeferredDeletes();
        // The pinned pane's placeholder holds the first slot of the root.
        m_central->GetRoot()->setSizes({0, 500, 380});
    }
    // The result is dereferenced unchecked, so the name must belong to a living dock widget. A
    // test that is unsure of this asks FindDockWidget() itself and compares with null.
    DockWidget& Find(const char* name)
    {
        return *DockManager::GetInstance().FindDockWidget(QString::fromLatin1(name));
    }
    /// Frame names, tabs and sizes of the whole layout, independent of object addresses.
    QString Describe() const
    {
        QString text;
        // The lambda calls itself for nested splitters, which is why it is held in a std::function
        // captured by reference. Children are written in splitter order, so a changed order
        // changes the text. A horizontal splitter starts with "S1[" and a vertical one with "S2[".
        const std::function<void(const QSplitter&)> tree = [&](const QSplitter& splitter) {
            text += QStringLiteral("S%1[").arg(splitter.orientation());
            for (int i = 0; i < splitter.count(); ++i) {
                QWidget* child = splitter.widget(i);
                if (auto* inner = qobject_cast<QSplitter*>(child)) {
                    tree(*inner);
                } else if (auto* frame = qobject_cast<Frame*>(child)) {
                    text += frame->objectName() + QLatin1Char('(');
                    for (int t = 0; t < frame->GetDockWidgetCount(); ++t) {
                        text += frame->GetDockWidget(t)->objectName() + QLatin1Char(' ');
                    }
                    text += QStringLiteral("cur=%1)").arg(frame->GetTabWidget().currentIndex());
                }
            }
            QStringList sizes;
            const QList<int> all = splitter.sizes();
            for (int i = 0; i < all.size(); ++i) {
                // Placeholders are not saved, so a restored splitter lacks them. Leaving out their
                // sizes lets both texts match: a root with sizes 0, 500, 380 and a placeholder
                // first is written as {500,380} before and after.
                if (!qobject_cast<Placeholder*>(splitter.widget(i))) {
                    sizes.append(QString::number(all.at(i)));
                }
            }
            text += QStringLiteral("]{%1}").arg(sizes.join(QLatin1Char(',')));
        };
        tree(*m_central->GetRoot());
        // Pinned frames are not in the splitter tree, so they are listed from the tool bars. The
        // sides are visited in a fixed order, which keeps the text comparable; an entry on the
        // left side starts with " pin1:".
        for (Qt::DockWidgetArea side :
             {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea}) {
            for (QAction* action : m_central->GetToolBar(side)->actions()) {
                text += QStringLiteral(" pin%1:").arg(side) + action->data().toString();
            }
        }
        return text;
    }
};

// Describe() covers only the main window, so the floating window is compared separately by
// geometry, visibility, frame name and tabs.
TEST_F(DockStateTest, RoundTripRebuildsTheSameLayout)
{
    const QString state = DockManager::GetInstance().SaveState();
    const QString before = Describe();
    FloatingWindow* oldWindow = Find("float1").GetFrame()->GetFloatingWindow();
    // The geometry and the frame name are copied before the restore, because the restore builds
    // new windows and oldWindow must not be used after it.
    const QRect floating = oldWindow->geometry();
    const QString floatingFrame = Find("float1").GetFrame()->objectName();

    DockManager::GetInstance().RestoreState(state);
    FlushDeferredDeletes();
    // Converting to std::string lets a failed comparison print both layouts as readable text.
    EXPECT_EQ(Describe().toStdString(), before.toStdString());
    EXPECT_TRUE(Find("pinned").IsPinned());
    ASSERT_TRUE(Find("float1").IsFloating());
    FloatingWindow* window = Find("float1").GetFrame()->GetFloatingWindow();
    EXPECT_EQ(window->geometry(), floating);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Find("float2").GetFrame(), Find("float1").GetFrame());
    EXPECT_EQ(Find("float1").GetFrame()->objectName(), floatingFrame);
    EXPECT_EQ(m_central->GetCentralFrame()->objectName(), QStringLiteral("centralFrame"));
    EXPECT_EQ(Find("doc").GetFrame(), m_central->GetCentralFrame());
    // The areas are written in the registry's order, which has no meaning; the text of the
    // rebuilt layout rebuilds it once more.
    DockManager::GetInstance().RestoreState(DockManager::GetInstance().SaveState());
    FlushDeferredDeletes();
    EXPECT_EQ(Describe().toStdString(), before.toStdString());
}

TEST_F(DockStateTest, PlaceholdersAreNotSaved)
{
    // Closing "log" empties its frame, and a placeholder with the frame's name takes over the
    // slot. The name is read after the close because that is when the docked position is recorded.
    Find("log").close();
    FlushDeferredDeletes();
    const QString logFrame = Find("log").GetDockedPosition().frameName;
    ASSERT_NE(DockManager::GetInstance().FindPlaceholder(logFrame), nullptr);
    const QString state = DockManager::GetInstance().SaveState();
    EXPECT_FALSE(state.contains(logFrame));
    DockManager::GetInstance().RestoreState(state);
    FlushDeferredDeletes();
    EXPECT_EQ(DockManager::GetInstance().FindPlaceholder(logFrame), nullptr);
    // The column is written although only one frame is left in it, and it comes back as a splitter
    // with a single child instead of being merged into its parent.
    auto* column = qobject_cast<QSplitter*>(Find("tasks").GetFrame()->parentWidget());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->count(), 1);
    EXPECT_EQ(column->sizes().size(), 1);
    // Docked again, it finds no frame of its name and joins the central frame.
    Find("log").Dock();
    EXPECT_EQ(Find("log").GetFrame(), m_central->GetCentralFrame());
}

// Empty text is the one input here that does not clear the old layout first. The same window
// pointer afterwards shows that nothing was torn down and rebuilt.
TEST_F(DockStateTest, EmptyTextChangesNothing)
{
    const QString before = Describe();
    FloatingWindow* window = Find("float1").GetFrame()->GetFloatingWindow();
    DockManager::GetInstance().RestoreState(QString());
    FlushDeferredDeletes();
    EXPECT_EQ(Describe().toStdString(), before.toStdString());
    EXPECT_EQ(Find("float1").GetFrame()->GetFloatingWindow(), window);
}

TEST_F(DockStateTest, ForeignAndMalformedTextsLeaveABareCentralFrame)
{
    // The texts fail in different ways: a wrong root element, no XML at all, and a document that
    // breaks off inside a start tag. Only the first meets the full layout; the other two start
    // from the bare one that the pass before left.
    for (const char* text : {"<Layout><CentralDropArea/></Layout>", "not xml at all", "<DockState><CentralDropArea><DropArea><Splitter orientation=\"1\"><Frame id=\"x\""}) {
        DockManager::GetInstance().RestoreState(QString::fromLatin1(text));
        FlushDeferredDeletes();
        // The size is asserted first because the next line dereferences begin(), which needs at
        // least one frame.
        ASSERT_EQ(m_central->GetFrames().size(), 1) << text;
        EXPECT_EQ(*m_central->GetFrames().begin(), m_central->GetCentralFrame()) << text;
        EXPECT_EQ(m_central->GetCentralFrame()->GetDockWidgetCount(), 0) << text;
        for (const char* name : {"doc", "tasks", "pinned", "float1"}) {
            EXPECT_TRUE(Find(name).IsClosed()) << text << " " << name;
        }
        EXPECT_TRUE(m_central->GetToolBar(Qt::LeftDockWidgetArea)->actions().isEmpty()) << text;
    }
}

TEST_F(DockStateTest, UnknownElementsAndBadNumbersAreSkipped)
{
    // Unknown elements are skipped with everything below them, so "hidden" never becomes a frame.
    // Area 3 is not one of the four side values 1, 2, 4 and 8, so its tool bar is skipped too:
    // "lost" is not made and "log" stays closed. An empty id and the unregistered name "nobody"
    // add no dock widget, which leaves "nothing" empty. The value 7 for documentMode counts as
    // true. The unknown attribute and the broken size list must not stop the restore.
    DockManager::GetInstance().RestoreState(QStringLiteral(
        "<DockState><Extra><CentralDropArea/></Extra>"
        "<CentralDropArea><Unknown/><ToolBar area=\"3\"><Frame id=\"lost\" documentMode=\"0\" currentIndex=\"0\">"
        "<DockWidget id=\"log\"/></Frame></ToolBar>"
        "<DropArea><Note>text</Note><Splitter orientation=\"1\" sizes=\"300,x,\" colour=\"red\">"
        "<Frame id=\"centralFrame\" documentMode=\"1\" currentIndex=\"-1\"><DockWidget id=\"doc\"/><DockWidget id=\"props\"/></Frame>"
        "<Other><Frame id=\"hidden\" documentMode=\"0\" currentIndex=\"0\"/></Other>"
        "<Frame id=\"right\" documentMode=\"0\" currentIndex=\"0\"><DockWidget id=\"tasks\"/><DockWidget id=\"\"/></Frame>"
        "<Frame id=\"nothing\" documentMode=\"0\" currentIndex=\"0\"><DockWidget id=\"nobody\"/></Frame>"
        "<Frame id=\"emptyDoc\" documentMode=\"7\" currentIndex=\"0\"/>"
        "</Splitter></DropArea>"
        "<ToolBar area=\"8\"><Frame id=\"bottom\" documentMode=\"0\" currentIndex=\"0\"><DockWidget id=\"pinned\"/></Frame></ToolBar>"
        "</CentralDropArea></DockState>"));
    FlushDeferredDeletes();
    DockManager& manager = DockManager::GetInstance();
    EXPECT_EQ(manager.FindFrame(QStringLiteral("lost")), nullptr);
    EXPECT_EQ(manager.FindFrame(QStringLiteral("hidden")), nullptr);
    EXPECT_TRUE(Find("log").IsClosed());
    // A tool frame left without dock widgets goes; a document-mode one stays.
    EXPECT_EQ(manager.FindFrame(QStringLiteral("nothing")), nullptr);
    ASSERT_NE(manager.FindFrame(QStringLiteral("emptyDoc")), nullptr);
    EXPECT_TRUE(manager.FindFrame(QStringLiteral("emptyDoc"))->IsDocumentMode());
    Frame* central = m_central->GetCentralFrame();
    ASSERT_EQ(central, manager.FindFrame(QStringLiteral("centralFrame")));
    // currentIndex -1 keeps the tab of the last append.
    EXPECT_EQ(central->GetCurrentDockWidget(), &Find("props"));
    EXPECT_EQ(Find("tasks").GetFrame()->objectName(), QStringLiteral("right"));
    EXPECT_TRUE(Find("pinned").IsPinned());
    // Area 8 is Qt::BottomDockWidgetArea, so this tool bar is read although it follows the drop
    // area and a skipped tool bar.
    EXPECT_TRUE(m_central->GetToolBar(Qt::BottomDockWidgetArea)->Contains(Find("pinned").GetFrame()));
}

TEST_F(DockStateTest, AFactoryBringsBackMissingDockWidgets)
{
    const QString state = DockManager::GetInstance().SaveState();
    // The text was saved while "tasks" still existed, so it names a dock widget that the manager
    // can no longer find.
    delete &Find("tasks");
    FlushDeferredDeletes();
    QStringList asked;
    DockManager::GetInstance().SetDockWidgetFactory([&](const QString& name) -> DockWidget* {
        asked.append(name);
        return &MakeDockWidget(name);
    });
    DockManager::GetInstance().RestoreState(state);
    // The factory refers to the local list and to the fixture, and the manager outlives both, so
    // it has to be cleared before the test ends.
    DockManager::GetInstance().SetDockWidgetFactory({});
    // The factory is asked once and only for the missing name; the dock widgets that still exist
    // are taken from the registry.
    EXPECT_EQ(asked, QStringList({QStringLiteral("tasks")}));
    ASSERT_NE(DockManager::GetInstance().FindDockWidget(QStringLiteral("tasks")), nullptr);
    EXPECT_EQ(Find("tasks").GetFrame(), Find("props").GetFrame());
}

// A frame registers under its name, and a second one with the same name fails that check with an
// exception whose text is the failed condition. Nothing is rolled back: the first "twin" keeps
// "tasks", while "props", already taken from its old frame, stays closed.
TEST_F(DockStateTest, DuplicateFrameIdsStopTheRestoreWhereTheyAre)
{
    try {
        DockManager::GetInstance().RestoreState(QStringLiteral(
            "<DockState><CentralDropArea><DropArea><Splitter orientation=\"1\" sizes=\"\">"
            "<Frame id=\"twin\" documentMode=\"0\" currentIndex=\"0\"><DockWidget id=\"tasks\"/></Frame>"
            "<Frame id=\"twin\" documentMode=\"0\" currentIndex=\"0\"><DockWidget id=\"props\"/></Frame>"
            "</Splitter></DropArea></CentralDropArea></DockState>"));
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "m_frames.find(widget.objectName()) == m_frames.end()");
    }
    EXPECT_EQ(Find("tasks").GetFrame()->objectName(), QStringLiteral("twin"));
    EXPECT_TRUE(Find("props").IsClosed());
}

// Fixes the written format. Each start element is recorded as its name, a colon and its attributes
// in written order, for example "ToolBar:area", so renaming or reordering attributes fails the
// test.
TEST_F(DockStateTest, WrittenElementsAndAttributes)
{
    const QString state = DockManager::GetInstance().SaveState();
    QXmlStreamReader reader(state);
    QStringList seen;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            QStringList attributes;
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                attributes.append(attribute.name().toString());
            }
            seen.append(reader.name().toString() + QLatin1Char(':') + attributes.join(QLatin1Char(',')));
        }
    }
    // atEnd() is also true after a parse error, so without this check a broken document would
    // merely look short.
    EXPECT_FALSE(reader.hasError());
    EXPECT_TRUE(seen.contains(QStringLiteral("FloatingWindow:x,y,width,height")));
    EXPECT_TRUE(seen.contains(QStringLiteral("Splitter:orientation,sizes")));
    EXPECT_TRUE(seen.contains(QStringLiteral("Frame:id,documentMode,currentIndex")));
    EXPECT_TRUE(seen.contains(QStringLiteral("ToolBar:area")));
    EXPECT_EQ(seen.first(), QStringLiteral("DockState:"));
    EXPECT_TRUE(state.contains(QStringLiteral("<Frame id=\"centralFrame\" documentMode=\"1\" currentIndex=\"0\">")));
    EXPECT_TRUE(state.contains(QStringLiteral("<ToolBar area=\"1\">")));
    // A tool bar without pinned frames is still written, as an empty element.
    EXPECT_TRUE(state.contains(QStringLiteral("<ToolBar area=\"2\"/>")));
    EXPECT_TRUE(state.contains(QStringLiteral("<DockWidget id=\"props\"/>")));
}

// Only 1 and 2 are values of Qt::Orientation. The 0 of the root and the 5 of its first inner
// splitter both become horizontal, while 2 stays vertical.
TEST_F(DockStateTest, OrientationsQSplitterDoesNotKnowReadAsHorizontal)
{
    DockManager::GetInstance().RestoreState(QStringLiteral(
        "<DockState><CentralDropArea><DropArea><Splitter orientation=\"0\" sizes=\"\">"
        "<Frame id=\"centralFrame\" documentMode=\"1\" currentIndex=\"0\"/>"
        "<Splitter orientation=\"5\" sizes=\"\"/><Splitter orientation=\"2\" sizes=\"\"/></Splitter></DropArea>"
        "</CentralDropArea></DockState>"));
    Splitter* root = m_central->GetRoot();
    EXPECT_EQ(root->orientation(), Qt::Horizontal);
    // The count is asserted because widget() returns null for an index out of range, and the casts
    // below do not check for that.
    ASSERT_EQ(root->count(), 3);
    EXPECT_EQ(static_cast<QSplitter*>(root->widget(1))->orientation(), Qt::Horizontal);
    EXPECT_EQ(static_cast<QSplitter*>(root->widget(2))->orientation(), Qt::Vertical);
}

// A splitter without children is neither dropped on reading nor left out on writing; its size list
// is then empty.
TEST_F(DockStateTest, EmptySplitterReadsBackEmpty)
{
    DockManager::GetInstance().RestoreState(QStringLiteral(
        "<DockState><CentralDropArea><DropArea><Splitter orientation=\"1\" sizes=\"\">"
        "<Frame id=\"centralFrame\" documentMode=\"1\" currentIndex=\"0\"/>"
        "<Splitter orientation=\"2\" sizes=\"\"/></Splitter></DropArea></CentralDropArea></DockState>"));
    auto* empty = qobject_cast<Splitter*>(m_central->GetRoot()->widget(1));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count(), 0);
    EXPECT_EQ(empty->orientation(), Qt::Vertical);
    EXPECT_TRUE(DockManager::GetInstance().SaveState().contains(QStringLiteral("<Splitter orientation=\"2\" sizes=\"\"/>")));
}

}  // namespace
}  // namespace mw::dock::test
