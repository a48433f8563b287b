// A double click in the program's window does one thing: on a task's cell of a grid or on
// an object of the Project Explorer it opens the object's dialog, and neither a cell editor
// nor a rename in place follows once the dialog is closed.

#include <memory>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "presentation/views/GanttViewSettings.h"

namespace mw::gui {
namespace {

/// The program's window on the tasks "Cut A" and "Fill B", with the object dialogs the
/// program's start installs.
class DoubleClickGestureTest : public ::testing::Test {
protected:
    DoubleClickGestureTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_window = test::MakeQuietMainWindow();
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [&] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            for (const char* name : {"Cut A", "Fill B"}) {
                auto* task = new domain::Task(*project.rootTask());
                task->NotifyCreated();
                task->name.Set(name);
                m_tasks.push_back(task);
            }
        });
        m_window->resize(1400, 900);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
    }
    ~DoubleClickGestureTest() override { test::CloseQuietMainWindow(m_window); }

    /// Answers the object dialog that the double click opens: waits in it for twice the
    /// double-click interval, as a user reads it, then cancels it.
    std::unique_ptr<test::ModalAnswerer> CancelDialogAfterAWhile(int& dialogs)
    {
        return std::make_unique<test::ModalAnswerer>([&dialogs, shown = std::make_shared<QElapsedTimer>()](
                                                         QWidget& modal) {
            if (!shown->isValid()) {
                shown->start();
                ++dialogs;
            }
            if (shown->elapsed() < 2 * QApplication::doubleClickInterval()) {
                return false;
            }
            shown->invalidate();
            modal.close();
            return true;
        });
    }
    /// Waits out the time in which a click's wait would open an editor.
    static void WaitOutAClick() { QTest::qWait(QApplication::doubleClickInterval() + 200); }

    const test::ScopedDialogHooks m_hooks;
    std::unique_ptr<MainWindow> m_window;
    std::vector<domain::Task*> m_tasks;
};

/// Press, release, the second press as a double click, release: what a mouse sends. Qt's
/// double click on a widget is the third event alone.
void UserDoubleClick(QWidget* widget, const QPoint& point)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, point);
    test::DoubleClick(widget, point);
}

int NameColumn(const QAbstractItemView& grid)
{
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        if (grid.model()->headerData(column, Qt::Horizontal).toString() == QStringLiteral("Name")) {
            return column;
        }
    }
    ADD_FAILURE() << "no Name column";
    return 0;
}

TEST_F(DoubleClickGestureTest, ADoubleClickOnAGridCellOpensTheTaskDialogAndNoEditorAfterIt)
{
    struct Case {
        const char* grid;
        ViewIdType kind;
        /// The cell was selected by a click of its own before the double click.
        bool selectedBefore;
    };
    for (const Case& c : {Case{"Gantt grid", presentation::GanttViewSettings::GetStaticClassId(), false},
                          Case{"Gantt grid", presentation::GanttViewSettings::GetStaticClassId(), true},
                          Case{"Tasks sheet", domain::Task::GetStaticClassId(), false},
                          Case{"Tasks sheet", domain::Task::GetStaticClassId(), true}}) {
        SCOPED_TRACE(testing::Message() << c.grid << (c.selectedBefore ? ", cell selected first" : ""));
        // Opened or brought forward with the window active again.
        ObjectGridView& view = test::OpenGridView(*m_window, c.kind);
        QApplication::processEvents();
        TableWidget& grid = *view.GetGrid();
        int row = -1;
        for (int candidate = 0; candidate < grid.model()->rowCount(); ++candidate) {
            row = view.GetObjectOfRow(candidate) == m_tasks[0] ? candidate : row;
        }
        ASSERT_GE(row, 0);
        const QModelIndex cell = grid.model()->index(row, NameColumn(grid));
        grid.scrollTo(cell);
        const QPoint point = grid.visualRect(cell).center();
        // The user works in the grid: a click on the other task's name first.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid.visualRect(grid.model()->index(row == 0 ? 1 : 0, cell.column())).center());
        WaitOutAClick();
        if (c.selectedBefore) {
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, point);
            WaitOutAClick();
            ASSERT_EQ(grid.indexWidget(cell), nullptr);
        }
        int dialogs = 0;
        {
            const auto answerer = CancelDialogAfterAWhile(dialogs);
            UserDoubleClick(grid.viewport(), point);
            QApplication::processEvents();
            WaitOutAClick();
        }
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(grid.indexWidget(cell), nullptr);
        // What is typed next goes to the cell as a new value, not to an editor left open.
        EXPECT_EQ(m_tasks[0]->name.Get(), "Cut A");
    }
}

TEST_F(DoubleClickGestureTest, ADoubleClickInTheExplorerOpensTheDialogAndStartsNoRenameBehindIt)
{
    auto& explorer = dynamic_cast<ProjectView&>(
        *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("projectExplorer"))->GetWidget());
    QTreeWidget& tree = *explorer.GetTree();
    QApplication::processEvents();
    QApplication::processEvents();
    const QList<QTreeWidgetItem*> found = tree.findItems(QStringLiteral("Cut A"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    QTreeWidgetItem* item = found.front();
    tree.scrollToItem(item);
    const QPoint point = tree.visualItemRect(item).center();
    const QModelIndex index = tree.indexFromItem(item);
    for (const bool selectedBefore : {false, true}) {
        SCOPED_TRACE(selectedBefore ? "item selected first" : "item not selected");
        // Back from the dialog, as the user comes back to the window.
        QApplication::setActiveWindow(m_window.get());
        // The user works in the explorer: a click on the other task first.
        const QList<QTreeWidgetItem*> other =
            tree.findItems(QStringLiteral("Fill B"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(other.size(), 1);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(other.front()).center());
        WaitOutAClick();
        if (selectedBefore) {
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, point);
            WaitOutAClick();
            ASSERT_EQ(tree.indexWidget(index), nullptr);
            // A plain click on the selected item renames it in place once no double click came.
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, point);
            WaitOutAClick();
            ASSERT_NE(tree.indexWidget(index), nullptr);
            QTest::keyClick(tree.indexWidget(index), Qt::Key_Escape);
            QApplication::processEvents();
            ASSERT_EQ(tree.indexWidget(index), nullptr);
        }
        int dialogs = 0;
        {
            const auto answerer = CancelDialogAfterAWhile(dialogs);
            UserDoubleClick(tree.viewport(), point);
            QApplication::processEvents();
            WaitOutAClick();
        }
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(tree.indexWidget(index), nullptr);
        EXPECT_EQ(m_tasks[0]->name.Get(), "Cut A");
    }
}

}  // namespace
}  // namespace mw::gui
