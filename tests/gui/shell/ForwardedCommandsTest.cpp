/*
 * Checks where the window sends its tree and grid commands, and how some of its actions are
 * registered. Two recording views note the calls they receive: one is made the current view, the
 * other is the active document view. Actions are triggered by id through the shared action
 * manager, and the two recordings then show which view each command reached.
 */
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include "views/TestDocumentView.h"
#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "dock/DockWidget.h"
#include "gui/document/Document.h"
#include "gui/foundation/Preferences.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/DocumentView.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/shell/ViewFactories.h"
#include "presentation/views/GanttViewSettings.h"
#include "views/TestView.h"

namespace mw::gui {
namespace {

/// A document view that records the grid and tree operations it receives.
class RecordingGrid : public test::TestDocumentView {
public:
    RecordingGrid(DocumentViewManager& manager, const ViewIdType& id) : TestDocumentView(manager, id) {}

    // Recorded although the grid should not receive it: a tree command sent to the wrong view then
    // shows up in this list.
    void ExpandAll() override { calls.push_back("ExpandAll"); }
    void InsertRows() override { calls.push_back("InsertRows"); }
    void DeleteRows() override { calls.push_back("DeleteRows"); }
    void IndentObjects() override { calls.push_back("IndentObjects"); }
    void SetColumnWrapText() override { calls.push_back("SetColumnWrapText"); }

    std::vector<std::string> calls;
};

// Plays the current view. It has the same class id as the recording grid, so the id cannot decide
// which of the two gets a command.
class TreeView : public test::TestView {
public:
    TreeView() : TestView(presentation::GanttViewSettings::GetStaticClassId()) {}
    void ExpandAll() override { calls.push_back("ExpandAll"); }
    void Collapse() override { calls.push_back("Collapse"); }
    std::vector<std::string> calls;
};

class ForwardedCommandsTest : public ::testing::Test {
protected:
    ForwardedCommandsTest()
    {
        m_window = test::MakeQuietMainWindow();
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
    }
    ~ForwardedCommandsTest() override
    {
        // A test may have made a view on its own stack current, and that view ends before this
        // destructor runs. The window's pointer is cleared before its teardown could use it.
        m_window->SetCurrentView(nullptr);
        m_window.reset();
        for (const char* name : {"Document", "Object", "View", "Grid", "DocumentView", "GraphicalView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        GetPreferences() = Preferences();
    }
    static void Trigger(const char* id)
    {
        QAction* action = ActionManager::GetInstance()->GetAction(QString::fromUtf8(id));
        // A failed assertion returns from this helper alone; the test goes on, and its comparison
        // of the recorded calls fails as well.
        ASSERT_NE(action, nullptr) << id;
        // The contexts enable them only with a grid in the focus; the routing is under test.
        action->setEnabled(true);
        action->trigger();
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(ForwardedCommandsTest, TreeCommandsGoToTheCurrentViewAndGridCommandsToTheActiveOne)
{
    const ClassIdType kind = presentation::GanttViewSettings::GetStaticClassId();
    // Installed just for the NewView call and emptied afterwards, since the factory is registered
    // for the kind and not for this window.
    SetGenericViewFactory(kind, [kind](DocumentViewManager& manager) -> DocumentView* {
        return new RecordingGrid(manager, kind);
    });
    dock::DockWidget* dockWidget = m_window->NewView(kind);
    SetGenericViewFactory(kind, {});
    ASSERT_NE(dockWidget, nullptr);
    auto& grid = dynamic_cast<RecordingGrid&>(*dockWidget->GetWidget());
    ASSERT_EQ(m_window->GetActiveDocumentView(), &grid);
    TreeView tree;
    // Now the current view and the active document view differ, which is what lets the test tell
    // the two routes apart.
    m_window->SetCurrentView(&tree);
    for (const char* id : {"ExpandAll", "Collapse", "InsertRow", "DeleteRow", "Indent", "WrapText"}) {
        Trigger(id);
    }
    // Both views implement ExpandAll, but only the tree may record it. The other four ids end in
    // the grid, in the order triggered.
    EXPECT_EQ(tree.calls, (std::vector<std::string>{"ExpandAll", "Collapse"}));
    EXPECT_EQ(grid.calls, (std::vector<std::string>{"InsertRows", "DeleteRows", "IndentObjects", "SetColumnWrapText"}));
}

TEST_F(ForwardedCommandsTest, DeleteRowLeavesTheDeleteKeyToDelete)
{
    const QList<QKeySequence> deleteRow =
        ActionManager::GetInstance()->GetAction(QStringLiteral("DeleteRow"))->shortcuts();
    // The whole list is compared, so an additional plain Delete fails too. Qt treats a key shared
    // by two enabled actions as ambiguous and triggers neither.
    EXPECT_EQ(deleteRow, QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    EXPECT_TRUE(ActionManager::GetInstance()->GetAction(QStringLiteral("Delete"))->shortcuts().contains(
        QKeySequence(Qt::Key_Delete)));
}

TEST_F(ForwardedCommandsTest, SheetCommandsOpenTheirGrids)
{
    // Each id must resolve to a registered action; none is triggered here.
    for (const char* id : {"TaskView", "MaterialView", "ResourceView", "HaulResourceView", "LocationView",
                           "IntersectionView", "UsageBreakView"}) {
        EXPECT_NE(ActionManager::GetInstance()->GetAction(QString::fromUtf8(id)), nullptr) << id;
    }
    EXPECT_EQ(ActionManager::GetInstance()->GetAction(QStringLiteral("UsageBreakView"))->text(),
              QStringLiteral("Usage breaks"));
}

}  // namespace
}  // namespace mw::gui
