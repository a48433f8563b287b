// Commands that the main window offers on a view do what they name there: Go to on a report
// lists the report's objects, and the explorer's Show in takes a filter to the Gantt view;
// Insert Intersection works only where an intersection is drawn.

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "panels/SelectionAnswer.h"
#include "dock/DockWidget.h"
#include "domain/locations/Intersection.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/reports/ReportView.h"
#include "gui/schedule/GanttView.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/ViewFactories.h"
#include "gui/tables/TableWidget.h"
#include "gui/views/ProjectView.h"
#include "gui/views/SceneWidget.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/reports/Report.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

/// The quiet main window, shown and active, on a new document with the tasks "Cut A",
/// "Fill B" and "Cut C" and a filter "Cuts" that keeps the two cuts.
class OfferedCommandsTest : public ::testing::Test {
protected:
    // The window is made first and shown before the document is created. The plan is then built in
    // one transaction, so a test starts with "Plan" as the latest undo text.
    OfferedCommandsTest() : m_window(test::MakeQuietMainWindow())
    {
        // The dialogs and the views' "Show in" hooks, as the program's start installs them.
        InstallMainWindowViewHooks();
        m_window->resize(1200, 800);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
        Transaction transaction(m_window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        domain::Project& project = *m_window->GetDocument()->GetProject();
        // The order fixes the indexes that the tests use: m_tasks[0] is Cut A, m_tasks[1] is Fill
        // B and m_tasks[2] is Cut C.
        for (const char* name : {"Cut A", "Fill B", "Cut C"}) {
            auto* task = new domain::Task(*project.rootTask());
            task->NotifyCreated();
            task->name.Set(name);
            m_tasks.push_back(task);
        }
        // The filter is created under the project's settings, not under the project itself, and is
        // announced before its name is set.
        m_cuts = new presentation::Filter(*presentation::FindSettings(project));
        m_cuts->NotifyCreated();
        m_cuts->name.Set("Cuts");
        presentation::ObjectFilter* taskFilter = m_cuts->MakeFilterForClass(domain::Task::GetStaticClassId());
        // The cuts are picked one by one and not matched by name, so Fill B and tasks added later
        // are not among the picked ones.
        taskFilter->SetCherry(m_tasks[0], true);
        taskFilter->SetCherry(m_tasks[2], true);
        transaction.Commit(QStringLiteral("Plan"));
    }
    ~OfferedCommandsTest() override { test::CloseQuietMainWindow(m_window); }

    /// A new report of the tasks' names through the filter (none: every task), opened in the
    /// window; null when no report view opened.
    ReportView* OpenNameReport(presentation::Filter* filter)
    {
        // Declared outside the lambda, because the report's id is needed after the transaction has
        // ended, when the window opens the view.
        presentation::Report* report = nullptr;
        test::InDocumentTransaction(*m_window, [&] {
            report = new presentation::Report(*presentation::FindSettings(*m_window->GetDocument()->GetProject()));
            report->NotifyCreated();
            // The name is the only column, which is why the tests can find a row by the text in
            // column 0.
            report->columns.Set({"name"});
            report->viewSettings()->activeFilter.Set(filter);
        });
        // Given an object's id, NewView opens that very report; elsewhere the tests pass a class
        // id to open a kind of view.
        dock::DockWidget* pane = m_window->NewView(report->GetObjectId());
        auto* view = pane != nullptr ? dynamic_cast<ReportView*>(pane->GetWidget()) : nullptr;
        // Lets the new view fill and lay out its rows, so that callers can count and click them at
        // once.
        QApplication::processEvents();
        return view;
    }

    // Sorted, so comparisons do not depend on the order of the rows: the three tasks always come
    // out as Cut A, Cut C, Fill B.
    static std::vector<std::string> Names(const std::vector<domain::Object*>& objects)
    {
        std::vector<std::string> names;
        for (const domain::Object* object : objects) {
            names.push_back(object->GetName());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared before the window, and so constructed before it and destroyed after it; the hooks
    // are in place for the window's whole life.
    const test::ScopedDialogHooks m_hooks;
    std::unique_ptr<MainWindow> m_window;
    // Neither these nor the filter below are owned here: they belong to the document of the window
    // above.
    std::vector<domain::Task*> m_tasks;
    presentation::Filter* m_cuts = nullptr;
};

TEST_F(OfferedCommandsTest, GoToOnAReportListsTheObjectsOfItsRowsAndSelectsTheChoice)
{
    // The report lists the cuts only: Go to offers its rows, not every task.
    ReportView* view = OpenNameReport(m_cuts);
    ASSERT_NE(view, nullptr);
    // Two of the three tasks, so the filter works before Go to is tried; a list of three names
    // would then be Go to's own doing.
    ASSERT_EQ(view->GetGrid()->GetRowCount(), 2);

    // A click into the report makes it the current view; then Ctrl+G, and "Cut C" chosen.
    QWidget* cells = view->GetGrid()->viewport();
    // Near the top left corner, which lies in the first row's cell. The click also gives the view
    // the focus that the shortcut needs.
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QApplication::processEvents();
    QStringList offered;
    // Has to exist before the key press, since the dialog waits for an answer. It writes the
    // listed names into offered, which is declared first and so outlives it.
    const test::ModalAnswerer answerer = test::AnswerSelection(offered, {QStringLiteral("Cut C")});
    // The key goes where a real one would, to the focused widget, and to the cells only if nothing
    // has the focus.
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : cells, Qt::Key_G,
                    Qt::ControlModifier);
    // The dialog may open later than the key press returns, so the test waits up to two seconds
    // for exactly one answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.answered == 1; }, 2000));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Cut A"), QStringLiteral("Cut C")}));
    // The click had put the selection on the first row, so Cut C alone shows that the choice
    // replaced it.
    EXPECT_EQ(view->GetSelection(), (ObjectSet{m_tasks[2]}));
}

TEST_F(OfferedCommandsTest, GoToOnAReportSelectsTheChosenObjectsRowAndBringsItIntoSight)
{
    // Ends up as the last task made, Trim 80, since the loop overwrites it each time.
    domain::Task* far = nullptr;
    test::InDocumentTransaction(*m_window, [&] {
        // Far more rows than the report shows at once.
        for (int k = 1; k <= 80; ++k) {
            auto* task = new domain::Task(*m_window->GetDocument()->GetProject()->rootTask());
            task->NotifyCreated();
            // The number is padded to two digits, from "Trim 01" to "Trim 80", so sorting by name
            // and by number agree.
            task->name.Set(QStringLiteral("Trim %1").arg(k, 2, 10, QLatin1Char('0')).toStdString());
            far = task;
        }
    });
    ReportView* view = OpenNameReport(nullptr);
    ASSERT_NE(view, nullptr);
    GraphicalView::Table& grid = *view->GetGrid();
    // The three tasks of the fixture and the 80 new ones; without a filter the report lists them
    // all.
    ASSERT_EQ(grid.GetRowCount(), 83);
    // Looks the row up by its text instead of assuming a position, so the test does not depend on
    // how the report sorts. Gives -1 when no row has the name.
    const auto rowNamed = [&](const QString& name) {
        for (int row = 0; row < grid.GetRowCount(); ++row) {
            if (grid.GetData(row, 0).toString() == name) {
                return row;
            }
        }
        return -1;
    };
    // The set joins the cells of one row into a single entry, so a fully selected row counts once.
    const auto selectedRows = [&] {
        std::set<int> rows;
        for (const QModelIndex& index : grid.selectionModel()->selectedIndexes()) {
            rows.insert(index.row());
        }
        return rows;
    };
    // The whole cell has to lie within the viewport; a row that is cut off at the edge does not
    // count as in sight.
    const auto inSight = [&](int row) {
        return grid.viewport()->rect().contains(grid.visualRect(grid.model()->index(row, 0)));
    };

    // A click into the report, then Ctrl+G and a choice: first far down, then back at the top.
    QWidget* cells = grid.viewport();
    // The order matters: the first choice leaves the report scrolled down, so the second one also
    // proves that it scrolls back up.
    for (const auto& [name, task] : {std::pair{QStringLiteral("Trim 80"), far},
                                     std::pair{QStringLiteral("Fill B"), m_tasks[1]}}) {
        SCOPED_TRACE(name.toStdString());
        // The window active again, as the user comes back to it after the dialog.
        QApplication::setActiveWindow(m_window.get());
        // Hits whatever row is then at the top of the view, so a selection other than the chosen
        // one may have to be replaced.
        QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QApplication::processEvents();
        QStringList offered;
        const test::ModalAnswerer answerer = test::AnswerSelection(offered, {name});
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : cells, Qt::Key_G,
                        Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.answered == 1; }, 2000));
        QApplication::processEvents();
        EXPECT_EQ(view->GetSelection(), (ObjectSet{task}));
        const int row = rowNamed(name);
        ASSERT_NE(row, -1);
        // Checks the rows marked in the table, whereas the check above concerns the view's
        // objects; the two have to agree.
        EXPECT_EQ(selectedRows(), std::set<int>{row});
        EXPECT_TRUE(inSight(row));
        EXPECT_EQ(view->GetObjectOfRow(row), task);
        // Saves a picture named after the row, only when the environment names a folder.
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            m_window->grab().save(
                QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("report-goto-%1.png").arg(row)));
        }
    }
}

TEST_F(OfferedCommandsTest, ShowInGanttViewOnAFilterInTheExplorerFiltersTheGanttView)
{
    const ClassIdType gantt = presentation::GanttViewSettings::GetStaticClassId();
    dock::DockWidget* pane = m_window->NewView(gantt);
    ASSERT_NE(pane, nullptr);
    auto* view = dynamic_cast<GanttView*>(pane->GetWidget());
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    // All three tasks at first, so the shorter list at the end can only come from the filter. The
    // names are in sorted order, not in that of the rows.
    ASSERT_EQ(Names(view->GetRowObjects()), (std::vector<std::string>{"Cut A", "Cut C", "Fill B"}));

    // In the explorer: the filter's row clicked, then right-clicked.
    auto* explorer = m_window->findChild<ProjectView*>();
    ASSERT_NE(explorer, nullptr);
    // The filter's row may lie under a collapsed parent, where it would have no rectangle to
    // click.
    explorer->ExpandAll();
    QApplication::processEvents();
    QTreeWidget& tree = *explorer->GetTree();
    QTreeWidgetItem* row = nullptr;
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        // The row is found by the object it stands for and not by its text, which another item
        // could share.
        if (explorer->GetItemObject(**it) == m_cuts) {
            row = *it;
        }
    }
    ASSERT_NE(row, nullptr);
    // Scrolling comes before the rectangle is read, since it changes where the row lies in the
    // viewport.
    tree.scrollToItem(row);
    const QPoint at = tree.visualItemRect(row).center();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The menu acts on the explorer's selection, so a click that went astray is reported here and
    // not as a fault of the menu.
    ASSERT_EQ(explorer->GetSelection(), (ObjectSet{m_cuts}));

    // The menu's "Show in" submenu, its "Gantt View" entry.
    QAction* target = nullptr;
    bool enabled = false;
    // The first function opens the menu and the second one works on it. The menu runs until it is
    // closed, so everything needed from it is taken inside.
    ASSERT_TRUE(test::InNextPopupMenu(
        [&] {
            // Sent to the viewport with the position both in its own coordinates and on the
            // screen, as a right click would deliver it.
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree.viewport(), &event);
        },
        [&](QMenu& menu) {
            for (QAction* entry : menu.actions()) {
                if (entry->menu() != nullptr && entry->menu()->title() == QStringLiteral("Show in")) {
                    for (QAction* candidate : entry->menu()->actions()) {
                        // The entry is compared with the translated class name, so the test does
                        // not depend on the language of the menu.
                        if (candidate->text() == GetClassName(gantt, true)) {
                            target = candidate;
                        }
                    }
                }
            }
            // The menu is closed before the entry is triggered, and the enabled state is read
            // first, as the command may change it.
            menu.close();
            if (target != nullptr) {
                enabled = target->isEnabled();
                target->trigger();
            }
        }));
    ASSERT_NE(target, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(enabled);
    // Two checks: the filter is set on the view's settings, and the rows have really been reduced
    // to the picked cuts.
    EXPECT_EQ(view->GetViewSettings()->activeFilter(), m_cuts);
    EXPECT_EQ(Names(view->GetRowObjects()), (std::vector<std::string>{"Cut A", "Cut C"}));
}

// The button's state is checked with three kinds of view in front, one after the other in the same
// window. Only the map view enables it, and even there a click alone makes no intersection.
TEST_F(OfferedCommandsTest, InsertIntersectionIsDisabledWhereNoIntersectionCanBeDrawnAndMakesNoneAtOnce)
{
    const domain::Project& project = *m_window->GetDocument()->GetProject();
    struct Case {
        const char* front;
        ViewIdType kind;
        bool enabled;
    };
    // The map comes last, so its enabled button also shows that the state follows the view in
    // front and does not stay as the earlier views left it.
    for (const Case& c : {Case{"the Tasks sheet", domain::Task::GetStaticClassId(), false},
                          Case{"the mass-haul view", presentation::MassHaulViewSettings::GetStaticClassId(), false},
                          Case{"the map view", presentation::MapViewSettings::GetStaticClassId(), true}}) {
        SCOPED_TRACE(c.front);
        // The view brought forward and clicked into, as the user starts to work there.
        dock::DockWidget* pane = m_window->NewView(c.kind);
        ASSERT_NE(pane, nullptr);
        QApplication::processEvents();
        QApplication::processEvents();
        // A sheet is clicked in its first cell. The other two are graphical views with a scene;
        // the cast to a reference throws if one of them is not.
        if (auto* sheet = dynamic_cast<ObjectGridView*>(pane->GetWidget())) {
            TableWidget& grid = *sheet->GetGrid();
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                              grid.visualRect(grid.model()->index(0, 0)).center());
        } else {
            auto& view = dynamic_cast<GraphicalView&>(*pane->GetWidget());
            SceneWidget& scene = view.GetSceneWidget();
            // Five pixels in from the bottom right corner: in a scene of 800 by 600 the click
            // lands at (795, 595).
            QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, QPoint(scene.width() - 5, scene.height() - 5));
        }
        QApplication::processEvents();
        // Fetched anew for each view, after the events have run that bring the commands in line
        // with it.
        QToolButton* button = test::ShowCommandButton(*m_window, QStringLiteral("InsertIntersection"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isEnabled(), c.enabled);
        // On the first two views this has no effect, as a disabled button ignores the click. On
        // the map it starts the interactive insertion.
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        // Nothing is made before the two points are drawn.
        EXPECT_EQ(project.GetIntersections().size(), 0U);
        // "Plan" is the fixture's own step, so neither opening the views nor the click added
        // another.
        EXPECT_EQ(m_window->GetDocument()->GetUndoText(), QStringLiteral("Plan"));
        // A checked button means that an insertion is running. The second click ends it, so that
        // it does not reach into the next case or the closing of the window.
        if (button->isChecked()) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
}

}  // namespace
}  // namespace mw::gui
