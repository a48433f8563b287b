// The rows of the Gantt view and the Tasks sheet stand in one order with the task tree and the
// saved file: a task drawn in the chart goes into the tree at the row it was drawn on, and an
// indent and an outdent leave the task where its row was.

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/schedule/GanttView.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/GanttViewSettings.h"

namespace mw::gui {
namespace {

using Names = std::vector<std::string>;

/// The program's main window, shown, with a plan of a summary "Works" holding "Earth 1",
/// "Earth 2" and "Fill 3", and a task "Trim" after it; the Tasks sheet open behind the Gantt
/// view in front.
class RowOrderTest : public ::testing::Test {
protected:
    RowOrderTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            domain::Task& root = *Project().rootTask();
            works = MakeTask(root, "Works");
            for (const char* name : {"Earth 1", "Earth 2", "Fill 3"}) {
                MakeTask(*works, name);
            }
            MakeTask(root, "Trim");
        });
        QApplication::setActiveWindow(m_window.get());
        m_window->resize(1400, 800);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        sheet = &test::OpenGridView(*m_window, domain::Task::GetStaticClassId());
        gantt = &dynamic_cast<GanttView&>(test::OpenGridView(*m_window, presentation::GanttViewSettings::GetStaticClassId()));
    }
    ~RowOrderTest() override { test::CloseQuietMainWindow(m_window); }

    domain::Project& Project() const { return *m_window->GetDocument()->GetProject(); }

    static domain::Task* MakeTask(domain::Task& parent, const std::string& name)
    {
        auto* task = new domain::Task(parent);
        task->NotifyCreated();
        task->SetName(name);
        task->startTime.Set(date::Date(2027, 3, 1));
        task->finishTime.Set(date::Date(2027, 3, 5));
        return task;
    }

    domain::Task* Named(const std::string& name) const
    {
        for (domain::Task* task : Project().GetTasks(true)) {
            if (task->GetName() == name) {
                return task;
            }
        }
        return nullptr;
    }

    /// The task tree depth first, as the file stores the children.
    Names TreeOrder() const
    {
        Names names;
        std::vector<const domain::Object*> stack{Project().rootTask()};
        while (!stack.empty()) {
            const domain::Object* object = stack.back();
            stack.pop_back();
            if (object != Project().rootTask()) {
                names.push_back(object->GetName());
            }
            const domain::ObjectList& children = object->children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                stack.push_back(*it);
            }
        }
        return names;
    }

    /// Brings the view to the front: a view behind follows the changes when it is shown.
    void Front(const ObjectGridView& view)
    {
        test::OpenGridView(*m_window, &view == gantt ? presentation::GanttViewSettings::GetStaticClassId()
                                                     : domain::Task::GetStaticClassId());
    }

    Names RowNames(ObjectGridView& view)
    {
        Front(view);
        Names names;
        for (const domain::Object* object : view.GetRowObjects()) {
            names.push_back(object->GetName());
        }
        return names;
    }

    /// The ids the Gantt grid's rows show, top to bottom.
    std::vector<int> GanttIds() const
    {
        std::vector<int> ids;
        for (int row = 0; row < gantt->GetGrid()->GetRowCount(); ++row) {
            if (gantt->GetObjectOfRow(row) != nullptr) {
                ids.push_back(gantt->GetRowId(row));
            }
        }
        return ids;
    }

    /// The stored Gantt rows of the tasks that carry one.
    std::vector<int> StoredGanttRows() const
    {
        std::vector<int> rows;
        for (const domain::Task* task : Project().GetTasks(true)) {
            if (const int row = task->GetPropertyValue<int>("GanttView/row", -1); row >= 0) {
                rows.push_back(row);
            }
        }
        return rows;
    }

    int GanttRowOf(const domain::Object* object) const
    {
        const GraphicalView::Table& grid = *gantt->GetGrid();
        for (int row = 0; row < grid.GetRowCount(); ++row) {
            if (gantt->GetObjectOfRow(row) == object) {
                return row;
            }
        }
        return -1;
    }

    /// Selects the task's Gantt row by a click on its header, as the user picks a row.
    void PickRow(const domain::Object* task)
    {
        Front(*gantt);
        GraphicalView::Table& grid = *gantt->GetGrid();
        const int row = GanttRowOf(task);
        ASSERT_GE(row, 0);
        QHeaderView& header = *grid.verticalHeader();
        QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header.width() / 2, header.sectionViewportPosition(row) + header.sectionSize(row) / 2));
        QApplication::processEvents();
    }

    void ClickCommand(const char* tab, const char* id)
    {
        test::ShowRibbonTab(*m_window, QString::fromUtf8(tab));
        QToolButton* button = test::FindCommandButton(*m_window, QString::fromUtf8(id));
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }

    /// Insert > Task, then a bar drawn across the chart at the height of the grid's row.
    void DrawTaskOnRow(int row)
    {
        Front(*gantt);
        ClickCommand("insert", "InsertTask");
        GraphicalView::Table& grid = *gantt->GetGrid();
        SceneWidget& chart = gantt->GetSceneWidget();
        const int y = chart.mapFromGlobal(grid.viewport()->mapToGlobal(QPoint(0, grid.rowViewportPosition(row)))).y() +
                      grid.rowHeight(row) / 2;
        const QPoint from(chart.width() / 3, y);
        const QPoint to(chart.width() / 2, y);
        QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&chart, to);
        QApplication::processEvents();
        QTest::mouseRelease(&chart, Qt::LeftButton, Qt::NoModifier, to);
        QApplication::processEvents();
    }

    /// The task the last step made: the one task not named by the plan.
    domain::Task* DrawnTask() const
    {
        static const std::set<std::string> planned{"Works", "Earth 1", "Earth 2", "Fill 3", "Trim"};
        for (domain::Task* task : Project().GetTasks(true)) {
            if (planned.count(task->GetName()) == 0 && task->GetName().rfind("Base ", 0) != 0) {
                return task;
            }
        }
        return nullptr;
    }

    domain::Task* works = nullptr;
    ObjectGridView* sheet = nullptr;
    GanttView* gantt = nullptr;

private:
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();

protected:
    MainWindow& Window() { return *m_window; }
};

TEST_F(RowOrderTest, ATaskDrawnOnARowGoesIntoTheTreeThereInEveryViewAndTheFile)
{
    const int row = GanttRowOf(Named("Earth 2"));
    ASSERT_EQ(row, 2);
    DrawTaskOnRow(row);
    domain::Task* drawn = DrawnTask();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->parent(), works);
    const std::string name = drawn->GetName();
    const Names expected{"Works", "Earth 1", name, "Earth 2", "Fill 3", "Trim"};
    EXPECT_EQ(TreeOrder(), expected);
    EXPECT_EQ(RowNames(*gantt), expected);
    EXPECT_EQ(RowNames(*sheet), expected);
    EXPECT_EQ(GanttRowOf(drawn), row);
    EXPECT_EQ(GanttIds(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(gantt->GetSelection(), ObjectSet{drawn});
    // Rows in tree order keep no stored places, so none is shared.
    EXPECT_TRUE(StoredGanttRows().empty());

    // Saved and opened again: the same order.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("drawn.mwproj"));
    Window().Save(path, QString());
    // A copy, so that the lock of the open file is not in the way.
    const QString copy = folder.filePath(QStringLiteral("copy.mwproj"));
    ASSERT_TRUE(QFile::copy(path, copy));
    Window().Open(copy);
    QApplication::processEvents();
    EXPECT_EQ(TreeOrder(), expected);
    EXPECT_TRUE(StoredGanttRows().empty());
    // The sheet the file brings back in front lists the rows in the same order.
    const ObjectGridView* shown = nullptr;
    for (const ObjectGridView* view : Window().findChildren<ObjectGridView*>()) {
        if (view->isVisible() && dynamic_cast<const GanttView*>(view) == nullptr) {
            shown = view;
        }
    }
    ASSERT_NE(shown, nullptr);
    Names rows;
    for (const domain::Object* object : shown->GetRowObjects()) {
        rows.push_back(object->GetName());
    }
    EXPECT_EQ(rows, expected);
}

TEST_F(RowOrderTest, ATaskDrawnInABranchTallerThanTheGridLeavesTheGridWhereItWasWithTheCurrentCellInItsRow)
{
    // Works grows taller than the grid: its rows all go out and in again around the new one.
    test::InDocumentTransaction(Window(), [this] {
        for (int i = 1; i <= 60; ++i) {
            MakeTask(*works, "Base " + std::to_string(i));
        }
    });
    QApplication::processEvents();
    PickRow(Named("Earth 2"));
    GraphicalView::Table& grid = *gantt->GetGrid();
    const int row = GanttRowOf(Named("Earth 2"));
    ASSERT_EQ(grid.currentIndex().row(), row);
    const int scrolled = grid.verticalScrollBar()->value();
    const int rebuilds = gantt->GetRebuildCount();
    DrawTaskOnRow(row);
    domain::Task* drawn = DrawnTask();
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(gantt->GetRebuildCount(), rebuilds);
    EXPECT_EQ(GanttRowOf(drawn), row);
    EXPECT_EQ(grid.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(grid.currentIndex().row(), row);
    const QRect shown = grid.viewport()->rect();
    EXPECT_TRUE(shown.contains(QPoint(1, grid.rowViewportPosition(row) + 1)));
}

TEST_F(RowOrderTest, ATaskDrawnInASortedGanttGridTakesTheRowItWasDrawnOnWithAPlaceOfItsOwn)
{
    // The Name column sorted descending: Works over Fill 3, Earth 2 and Earth 1, then Trim.
    GraphicalView::Table& grid = *gantt->GetGrid();
    const int column = static_cast<int>(gantt->GetColumns().indexOf(QStringLiteral("name")));
    QHeaderView& header = *grid.horizontalHeader();
    QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header.sectionViewportPosition(column) + header.sectionSize(column) / 2, header.height() / 2));
    ClickCommand("data", "SortDescending");
    const Names sorted = RowNames(*gantt);
    ASSERT_NE(sorted, TreeOrder());
    const int row = GanttRowOf(Named("Earth 2"));
    ASSERT_GT(row, 0);
    DrawTaskOnRow(row);
    domain::Task* drawn = DrawnTask();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->parent(), works);
    EXPECT_EQ(GanttRowOf(drawn), row);
    Names expected = sorted;
    expected.insert(expected.begin() + row, drawn->GetName());
    EXPECT_EQ(RowNames(*gantt), expected);
    const std::vector<int> stored = StoredGanttRows();
    EXPECT_EQ(std::set<int>(stored.begin(), stored.end()).size(), stored.size());
    // The sheet, in tree order, lists it beside the task of that row.
    const Names sheetRows = RowNames(*sheet);
    const auto at = std::find(sheetRows.begin(), sheetRows.end(), drawn->GetName());
    ASSERT_NE(at, sheetRows.end());
    ASSERT_NE(at + 1, sheetRows.end());
    EXPECT_EQ(*(at + 1), "Earth 2");
}

TEST_F(RowOrderTest, AnIndentAndAnOutdentLeaveOneOrderInTheTreeTheViewsAndTheRowIds)
{
    const Names planned{"Works", "Earth 1", "Earth 2", "Fill 3", "Trim"};
    PickRow(Named("Earth 2"));
    ClickCommand("data", "Indent");
    EXPECT_EQ(Named("Earth 2")->parent(), Named("Earth 1"));
    EXPECT_EQ(TreeOrder(), planned);
    EXPECT_EQ(RowNames(*gantt), planned);

    PickRow(Named("Earth 2"));
    ClickCommand("data", "Outdent");
    EXPECT_EQ(Named("Earth 2")->parent(), works);
    // Right after the task it was under, not at the end of the summary.
    EXPECT_EQ(TreeOrder(), planned);
    EXPECT_EQ(RowNames(*gantt), planned);
    EXPECT_EQ(RowNames(*sheet), planned);
    EXPECT_EQ(GanttIds(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(StoredGanttRows().empty());

    // Fill 3 outdented to the top level comes right after Works, before Trim.
    PickRow(Named("Fill 3"));
    ClickCommand("data", "Outdent");
    EXPECT_EQ(Named("Fill 3")->parent(), Project().rootTask());
    EXPECT_EQ(TreeOrder(), planned);
    EXPECT_EQ(RowNames(*gantt), planned);
    EXPECT_EQ(GanttIds(), (std::vector<int>{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace mw::gui
