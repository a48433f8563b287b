/*
 * Tests the grid half of a graphical view, and the find and replace commands that work on either
 * the grid or the scene. A recording view fills its table from three texts and logs the hooks it
 * receives, so tests compare the log with the expected calls in order. Whether a command goes to
 * the grid or to the scene depends on the Grid context being active, which tests switch through
 * the shared ContextManager. The scene searches use views whose items stand for newly made tasks,
 * and check the selection, the task names and the undo history.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QHeaderView>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestGraphicalView.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/SceneWidget.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using test::TestGraphicalView;

/// A grid view of three text rows that logs each grid hook it receives.
class RecordingGridView : public TestGraphicalView {
public:
    // Feature 2 is a grid without a scene; pass 3 to get both.
    explicit RecordingGridView(int features = 2) : TestGraphicalView(features) {}

    // Runs on a refresh and writes the cells again from texts, so an edit made in a cell does not
    // last beyond the next refresh.
    void UpdateGridContents() override
    {
        GetGrid()->SetColumnCount(2);
        for (int row = 0; row < static_cast<int>(texts.size()); ++row) {
            GetGrid()->SetData(row, 0, texts[static_cast<std::size_t>(row)]);
            GetGrid()->SetData(row, 1, row);
        }
    }
    void OnGridEdit(int row, int column) override { Log(QStringLiteral("edit %1 %2").arg(row).arg(column)); }
    // The range is inclusive and ordered top, bottom, left, right: an edit of cell (1, 0) logs
    // "modify 1 1 0 0". SelectRange takes its corners as row, column, row, column instead.
    void OnGridModify(int top, int bottom, int left, int right) override
    {
        Log(QStringLiteral("modify %1 %2 %3 %4").arg(top).arg(bottom).arg(left).arg(right));
    }
    void OnGridInsert() override { Log(QStringLiteral("insert")); }
    void OnGridDelete() override { Log(QStringLiteral("delete")); }
    void UpdateGridActions() override { Log(QStringLiteral("actions")); }
    void OnGridColumnMoved(int from, int to) override { Log(QStringLiteral("column moved %1 %2").arg(from).arg(to)); }
    void OnGridRowMoved(int from, int to) override { Log(QStringLiteral("row moved %1 %2").arg(from).arg(to)); }
    // The bool is formatted as a number, so true is logged as "grid bold 1".
    void SetGridFontBold(bool bold) override { Log(QStringLiteral("grid bold %1").arg(bold)); }
    void SetGridFillColor(const QColor& color) override { Log(QStringLiteral("grid fill %1").arg(color.name())); }

    void Log(const QString& entry) { log.append(entry); }

    QStringList texts{QStringLiteral("cherry"), QStringLiteral("apple"), QStringLiteral("banana")};
    // Entries in order of arrival. Tests clear it between steps, so each comparison covers one
    // step only.
    QStringList log;
};

class GraphicalViewGridTest : public test::GuiTest {
protected:
    // Test mode points the standard paths at separate locations, away from the user's own settings
    // and data.
    GraphicalViewGridTest() { QStandardPaths::setTestModeEnabled(true); }
    ~GraphicalViewGridTest() override
    {
        // The context manager is a singleton, so a Grid context left active would redirect the
        // commands of later tests. Doing this in the destructor also covers a test that stops
        // early.
        ContextManager::Instance().RemoveContext(QStringLiteral("Grid"));
        Window().SetCurrentView(nullptr);
    }

    domain::Task& MakeTask(const std::string& name)
    {
        // The pointer is filled inside the transaction and read after it. The task is attached to
        // the project's root task, and the fixture does not delete it.
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = new domain::Task(*Project().rootTask());
            task->NotifyCreated();
            task->name.Set(name);
        });
        return *task;
    }

    /// A scene view whose items stand for tasks with these names, in creation order.
    std::unique_ptr<TestGraphicalView> MakeSceneView(const std::vector<std::string>& names)
    {
        auto view = std::make_unique<TestGraphicalView>(1);
        // Starts afresh, so that m_tasks[i] belongs to names[i] of the latest view.
        m_tasks.clear();
        for (const std::string& name : names) {
            m_tasks.push_back(&MakeTask(name));
            // The count already includes the new task, so the items start at x 10, 20, 30 and so
            // on. Each is 5 wide, so they do not overlap.
            view->items.emplace_back(m_tasks.back(), QRectF(10.0 * static_cast<double>(m_tasks.size()), 0, 5, 5));
        }
        view->Refresh();
        return view;
    }

    // Message of the newest history entry, which shows under what name a command was recorded.
    std::string HeadMessage() const { return History().GetHead().GetMessage(); }

    std::vector<domain::Task*> m_tasks;
};

TEST_F(GraphicalViewGridTest, TableIsSetUpForTheViewToFill)
{
    RecordingGridView view;
    GraphicalView::Table& grid = *view.GetGrid();
    EXPECT_EQ(grid.frameStyle(), 22);
    // With this policy the headers report a menu request as a signal instead of showing a menu of
    // their own.
    EXPECT_EQ(grid.horizontalHeader()->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(grid.verticalHeader()->contextMenuPolicy(), Qt::CustomContextMenu);
    view.Refresh();
    // Gives any queued rebuild the chance to run before the rows are counted.
    QCoreApplication::processEvents();
    // The table's own deferred rebuild never runs: the rows are the view's.
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetData(1, 0).toString(), QStringLiteral("apple"));
}

TEST_F(GraphicalViewGridTest, TableEventsReachTheGridHooks)
{
    RecordingGridView view;
    view.Refresh();
    GraphicalView::Table& grid = *view.GetGrid();
    // Selects row 0 across columns 0 and 1. The two cells must cause one update of the actions,
    // not one each.
    grid.SelectRange(0, 0, 0, 1, true);
    EXPECT_EQ(view.log, QStringList{QStringLiteral("actions")});
    view.log.clear();
    // The rebuild puts the selection back; that is not the user's selection change.
    view.Refresh();
    EXPECT_TRUE(grid.IsSelected(0, 1));
    EXPECT_EQ(view.log, QStringList());

    // Writing through the model takes the path of a cell editor: first the edited cell is
    // reported, then the changed range.
    grid.GetModel().setData(grid.GetModel().index(1, 0), QStringLiteral("apricot"));
    EXPECT_EQ(view.log, (QStringList{QStringLiteral("edit 1 0"), QStringLiteral("modify 1 1 0 0")}));
    view.log.clear();

    // Emitting the signals directly tests their connection to the hooks without simulating key
    // presses.
    Q_EMIT grid.InsertPressed();
    Q_EMIT grid.DeletePressed();
    grid.SelectRange(2, 0, 2, 0, true);
    // The arguments are visual positions, and the hook receives the same pair.
    grid.horizontalHeader()->moveSection(0, 1);
    grid.verticalHeader()->setSectionsMovable(true);
    grid.verticalHeader()->moveSection(2, 0);
    EXPECT_EQ(view.log, (QStringList{QStringLiteral("insert"), QStringLiteral("delete"), QStringLiteral("actions"),
                                     QStringLiteral("column moved 0 1"), QStringLiteral("row moved 2 0")}));
}

TEST_F(GraphicalViewGridTest, FocusOnTheGridActivatesItsContextAndTheSceneTakesItBack)
{
    RecordingGridView view(3);
    view.Refresh();
    ContextManager& contexts = ContextManager::Instance();
    // The view is never shown and so cannot take real focus. The events are sent straight to the
    // widgets and handled before sendEvent returns.
    QFocusEvent gridIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(view.GetGrid(), &gridIn);
    EXPECT_TRUE(view.IsGridActive());
    QFocusEvent sceneIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&view.GetSceneWidget(), &sceneIn);
    EXPECT_FALSE(view.IsGridActive());
    EXPECT_EQ(contexts.GetActiveContexts().count(QStringLiteral("Grid")), 0u);
}

TEST_F(GraphicalViewGridTest, FontAndClipboardCommandsGoToTheActiveGrid)
{
    RecordingGridView view;
    view.Refresh();
    domain::Task& task = MakeTask("t");
    view.SetSelection(ObjectSet{&task});

    // Activating the context by hand has the effect of focus in the grid, so the commands below go
    // to the grid although a task is selected too.
    ContextManager::Instance().AddContext(QStringLiteral("Grid"));
    view.SetFontBold(true);
    view.SetFillColor(QColor(Qt::red));
    EXPECT_EQ(view.log, (QStringList{QStringLiteral("grid bold 1"), QStringLiteral("grid fill #ff0000")}));
    // Cells left selected by earlier steps would end up in the copied text.
    view.GetGrid()->clearSelection();
    view.GetGrid()->SelectRange(1, 0, 2, 0, true);
    view.OnCopy();
    // Selected cells in one column are joined by line breaks, with none after the last.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("apple\nbanana"));
    // The view's own clipboard holds objects and is separate from the system clipboard, which
    // receives the grid's text.
    EXPECT_TRUE(view.GetClipboard().empty());

    ContextManager::Instance().RemoveContext(QStringLiteral("Grid"));
    // Without the context the same two commands act on the selected task, so the log has to stay
    // empty.
    view.log.clear();
    view.OnCopy();
    EXPECT_EQ(view.GetClipboard(), ObjectSet{&task});
    view.SetFontBold(true);
    EXPECT_EQ(view.log, QStringList());
}

TEST_F(GraphicalViewGridTest, PasteInTheGridNeedsTextOnTheClipboard)
{
    QAction* paste = ActionManager::GetInstance()->GetAction(QStringLiteral("Paste"));
    // Declared before the view, so the action is destroyed after it.
    std::unique_ptr<QAction> owned;
    if (paste == nullptr) {
        owned = std::make_unique<QAction>(QStringLiteral("Paste"));
        ActionManager::GetInstance()->Register(QStringLiteral("Paste"), owned.get(), QStringLiteral("Global"));
        paste = owned.get();
    }
    RecordingGridView view;
    view.Refresh();
    domain::Task& task = MakeTask("t");
    view.SetSelection(ObjectSet{&task});
    // The Grid context is not active yet, so this puts the task on the view's own clipboard.
    view.OnCopy();
    Window().SetCurrentView(&view);
    // Activation gives a grid view the focus context; the scene side is tried first.
    ContextManager::Instance().RemoveContext(QStringLiteral("Grid"));
    // With the system clipboard empty, only the copied task can enable Paste on the scene side.
    QApplication::clipboard()->clear();
    view.UpdateEditActions();
    EXPECT_TRUE(paste->isEnabled());

    ContextManager::Instance().AddContext(QStringLiteral("Grid"));
    view.UpdateEditActions();
    EXPECT_FALSE(paste->isEnabled());
    QApplication::clipboard()->setText(QStringLiteral("x"));
    view.UpdateEditActions();
    // Text, but no cell to paste it into.
    EXPECT_FALSE(paste->isEnabled());
    view.GetGrid()->SelectRange(1, 0, 1, 0, true);
    // Nothing calls UpdateEditActions here: selecting the cell must refresh the action by itself.
    EXPECT_TRUE(paste->isEnabled());
    QApplication::clipboard()->clear();
    view.UpdateEditActions();
    // The cell is still selected, so the missing text alone disables Paste.
    EXPECT_FALSE(paste->isEnabled());
    // The window must not keep a view that is about to go.
    Window().SetCurrentView(nullptr);
}

TEST_F(GraphicalViewGridTest, SortOrdersTheSelectedRowsByTheCurrentColumn)
{
    RecordingGridView view;
    view.Refresh();
    GraphicalView::Table& grid = *view.GetGrid();
    grid.clearSelection();
    // The current cell names the sort column, while the selection names the rows that take part.
    grid.SetCurrentCell(0, 0);
    grid.SelectRange(0, 0, 2, 0, true);
    view.SortAscending();
    EXPECT_EQ(grid.GetData(0, 0).toString(), QStringLiteral("apple"));
    EXPECT_EQ(grid.GetData(2, 0).toString(), QStringLiteral("cherry"));
    // The rows are not selected again, so this relies on the selection outlasting the first sort.
    view.SortDescending();
    EXPECT_EQ(grid.GetData(0, 0).toString(), QStringLiteral("cherry"));
    EXPECT_EQ(grid.GetData(2, 0).toString(), QStringLiteral("apple"));
}

TEST_F(GraphicalViewGridTest, FindInTheGridMovesTheCurrentCell)
{
    RecordingGridView view;
    view.Refresh();
    GraphicalView::Table& grid = *view.GetGrid();
    grid.SetCurrentCell(0, 0);
    // Of cherry, apple and banana only the last contains "an", so the search passes row 1 and
    // stops at row 2.
    view.FindNext(QStringLiteral("an"), Qt::MatchContains);
    EXPECT_EQ(grid.GetCurrentRow(), 2);
}

TEST_F(GraphicalViewGridTest, FindInTheSceneFollowsObjectOrder)
{
    auto view = MakeSceneView({"Cut 1", "Fill", "Cut 2"});
    const Qt::MatchFlags contains = Qt::MatchContains;
    // With nothing selected the search begins at the first object. Case is ignored unless
    // MatchCaseSensitive is set, so "cut" finds "Cut 1".
    view->FindNext(QStringLiteral("cut"), contains);
    EXPECT_EQ(view->GetSelection(), ObjectSet{m_tasks[0]});
    view->FindNext(QStringLiteral("cut"), contains);
    EXPECT_EQ(view->GetSelection(), ObjectSet{m_tasks[2]});
    // The last object selected: the search starts over at the first one.
    view->FindNext(QStringLiteral("cut"), contains);
    EXPECT_EQ(view->GetSelection(), ObjectSet{m_tasks[0]});
    // Backwards from the first object there is nothing left, so the search starts over at the last
    // one.
    view->FindPrevious(QStringLiteral("Cut"), contains | Qt::MatchCaseSensitive);
    EXPECT_EQ(view->GetSelection(), ObjectSet{m_tasks[2]});

    // From the second object on, only the third is searched unless the search wraps.
    view->SetSelection(ObjectSet{m_tasks[1]});
    view->FindNext(QStringLiteral("Cut 1"), Qt::MatchExactly);
    EXPECT_EQ(view->GetSelection(), ObjectSet{m_tasks[1]});
    view->FindNext(QStringLiteral("Cut 1"), Qt::MatchExactly | Qt::MatchWrap);
    EXPECT_EQ(view->GetSelection(), ObjectSet{m_tasks[0]});
    // No name contains a lower-case "cut". Even a wrapping search then finds nothing and must
    // leave the selection alone.
    view->FindNext(QStringLiteral("cut"), contains | Qt::MatchCaseSensitive | Qt::MatchWrap);
    EXPECT_EQ(view->GetSelection(), ObjectSet{m_tasks[0]});
}

TEST_F(GraphicalViewGridTest, MatchKindsOfTheFlags)
{
    // The flags are plain Qt::MatchFlag values: 0 compares the whole name, 1 looks inside it, 2 at
    // its start and 3 at its end. 8 compares the whole name ignoring case, and 16 adds case
    // sensitivity. 4 and 9 find nothing, although the text equals the name.
    struct Case {
        const char* text;
        int flags;
        bool found;
    };
    const Case cases[] = {
        {"Fill", 0, true},       {"fill", 8, true},   {"il", 1, true},  {"Fi", 2, true},
        {"ll", 3, true},         {"il", 0, false},    {"Fi", 3, false}, {"Fill", 4, false},
        {"Fill", 9, false},      {"fill", 16, false},
    };
    for (const Case& c : cases) {
        // A new view for each case starts with an empty selection, so the size tells whether this
        // search matched.
        auto view = MakeSceneView({"Fill"});
        view->FindNext(QString::fromLatin1(c.text), Qt::MatchFlags(c.flags));
        EXPECT_EQ(view->GetSelection().size(), c.found ? 1u : 0u) << c.text << " " << c.flags;
    }
}

TEST_F(GraphicalViewGridTest, ReplaceWithoutSelectionOnlySelectsTheFirstMatch)
{
    auto view = MakeSceneView({"Cut 1", "Cut 2"});
    view->Replace(QStringLiteral("Cut"), QStringLiteral("Dig"), Qt::MatchStartsWith);
    EXPECT_EQ(m_tasks[0]->GetName(), "Cut 1");
    EXPECT_EQ(m_tasks[1]->GetName(), "Cut 2");
    EXPECT_EQ(view->GetSelection(), ObjectSet{m_tasks[0]});
    // Now the selected task matches, so it is renamed and the selection moves on to the next
    // match, ready for another call.
    view->Replace(QStringLiteral("Cut"), QStringLiteral("Dig"), Qt::MatchStartsWith);
    EXPECT_EQ(m_tasks[0]->GetName(), "Dig 1");
    EXPECT_EQ(view->GetSelection(), ObjectSet{m_tasks[1]});
    EXPECT_EQ(HeadMessage(), "Replace");
}

TEST_F(GraphicalViewGridTest, ReplaceAllEscapesThePatternAndUndoesInOneStep)
{
    auto view = MakeSceneView({"a.b a.b", "axb", "A.B"});
    // The dot is taken literally, so "axb" stays. Both occurrences in the first name are replaced,
    // and "A.B" matches because case is ignored.
    view->ReplaceAll(QStringLiteral("a.b"), QStringLiteral("c"), Qt::MatchContains);
    EXPECT_EQ(m_tasks[0]->GetName(), "c c");
    EXPECT_EQ(m_tasks[1]->GetName(), "axb");
    EXPECT_EQ(m_tasks[2]->GetName(), "c");
    EXPECT_EQ(HeadMessage(), "Replace all");
    // An exact match needs the whole name to be "c", which leaves "c c" untouched.
    view->ReplaceAll(QStringLiteral("c"), QStringLiteral("C"), Qt::MatchFlags(Qt::MatchExactly | Qt::MatchCaseSensitive));
    EXPECT_EQ(m_tasks[0]->GetName(), "c c");
    EXPECT_EQ(m_tasks[2]->GetName(), "C");
    // The view's items point at the tasks, so the view goes before undo changes them. The names
    // are then read from the project, not through m_tasks.
    view.reset();
    // Two calls of ReplaceAll, two steps, however many names each of them changed.
    Doc().Undo();
    Doc().Undo();
    std::vector<std::string> names;
    for (const domain::Task* task : Project().GetTasks()) {
        names.push_back(task->GetName());
    }
    // Sorting makes the comparison independent of the project's order. Capitals sort before small
    // letters, so "A.B" comes first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A.B", "a.b a.b", "axb"}));
}

}  // namespace
}  // namespace mw::gui
