// The row commands of the Tasks sheet and the Gantt view through the real main window, as
// a user gives them: typed cells, header clicks, ribbon buttons and keys, and their undo.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "domain/TaskTestUtils.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/panels/tasks/ChainTasksDialog.h"
#include "gui/panels/tasks/SplitByStationDialog.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "presentation/views/GanttViewSettings.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

/// A short double-click interval while it lives: a click on a selected cell opens its editor
/// once a double click is ruled out.
class QuickDoubleClickInterval {
public:
    // Member initialisers run before this body, so m_saved already holds the interval that was in
    // force when 50 ms is set. Setting the interval in an initialiser placed before m_saved would
    // save 50 and lose the earlier value.
    QuickDoubleClickInterval() { QApplication::setDoubleClickInterval(50); }
    // A copy would carry the same m_saved, and its destructor would put the old interval back
    // while the first object still counts on 50 ms. Copying is therefore ruled out.
    QuickDoubleClickInterval(const QuickDoubleClickInterval&) = delete;
    QuickDoubleClickInterval& operator=(const QuickDoubleClickInterval&) = delete;
    ~QuickDoubleClickInterval() { QApplication::setDoubleClickInterval(m_saved); }

private:
    // Objects may nest. TypeIntoCell makes one inside the fixture's own, so the inner one saves 50
    // and restores 50, and the outer one restores the interval from before the test.
    int m_saved = QApplication::doubleClickInterval();
};

/// The real main window with the program's dialogs and a road with tasks "Cut 1" ..., each
/// on its own stretch with its own quantity.
class GridRowCommandsWindowTest : public ::testing::Test {
protected:
    // Builds the state every test starts from: a new document with the road, shown in an active
    // window of fixed size. Tests that loop over grids or cases replace this document later, so
    // nothing taken from it here may be kept across such a step.
    GridRowCommandsWindowTest()
    {
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            road = &domain::test::CreateStraightLocation(Project(), "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
        });
        // Keys sent through QApplication::focusWidget() need an active window, because without one
        // there is no focus widget. The same call comes back after dialogs and warnings, which
        // take the activation away.
        QApplication::setActiveWindow(m_window.get());
        m_window->resize(1400, 800);
        m_window->show();
        // EXPECT is used because an ASSERT returns from its function on failure, which googletest
        // does not support in a constructor. A window that never becomes exposed is therefore
        // recorded and the test body still runs.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Closes the window while the other members are still alive. Members go in reverse order of
    // declaration afterwards, so the dialog hooks and the short interval outlast the window.
    ~GridRowCommandsWindowTest() override { test::CloseQuietMainWindow(m_window); }

    MainWindow& Window() { return *m_window; }
    // Looked up on each call instead of being stored, so after NewDocument() it gives the project
    // of the new document. Do not hold its result across a call that replaces the document.
    domain::Project& Project() { return *m_window->GetDocument()->GetProject(); }

    /// A new plan with the road alone, for a test that goes through each grid in turn.
    void NewRoadPlan()
    {
        // Replacing the document also makes the old `road` useless, so it is set again in the
        // transaction below. NewTask places its tasks on `road` and needs it to belong to the
        // current document.
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            road = &domain::test::CreateStraightLocation(Project(), "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
        });
    }

    /// A task on the road from `from` to `to` holding `quantity`, under `parent` (null: at the
    /// top level).
    domain::Task& NewTask(const std::string& name, double from, double to, double quantity,
                          domain::Task* parent = nullptr)
    {
        // The pointer carries the task out of the lambda. The transaction has run the lambda by
        // the time it returns, which is why the pointer can be dereferenced right after it. The
        // reference returned is good as long as the task lives: a delete followed by undo makes a
        // different object.
        domain::Task* task = nullptr;
        test::InDocumentTransaction(*m_window, [&] {
            task = &domain::test::Create<domain::Task>(parent != nullptr ? *parent : *Project().rootTask());
            // An empty name is allowed. One test passes "" to get a task that keeps the name the
            // program gives it, and checks this through autoname().
            task->SetName(name);
            task->location.Set(road);
            task->Add(from, to, quantity, true);
        });
        return *task;
    }

    /// A new plan with "Cut 1" alone: 0-100 on the road, 1000, from 1 to 5 March 2027.
    domain::Task& NewPlanWithOneCut()
    {
        // Starts over with NewRoadPlan(), so task references from an earlier pass of a loop must
        // not be used after this call. The tests that use it count on this cut being the plan's
        // sole task, for instance when they expect GetTasks(true) to have size 1.
        NewRoadPlan();
        domain::Task& cut = NewTask("Cut 1", 0.0, 100.0, 1000.0);
        test::InDocumentTransaction(*m_window, [&] {
            cut.startTime.Set(date::Date(2027, 3, 1));
            cut.finishTime.Set(date::Date(2027, 3, 5));
        });
        return cut;
    }

    /// The grid of `kind` with the columns of a task's stations, quantity and timing.
    ObjectGridView& OpenEntryColumns(const ClassIdType& kind)
    {
        // The order of these columns matters to callers. Name is 0, duration 1, startTime 2,
        // quantity_u 3, startStation_u 4 and endStation_u 5. One test reads the date from column
        // 2, and another pastes two fields at the quantity and expects the second to land in the
        // start station.
        ObjectGridView& view = test::OpenGridView(Window(), kind);
        view.SetColumns({QStringLiteral("name"), QStringLiteral("duration"), QStringLiteral("startTime"),
                         QStringLiteral("quantity_u"), QStringLiteral("startStation_u"),
                         QStringLiteral("endStation_u")});
        // The refresh and the event round let the grid take on the new columns before a caller
        // looks up cells or computes click positions from them.
        view.Refresh();
        QApplication::processEvents();
        return view;
    }

    /// The names of the grid's rows from the top, blank rows and the entry row left out.
    static std::vector<std::string> RowNames(const ObjectGridView& view)
    {
        // Reads the names from the objects and not from the cells, so it shows which tasks the
        // rows stand for and in what order. A cell that draws an outdated text goes unnoticed
        // here; tests that care read the cell's HierarchyItem as well.
        std::vector<std::string> names;
        for (const domain::Object* object : view.GetRowObjects()) {
            names.push_back(object->GetName());
        }
        return names;
    }

    // Finds the row by comparing object pointers from the top, and gives -1 when no row shows the
    // object. Rows without an object yield null, so a null argument would match the first blank
    // row. Rows shift with inserts, sorts and moves, so callers look the row up again just before
    // each use.
    static int FindRow(const ObjectGridView& view, const domain::Object* object)
    {
        for (int row = 0; row < view.GetGrid()->model()->rowCount(); ++row) {
            if (view.GetObjectOfRow(row) == object) {
                return row;
            }
        }
        return -1;
    }

    /// A click on the row's header, which selects the row, at a person's pace: no double
    /// click with the click before.
    static void ClickRowHeader(GraphicalView::Table& grid, int row)
    {
        // With the fixture's interval of 50 ms this waits 60 ms, long enough for two clicks in a
        // row to count as separate ones.
        QTest::qWait(QApplication::doubleClickInterval() + 10);
        // A dialog or warning answered just before may have left another window active, and the
        // keys that tests send after this click need the grid's window to be active.
        QApplication::setActiveWindow(grid.window());
        QHeaderView& rows = *grid.verticalHeader();
        // The point is the middle of the header section in viewport coordinates. Nothing is
        // scrolled here, so the row must already be in view for the click to reach it.
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rows.width() / 2, rows.sectionViewportPosition(row) + rows.sectionSize(row) / 2));
        QApplication::processEvents();
    }

    /// A click on the column's header, which selects the column.
    static void ClickColumnHeader(GraphicalView::Table& grid, int column)
    {
        // Aims at the middle of the section, because a press near the edge between two sections
        // starts a resize instead of a selection. The sort commands then take the selected column
        // as the one to order by.
        QHeaderView& columns = *grid.horizontalHeader();
        QTest::mouseClick(
            columns.viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(columns.sectionViewportPosition(column) + columns.sectionSize(column) / 2, columns.height() / 2));
        QApplication::processEvents();
    }

    /// Clicks the cell, clicks it again to open its editor, types `text` over what it holds
    /// and ends with Enter, as the user types a value.
    static void TypeIntoCell(GraphicalView::Table& grid, int row, int column, const QString& text)
    {
        // An ASSERT that fails in here leaves this helper alone; the calling test carries on with
        // the failure recorded. The checks after the call may then fail as a consequence, so read
        // the first failure first.
        const QuickDoubleClickInterval interval;
        const QModelIndex cell = grid.model()->index(row, column);
        grid.scrollTo(cell);
        // The first click selects the cell. The wait of 70 ms (50 + 20) keeps the second from
        // being taken as a double click, and the second then opens the editor after the interval
        // has passed. That is why the code polls for the index widget instead of expecting it at
        // once.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(cell).center());
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(cell).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid.indexWidget(cell) != nullptr; }));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // Selects the text the editor opened with, so that the typed text replaces it. Without
        // this, typing "5000" into a cell holding 1000 could end up as a mix of both.
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }

    /// Clicks the command's ribbon button, its tab brought up first as the user does.
    void ClickCommand(const char* id)
    {
        // The button is checked for being there and enabled before the click. A disabled button
        // ignores clicks, and the test would then fail later at a place that says nothing about
        // the cause.
        QToolButton* button = test::ShowCommandButton(Window(), QString::fromUtf8(id));
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }

    // Gives the label of the step that undo would take back. Tests compare it before and after an
    // action to see whether a step was committed. Two steps with the same label look alike here,
    // so the tests check the data too.
    std::string UndoText() const { return m_window->GetDocument()->GetUndoText().toStdString(); }

    /// The names of the objects of the rows that the grid draws selected; a selected row
    /// without one counts as "-".
    static std::set<std::string> DrawnSelection(const ObjectGridView& view)
    {
        // The grid reports one index per selected cell, so a selected row comes up once for each
        // column. The set folds these into one name, and also folds rows whose tasks share a name.
        std::set<std::string> names;
        for (const QModelIndex& index : view.GetGrid()->GetSelectedIndexes()) {
            const domain::Object* object = view.GetObjectOfRow(index.row());
            names.insert(object != nullptr ? object->GetName() : "-");
        }
        return names;
    }

    /// The names of the view's selection, which the panes and the commands use.
    static std::set<std::string> UsedSelection(const ObjectGridView& view)
    {
        // Reads the view's own selection, which is kept apart from what the table draws. Comparing
        // the result with DrawnSelection() shows whether the two have drifted apart, as they could
        // after rows are rebuilt.
        std::set<std::string> names;
        for (const domain::Object* object : view.GetSelection()) {
            names.insert(object->GetName());
        }
        return names;
    }

    /// Answers the question before tasks become sum tasks, titled `title`, with Yes or No;
    /// its tree's lines go into `listed`, those below a task indented by one space. `check`
    /// runs while the question waits.
    static test::ModalAnswerer::Answer AnswerSumTaskQuestion(const QString& title, bool yes, QStringList& listed,
                                                             std::function<void()> check = {})
    {
        // `listed` is captured by reference and must outlive the answerer that holds this
        // function. `title` and `yes` are copied, and `check` is moved in, so temporaries are fine
        // for those.
        return [title, yes, &listed, check = std::move(check)](QWidget& modal) {
            auto* tree = modal.findChild<QTreeWidget*>();
            // False means the widget was not taken, which lets Either() offer it to another
            // answer. `listed` is untouched on this path, so an empty list afterwards tells the
            // tests that this question never came.
            if (modal.windowTitle() != title || tree == nullptr) {
                return false;
            }
            // The iterator goes depth first, so each task is followed by what it would lose. A
            // top-level line reads "Task: Fill 2" and a line below it " Material: Earth"; the
            // tests match on that leading space.
            for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
                listed.append(QString((*it)->parent() != nullptr ? 1 : 0, QLatin1Char(' ')) + (*it)->text(0));
            }
            // Must run before the button is clicked, since the click ends the question and lets
            // the command go on. At this point the plan should still be as it was before the
            // command.
            if (check) {
                check();
            }
            // Button texts may carry a mnemonic, as in "&Yes", so the ampersand is removed before
            // the comparison.
            for (QAbstractButton* button : modal.findChildren<QAbstractButton*>()) {
                if (button->text().remove(QLatin1Char('&')) == QLatin1String(yes ? "Yes" : "No")) {
                    button->click();
                }
            }
            return true;
        };
    }

    /// A new project on the road with the material "Earth", which it returns.
    domain::Material& NewRoadProject()
    {
        // Does what NewRoadPlan() does and adds the material. The returned reference belongs to
        // this document, so loops call this at the top of each pass and take the new reference.
        m_window->NewDocument();
        domain::Material* earth = nullptr;
        test::InDocumentTransaction(*m_window, [&] {
            road = &domain::test::CreateStraightLocation(Project(), "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
            earth = &domain::test::Create<domain::Material>(Project());
            earth->SetName("Earth");
        });
        return *earth;
    }

    /// A top-level task with neither stretch nor quantity, for tasks to go under.
    domain::Task& NewSummary(const std::string& name)
    {
        // Sets no location, unlike NewTask(), so the task has no stations of its own. It has
        // nothing that a first child would make it lose, and tests can put tasks under it without
        // any question coming up.
        domain::Task* task = nullptr;
        test::InDocumentTransaction(*m_window, [&] {
            task = &domain::test::Create<domain::Task>(*Project().rootTask());
            task->SetName(name);
        });
        return *task;
    }

    /// Properties of the selection: the Parent row's list, the entry `choice`, Enter.
    void ChooseParentInProperties(const QString& choice)
    {
        // The cast to a reference throws std::bad_cast if the pane holds another kind of widget,
        // which ends the test with a clear error instead of a null pointer further down.
        auto& properties = dynamic_cast<PropertyWidget&>(
            *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("propertyPane"))->GetWidget());
        QTreeWidget& tree = *properties.findChild<QTreeWidget*>();
        QTreeWidgetItem* row = nullptr;
        // Rows are found by the property path kept under Qt::UserRole + 1 and not by their
        // caption. The loop runs to the end and keeps the last row that matches.
        for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
            row = (*it)->data(0, Qt::UserRole + 1).toString() == QLatin1String("taskParent") ? *it : row;
        }
        ASSERT_NE(row, nullptr);
        tree.setCurrentItem(row, 1);
        // Making the row current may already have opened the editor. Calling editItem() again is
        // left out in that case, so the combo box fetched next is the one that is really in use.
        if (tree.indexWidget(tree.indexFromItem(row, 1)) == nullptr) {
            tree.editItem(row, 1);
        }
        auto* editor = qobject_cast<QComboBox*>(tree.indexWidget(tree.indexFromItem(row, 1)));
        ASSERT_NE(editor, nullptr);
        const int index = editor->findText(choice);
        // findText() gives -1 when the choice is not offered. Stopping here matters, because
        // setCurrentIndex(-1) would clear the combo box and Enter would then commit something the
        // test did not mean.
        ASSERT_GE(index, 0) << choice.toStdString();
        editor->setCurrentIndex(index);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    /// Picks `object` in the object picker that opens and clicks OK.
    static test::ModalAnswerer::Answer PickObject(const domain::Object* object)
    {
        // The object is compared by pointer, so the right row is chosen even where names repeat.
        // Widgets that are not this dialog are refused, which allows the sum-task question that
        // follows a pick to reach another answer through Either().
        return [object](QWidget& widget) {
            auto* dialog = qobject_cast<ObjectSelectionDialog*>(&widget);
            if (dialog == nullptr) {
                return false;
            }
            QTreeWidget& tree = *dialog->GetTree();
            for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
                if (ToObject((*it)->data(0, Qt::UserRole)) == object) {
                    tree.setCurrentItem(*it);
                }
            }
            dialog->accept();
            return true;
        };
    }

    /// Both answers in turn: whichever takes the modal widget.
    static test::ModalAnswerer::Answer Either(test::ModalAnswerer::Answer first, test::ModalAnswerer::Answer second)
    {
        // The second answer is asked when the first returns false, so put the narrower one first.
        // Calls may be nested to combine three answers, and the result again returns false for a
        // widget that none of them takes.
        return [first = std::move(first), second = std::move(second)](QWidget& modal) {
            return first(modal) || second(modal);
        };
    }

    /// A hard finish-to-start link from `from` to `to`.
    void Link(domain::Task& from, domain::Task& to)
    {
        // The direction matters to the circle tests: `to` may not start before `from` has
        // finished. The link counts among the successors of `from`, so after Link(c, a) the list
        // c.successors() has one entry and a.successors() has none.
        test::InDocumentTransaction(*m_window, [&] {
            domain::AnnounceCreated(
                new domain::Dependency(from, to, domain::DependencyType::FinishStart, date::Seconds(0), true, true));
        });
    }

    // Looks a column up by its property path, which is the name given to SetColumns(). The result
    // is -1 when the grid does not show that property, so it also depends on the columns set
    // before.
    static int ColumnOf(const ObjectGridView& view, const char* path)
    {
        return static_cast<int>(view.GetColumns().indexOf(QString::fromUtf8(path)));
    }

    // Asks the action and not its ribbon button, so no ribbon tab has to be brought up and the
    // state of the window stays as it is.
    static bool IsEnabled(const char* id)
    {
        return ActionManager::GetInstance()->GetAction(QString::fromUtf8(id))->isEnabled();
    }

    // The order of these members is part of the set-up. The short interval and the dialog hooks
    // are in place before the window is made, and are taken away after it is gone.
    const QuickDoubleClickInterval interval;
    test::ScopedDialogHooks hooks;
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
    // Not owned: the location belongs to the current document. It must be set again after each
    // NewDocument() before NewTask() is called.
    domain::Location* road = nullptr;
};

TEST_F(GridRowCommandsWindowTest, SortAscendingRightAfterATypedValueOrdersTheColumnByWhatItHolds)
{
    struct SortCase {
        const char* column;
        /// What is typed into the first task's cell.
        const char* typed;
        /// The names after Sort ascending, then after Sort descending.
        std::vector<std::string> ascending;
        std::vector<std::string> descending;
    };
    // The typed values are picked so that sorting by an outdated value shows. With 5000 typed over
    // 1000 the quantities are 5000, 2000 and 3000, so ascending gives Cut 2, Cut 3, Cut 1. Sorting
    // by the old 1000 would leave Cut 1 first. "Cut 9" does the same for the names.
    const SortCase cases[] = {
        {"quantity_u", "5000", {"Cut 2", "Cut 3", "Cut 1"}, {"Cut 1", "Cut 3", "Cut 2"}},
        {"name", "Cut 9", {"Cut 2", "Cut 3", "Cut 9"}, {"Cut 9", "Cut 3", "Cut 2"}},
    };
    for (const ClassIdType& kind :
         {domain::Task::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        for (const SortCase& sort : cases) {
            SCOPED_TRACE(std::string(kind == domain::Task::GetStaticClassId() ? "Tasks sheet, " : "Gantt grid, ") +
                         sort.column);
            // Each case needs a plan of its own, because the sorts and the typed value of the case
            // before have changed the order and the data.
            m_window->NewDocument();
            test::InDocumentTransaction(*m_window, [this] {
                road = &domain::test::CreateStraightLocation(Project(), "Road", {0.0, 0.0, 0.0},
                                                             {1000.0, 1000.0, 0.0});
            });
            NewTask("Cut 1", 0.0, 100.0, 1000.0);
            NewTask("Cut 2", 100.0, 200.0, 2000.0);
            NewTask("Cut 3", 200.0, 300.0, 3000.0);
            ObjectGridView& view = test::OpenGridView(Window(), kind);
            view.SetColumns({QStringLiteral("name"), QStringLiteral("quantity_u")});
            view.Refresh();
            QApplication::processEvents();
            GraphicalView::Table& grid = *view.GetGrid();
            const int column = static_cast<int>(view.GetColumns().indexOf(QString::fromUtf8(sort.column)));
            ASSERT_GE(column, 0);
            // Pins the order before any sort. If the rows did not start as Cut 1, Cut 2, Cut 3,
            // the expected orders below would prove nothing about the command.
            ASSERT_EQ(RowNames(view), (std::vector<std::string>{"Cut 1", "Cut 2", "Cut 3"}));

            TypeIntoCell(grid, 0, column, QString::fromUtf8(sort.typed));
            // The typed value has to be committed as its own step before the sort runs. Otherwise
            // the sort might be seen ordering a value that is still in the editor.
            ASSERT_EQ(UndoText(), "Modify object");
            ClickColumnHeader(grid, column);
            ClickCommand("SortAscending");
            EXPECT_EQ(RowNames(view), sort.ascending);
            ClickCommand("SortDescending");
            EXPECT_EQ(RowNames(view), sort.descending);
        }
    }
}

TEST_F(GridRowCommandsWindowTest, AfterADeleteAndItsUndoTheGridDrawsTheSelectionThePanesAndCommandsUse)
{
    // The three ways a user can delete a row. They are run with the same plan and the same checks,
    // so a way that leaves the selection in another state than the others shows up.
    enum class Way { DeleteKey, DeleteButton, DeleteRowButton };
    for (const ClassIdType& kind :
         {domain::Task::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        for (const Way way : {Way::DeleteKey, Way::DeleteButton, Way::DeleteRowButton}) {
            SCOPED_TRACE(std::string(kind == domain::Task::GetStaticClassId() ? "Tasks sheet, " : "Gantt grid, ") +
                         (way == Way::DeleteKey      ? "Delete key"
                          : way == Way::DeleteButton ? "Home > Delete"
                                                     : "Data > Delete row"));
            m_window->NewDocument();
            test::InDocumentTransaction(*m_window, [this] {
                road = &domain::test::CreateStraightLocation(Project(), "Road", {0.0, 0.0, 0.0},
                                                             {1000.0, 1000.0, 0.0});
            });
            NewTask("Cut 1", 0.0, 100.0, 1000.0);
            domain::Task& doomed = NewTask("Cut 2", 100.0, 200.0, 2000.0);
            domain::Task& fill = NewTask("Fill 3", 200.0, 300.0, 3000.0);
            NewTask("Cut 4", 300.0, 400.0, 1000.0);
            // A haul goes with the task: the removal asks first.
            test::InDocumentTransaction(*m_window, [&] { domain::test::CreateHaul(doomed, fill, 500.0); });
            ObjectGridView& view = test::OpenGridView(Window(), kind);
            GraphicalView::Table& grid = *view.GetGrid();
            // The row is selected once, before both answers. The pass that answers Yes has no
            // click of its own and relies on the selection still being there after No.
            ClickRowHeader(grid, FindRow(view, &doomed));
            ASSERT_EQ(UsedSelection(view), std::set<std::string>{"Cut 2"});

            // The removal's list of what goes, answered No and then Yes.
            for (const char* answer : {"No", "Yes"}) {
                SCOPED_TRACE(answer);
                // A new answerer for each pass makes its count start at 0, so the check for 1
                // below holds for each answer by itself. It takes a dialog that contains a tree,
                // and it counts as answered when the named button was found and clicked.
                test::ModalAnswerer answerer([answer](QWidget& modal) {
                    if (qobject_cast<QDialog*>(&modal) == nullptr || modal.findChild<QTreeWidget*>() == nullptr) {
                        return false;
                    }
                    for (QAbstractButton* button : modal.findChildren<QAbstractButton*>()) {
                        if (button->text().remove(QLatin1Char('&')) == QLatin1String(answer)) {
                            button->click();
                            return true;
                        }
                    }
                    return false;
                });
                switch (way) {
                case Way::DeleteKey: QTest::keyClick(&grid, Qt::Key_Delete); break;
                case Way::DeleteButton: ClickCommand("Delete"); break;
                case Way::DeleteRowButton: ClickCommand("DeleteRow"); break;
                }
                QApplication::processEvents();
                EXPECT_EQ(answerer.answered, 1);
                // The string_view makes this a comparison of text. Comparing the `const char*`
                // with the literal directly would compare addresses.
                if (std::string_view(answer) == "No") {
                    // After No the task must still be there and still be selected, both as drawn
                    // and as used. It is an ASSERT because the Yes pass would have nothing to
                    // delete otherwise.
                    ASSERT_EQ(RowNames(view), (std::vector<std::string>{"Cut 1", "Cut 2", "Fill 3", "Cut 4"}));
                    EXPECT_EQ(UsedSelection(view), std::set<std::string>{"Cut 2"});
                    EXPECT_EQ(DrawnSelection(view), std::set<std::string>{"Cut 2"});
                }
            }
            ASSERT_EQ(RowNames(view), (std::vector<std::string>{"Cut 1", "Fill 3", "Cut 4"}));
            // Which row is selected after the removal is left open. What counts is that the grid
            // draws the same selection that the panes and the commands work on.
            EXPECT_EQ(DrawnSelection(view), UsedSelection(view));

            // The user comes back to the grid and undoes.
            QApplication::setActiveWindow(m_window.get());
            // Ctrl+Z is sent to the grid itself, so the grid gets the focus back first, as it
            // would when the user returns to it after the dialog.
            grid.setFocus();
            QTest::keyClick(&grid, Qt::Key_Z, Qt::ControlModifier);
            QApplication::processEvents();
            ASSERT_EQ(RowNames(view), (std::vector<std::string>{"Cut 1", "Cut 2", "Fill 3", "Cut 4"}));
            EXPECT_EQ(DrawnSelection(view), UsedSelection(view));

            // A click on the restored row's header selects it for the panes and the commands;
            // the undo made the task anew.
            const std::vector<domain::Object*> restored = view.GetRowObjects();
            // Uses index 1 of the row objects, which the check above has shown to be Cut 2. The
            // reference `doomed` refers to the deleted task and must not be used from the delete
            // on.
            ClickRowHeader(grid, FindRow(view, restored[1]));
            EXPECT_EQ(UsedSelection(view), std::set<std::string>{"Cut 2"});
            EXPECT_EQ(DrawnSelection(view), std::set<std::string>{"Cut 2"});
            EXPECT_EQ(test::PropertiesPaneText(QStringLiteral("name")), QStringLiteral("Cut 2"));
            EXPECT_TRUE(IsEnabled("Delete"));
        }
    }
}

TEST_F(GridRowCommandsWindowTest, AnIndentThatMakesATaskWithHaulsASumTaskAsksFirstAndNoChangesNothing)
{
    // Together with the two grids and the two answers this gives eight passes. Each builds the
    // whole plan again, since a Yes in one pass strips the fill of its hauls and material.
    enum class Way { Button, Key };
    for (const ClassIdType& kind :
         {domain::Task::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        for (const Way way : {Way::Button, Way::Key}) {
            for (const bool yes : {true, false}) {
                SCOPED_TRACE(std::string(kind == domain::Task::GetStaticClassId() ? "Tasks sheet, " : "Gantt grid, ") +
                             (way == Way::Button ? "Indent button, " : "Alt+Shift+Right, ") + (yes ? "Yes" : "No"));
                m_window->NewDocument();
                domain::Material* earth = nullptr;
                test::InDocumentTransaction(*m_window, [&] {
                    road = &domain::test::CreateStraightLocation(Project(), "Road", {0.0, 0.0, 0.0},
                                                                 {1000.0, 1000.0, 0.0});
                    earth = &domain::test::Create<domain::Material>(Project());
                    earth->SetName("Earth");
                });
                // The order of creation decides what an indent does, because a task goes under the
                // sibling above it. Cut 3 would go under Fill 2, which has much to lose, and Cut 5
                // under Note 4, which has nothing.
                domain::Task& cut = NewTask("Cut 1", 0.0, 100.0, 1000.0);
                domain::Task& fill = NewTask("Fill 2", 100.0, 200.0, 1000.0);
                domain::Task& indented = NewTask("Cut 3", 200.0, 300.0, 1000.0);
                // A task with neither material nor quantity nor hauls.
                domain::Task* note = nullptr;
                test::InDocumentTransaction(*m_window, [&] {
                    note = &domain::test::Create<domain::Task>(*Project().rootTask());
                    note->SetName("Note 4");
                });
                domain::Task& last = NewTask("Cut 5", 300.0, 400.0, 1000.0);
                test::InDocumentTransaction(*m_window, [&] {
                    for (domain::Task* task : {&cut, &fill, &indented, &last}) {
                        task->SetMaterial(earth);
                    }
                    // The dates give the fill a duration of its own, which the question has to
                    // name. Its line is checked below at index 5 of the list.
                    fill.startTime.Set(date::Date(2024, 3, 4));
                    fill.finishTime.Set(date::Date(2024, 3, 8));
                    // Two hauls end at the fill, 600 and 400, which together make up its 1000.
                    // Both have to appear in the question as separate lines.
                    domain::test::CreateHaul(cut, fill, 600.0);
                    domain::test::CreateHaul(indented, fill, 400.0);
                });
                // Guards the second half of the test: if Note 4 had a quantity, an indent under it
                // would have a reason to ask and the check for silence would be wrong.
                ASSERT_FALSE(note->GetQuantity());
                const std::string undoText = UndoText();
                ObjectGridView& view = test::OpenGridView(Window(), kind);
                GraphicalView::Table& grid = *view.GetGrid();

                // Looks the row up on every call, since an indent or outdent in between may have
                // changed what the rows hold. The key is sent to the grid right after the header
                // click that selects the row.
                const auto indent = [&](domain::Task& task) {
                    ClickRowHeader(grid, FindRow(view, &task));
                    if (way == Way::Button) {
                        ClickCommand("Indent");
                    } else {
                        QTest::keyClick(&grid, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
                        QApplication::processEvents();
                    }
                };
                QStringList listed;
                // Lives until the end of the pass, so the later outdent and the second indent are
                // covered by it as well. If either of them asked, the count would go past 1.
                test::ModalAnswerer answerer(AnswerSumTaskQuestion(QStringLiteral("Indent"), yes, listed));
                indent(indented);
                EXPECT_EQ(answerer.answered, 1);
                // The task that would become a sum task, with its material, the quantity and
                // stations it shows no more, its duration and both hauls; its typed name stays.
                ASSERT_EQ(listed.size(), 8) << listed.join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(listed[0], QStringLiteral("Task: Fill 2"));
                EXPECT_EQ(listed[1], QStringLiteral(" Material: Earth"));
                EXPECT_TRUE(listed[2].startsWith(QStringLiteral(" Quantity: "))) << listed[2].toStdString();
                EXPECT_TRUE(listed[3].startsWith(QStringLiteral(" Start station: "))) << listed[3].toStdString();
                EXPECT_TRUE(listed[4].startsWith(QStringLiteral(" End station: "))) << listed[4].toStdString();
                // The prefix \" Duration: \" is 11 characters long with its two spaces, so a size
                // above 11 means that a value stands behind it.
                EXPECT_TRUE(listed[5].startsWith(QStringLiteral(" Duration: ")) && listed[5].size() > 11)
                    << listed[5].toStdString();
                EXPECT_TRUE(listed[6].startsWith(QStringLiteral(" Haul: "))) << listed[6].toStdString();
                EXPECT_TRUE(listed[7].startsWith(QStringLiteral(" Haul: "))) << listed[7].toStdString();
                if (yes) {
                    EXPECT_EQ(UndoText(), "Indent objects");
                    EXPECT_EQ(indented.parent(), &fill);
                    EXPECT_TRUE(fill.IsSumTask());
                    EXPECT_TRUE(fill.incomingHauls.Get().empty());
                    // Its only child outdented again, the task has the quantity it had, and
                    // lost what the question named.
                    ClickRowHeader(grid, FindRow(view, &indented));
                    // Takes the fill's single child away again to see what it has left as an
                    // ordinary task. Its quantity comes back as 1000, while the material and the
                    // hauls, which the question announced as lost, stay gone.
                    ClickCommand("Outdent");
                    ASSERT_EQ(indented.parent(), Project().rootTask());
                    EXPECT_FALSE(fill.IsSumTask());
                    EXPECT_EQ(fill.GetQuantity(), 1000.0);
                    // A task without a material holds the project's null material and not a null
                    // pointer, so the comparison is with nullMaterial().
                    EXPECT_EQ(fill.GetMaterial(), Project().nullMaterial());
                    EXPECT_TRUE(fill.incomingHauls.Get().empty());
                    EXPECT_EQ(answerer.answered, 1);
                } else {
                    // With No, the undo label, the parent, the material, both hauls and the row
                    // order are compared with the state before. The label alone would not show a
                    // change that was made outside of any step.
                    EXPECT_EQ(UndoText(), undoText);
                    EXPECT_EQ(indented.parent(), Project().rootTask());
                    EXPECT_FALSE(fill.IsSumTask());
                    EXPECT_EQ(fill.GetMaterial(), earth);
                    EXPECT_EQ(fill.incomingHauls.Get().size(), 2u);
                    EXPECT_EQ(RowNames(view),
                              (std::vector<std::string>{"Cut 1", "Fill 2", "Cut 3", "Note 4", "Cut 5"}));
                }

                // Under a task that has nothing to lose the indent asks nothing.
                listed.clear();
                indent(last);
                // The count is still 1 from the first indent. This holds for both answers, since
                // after Yes the outdent has put Cut 3 back to the top level and Note 4 is again
                // the sibling above Cut 5.
                EXPECT_EQ(answerer.answered, 1);
                EXPECT_EQ(last.parent(), note);
                EXPECT_EQ(UndoText(), "Indent objects");
            }
        }
    }
}


// Any kind other than the task class is reported as the Gantt grid, so a third kind added to the
// loops needs a case here for its trace to be right.
const char* GridName(const ClassIdType& kind)
{
    return kind == domain::Task::GetStaticClassId() ? "Tasks sheet" : "Gantt grid";
}

/// Answers every message box with OK and keeps its text.
test::ModalAnswerer AcceptMessages(QStringList& texts)
{
    // `texts` is captured by reference and must outlive the returned answerer. Callers keep the
    // answerer in a named variable inside braces, so that it handles messages for just the action
    // in that block.
    return test::ModalAnswerer([&texts](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        // A dialog that is not a message box is left alone, so an unexpected question is not
        // accepted by mistake and does not count as a refusal.
        if (box == nullptr) {
            return false;
        }
        texts.append(box->text());
        box->accept();
        return true;
    });
}

/// What a typed entry may change of a task: its stations, quantity and timing.
std::string TaskData(const domain::Task& task)
{
    // Puts the values in one string, so that a single comparison covers them all and a failure
    // prints both sides in full. Absent values become -1, which keeps them apart from a real 0.
    // The cut from 0 to 100 with 1000 reads \"0-100, 1000\" in its middle. The name is not part of
    // it.
    std::ostringstream text;
    text << task.GetIntervals().size() << " intervals, " << task.GetStartStation().value_or(-1.0) << "-"
         << task.GetEndStation().value_or(-1.0) << ", " << task.GetQuantity().value_or(-1.0) << ", "
         << ToString(task.startTime.Get(), QString(), false).toStdString() << ", "
         << ToString(task.duration.Get(), nullptr).toStdString();
    return text.str();
}

TEST_F(GridRowCommandsWindowTest, TextACellCannotReadIsRefusedWithWhatItTakesAndTheTaskKeepsItsData)
{
    struct Entry {
        const char* column;
        const char* typed;
        /// The start of the refusal; empty where the value reads but does not fit.
        const char* refusal;
    };
    // \"12OO\" ends in two letters O, not zeros. Typed into a cell it is refused with another
    // message than unreadable text, so its expected start is empty. Since every string starts with
    // the empty one, that case checks just that one message came.
    const Entry entries[] = {
        {"startStation_u", "abc", "\"abc\" cannot be read here. Type a number with or without a unit, such as \""},
        {"quantity_u", "abc", "\"abc\" cannot be read here. Type a number with or without a unit, such as \""},
        {"endStation_u", "12OO", ""},
        {"duration", "abc", "\"abc\" cannot be read here. Type a duration, such as \""},
        {"startTime", "1.3.2027", "\"1.3.2027\" cannot be read here. Type a date, such as \""},
    };
    for (const ClassIdType& kind :
         {domain::Task::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        SCOPED_TRACE(GridName(kind));
        domain::Task& cut = NewPlanWithOneCut();
        const std::string data = TaskData(cut);
        ObjectGridView& view = OpenEntryColumns(kind);
        GraphicalView::Table& grid = *view.GetGrid();
        const std::string undo = UndoText();
        // The same entries go first into the existing task's row and then into the entry row,
        // which is the grid's last row. No step may be left behind in either case, so one plan and
        // one set of saved values serve both rounds.
        for (const bool entryRow : {false, true}) {
            for (const Entry& entry : entries) {
                SCOPED_TRACE(std::string(entry.column) + " " + entry.typed + (entryRow ? " in the entry row" : ""));
                const int column = static_cast<int>(view.GetColumns().indexOf(QString::fromUtf8(entry.column)));
                ASSERT_GE(column, 0);
                QStringList shown;
                {
                    // The answerer is limited to this block, which includes a short wait, so a
                    // warning that comes up after the editor has closed is still caught and
                    // counted.
                    const test::ModalAnswerer answerer = AcceptMessages(shown);
                    TypeIntoCell(grid, entryRow ? grid.model()->rowCount() - 1 : FindRow(view, &cut), column,
                                 QString::fromUtf8(entry.typed));
                    QTest::qWait(50);
                }
                // The user comes back to the window from the warning.
                QApplication::setActiveWindow(&Window());
                QApplication::processEvents();
                // Exactly one message is expected: none would mean that the text vanished
                // silently, and two that the refusal was reported twice. The list is joined into
                // the output so a failure shows what came.
                EXPECT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
                // value(0) gives an empty string when the list is empty, where operator[] would
                // run past the end. The test can thus go on to the data checks even if no message
                // came.
                EXPECT_TRUE(shown.value(0).startsWith(QString::fromUtf8(entry.refusal))) << shown.value(0).toStdString();
                EXPECT_EQ(TaskData(cut), data);
                // Refused text in the entry row must not leave a half-made task behind, so the
                // plan still has the cut alone.
                EXPECT_EQ(Project().GetTasks(true).size(), 1u);
                EXPECT_EQ(UndoText(), undo);
            }
        }
    }
}

TEST_F(GridRowCommandsWindowTest, TextThePropertiesPaneCannotReadIsRefusedAndTheTaskKeepsItsData)
{
    domain::Task& cut = NewTask("Cut 1", 0.0, 100.0, 1000.0);
    const std::string data = TaskData(cut);
    ObjectGridView& view = test::OpenGridView(Window(), domain::Task::GetStaticClassId());
    ClickRowHeader(*view.GetGrid(), FindRow(view, &cut));
    ASSERT_EQ(UsedSelection(view), std::set<std::string>{"Cut 1"});
    const std::string undo = UndoText();
    auto& properties = dynamic_cast<PropertyWidget&>(
        *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("propertyPane"))->GetWidget());
    QTreeWidget& tree = *properties.findChild<QTreeWidget*>();
    // Here the wording of the messages is not compared, only their number. The value 150 for
    // completion differs from the other entries in that it is a readable number and is still
    // refused.
    const struct {
        const char* path;
        const char* typed;
    } entries[] = {{"startStation_u", "abc"}, {"quantity_u", "abc"}, {"endStation_u", "12OO"}, {"completion", "150"}};
    for (const auto& entry : entries) {
        SCOPED_TRACE(std::string(entry.path) + " " + entry.typed);
        QTreeWidgetItem* row = nullptr;
        // The row is searched again for each entry, because the pane may have rebuilt its items
        // after the previous one, which would leave an old item pointer dangling.
        for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
            if ((*it)->data(0, Qt::UserRole + 1).toString() == QString::fromUtf8(entry.path)) {
                row = *it;
            }
        }
        ASSERT_NE(row, nullptr);
        // Keeps the text that the pane shows before the edit. After the refusal the row must show
        // it again, and not the text that was typed.
        const QString before = row->data(1, Qt::DisplayRole).toString();
        QStringList shown;
        {
            const test::ModalAnswerer answerer = AcceptMessages(shown);
            tree.scrollToItem(row);
            tree.setCurrentItem(row, 1);
            tree.editItem(row, 1);
            QWidget* editor = tree.indexWidget(tree.indexFromItem(row, 1));
            ASSERT_NE(editor, nullptr);
            // An editor made of several widgets can pass its focus on to an inner field through a
            // focus proxy. Keys sent to the outer widget would not reach that field, so the proxy
            // is used where there is one.
            QWidget* field = editor->focusProxy() != nullptr ? editor->focusProxy() : editor;
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, QString::fromUtf8(entry.typed));
            QTest::keyClick(field, Qt::Key_Return);
            QTest::qWait(50);
            QApplication::processEvents();
        }
        EXPECT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(TaskData(cut), data);
        EXPECT_EQ(UndoText(), undo);
        // The pane is read anew, since a refusal that keeps the task's data but leaves \"abc\" on
        // show would mislead the user.
        EXPECT_EQ(test::PropertiesPaneText(QString::fromUtf8(entry.path)), before);
    }
}

TEST_F(GridRowCommandsWindowTest, PastedTextACellCannotReadIsRefusedNamingTheCellAndNothingChanges)
{
    struct Paste {
        /// The cell the paste starts at.
        const char* column;
        const char* text;
        /// The start of the refusal: what cannot be read, or why the value does not fit.
        const char* refusal;
        /// The cell that refused and the text it shows, as its line of the refusal names them.
        const char* cell;
    };
    // In the last case the tab splits the text into two cells. \"250\" would go into the quantity
    // where the paste starts and \"abc\" into the next column, the start station, so the refusal
    // names that cell. The %1 stands for the row number and is filled in at the check.
    const Paste pastes[] = {
        {"quantity_u", "abc", "\"abc\" cannot be read here. Type a number with or without a unit, such as \"",
         "\"Quantity\" in row %1 cannot take \"abc\"."},
        {"startStation_u", "abc", "\"abc\" cannot be read here. Type a number with or without a unit, such as \"",
         "\"Start station\" in row %1 cannot take \"abc\"."},
        // The plan's stations carry no unit: "OO" is none the program knows.
        {"endStation_u", "12OO", "\"12OO\" cannot be read here. Type a number with or without a unit, such as \"",
         "\"End station\" in row %1 cannot take \"12OO\"."},
        {"duration", "abc", "\"abc\" cannot be read here. Type a duration, such as \"",
         "\"Duration\" in row %1 cannot take \"abc\"."},
        {"startTime", "1.3.2027", "\"1.3.2027\" cannot be read here. Type a date, such as \"",
         "\"Start\" in row %1 cannot take \"1.3.2027\"."},
        // One field that cannot be read refuses the whole paste: the readable quantity stays out too.
        {"quantity_u", "250\tabc", "\"abc\" cannot be read here. Type a number with or without a unit, such as \"",
         "\"Start station\" in row %1 cannot take \"abc\"."},
    };
    for (const ClassIdType& kind :
         {domain::Task::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        SCOPED_TRACE(GridName(kind));
        domain::Task& cut = NewPlanWithOneCut();
        const std::string data = TaskData(cut);
        ObjectGridView& view = OpenEntryColumns(kind);
        GraphicalView::Table& grid = *view.GetGrid();
        const std::string undo = UndoText();
        const int quantityColumn = static_cast<int>(view.GetColumns().indexOf(QStringLiteral("quantity_u")));
        // Sets the clipboard, selects the target cell with one click and sends Ctrl+V to the grid
        // straight after it. The wait before the click keeps it apart from the click of the
        // previous paste, and the activation is needed because a warning may have taken it.
        const auto pasteInto = [&](int row, int column, const QString& text) {
            QApplication::clipboard()->setText(text);
            const QModelIndex cell = grid.model()->index(row, column);
            grid.scrollTo(cell);
            QTest::qWait(QApplication::doubleClickInterval() + 20);
            QApplication::setActiveWindow(&Window());
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(cell).center());
            QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
            QApplication::processEvents();
        };
        for (const bool entryRow : {false, true}) {
            // A lambda and not a fixed number, so each use sees the rows as they are then. The
            // entry row is the last one, and it moves down by one when a paste turns it into a
            // task.
            const auto targetRow = [&] { return entryRow ? grid.model()->rowCount() - 1 : FindRow(view, &cut); };
            const int rows = grid.model()->rowCount();
            // Messages count rows from 1. The plan has one task, so the cut at index 0 is \"row
            // 1\" and the entry row at index 1 is \"row 2\".
            const QString rowTitle = QString::number(targetRow() + 1);
            for (const Paste& paste : pastes) {
                SCOPED_TRACE(std::string(paste.column) + " " + paste.text + (entryRow ? " in the entry row" : ""));
                const int column = static_cast<int>(view.GetColumns().indexOf(QString::fromUtf8(paste.column)));
                ASSERT_GE(column, 0);
                // Remembers the text of the quantity cell in the target row. In the case of
                // \"250\\tabc\" the first field can be read, and this is how the test sees that it
                // was not left in the cell.
                const QString shownQuantity = grid.model()->index(targetRow(), quantityColumn).data().toString();
                QStringList shown;
                {
                    const test::ModalAnswerer answerer = AcceptMessages(shown);
                    pasteInto(targetRow(), column, QString::fromUtf8(paste.text));
                    QTest::qWait(50);
                }
                QApplication::setActiveWindow(&Window());
                QApplication::processEvents();
                ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(shown[0].startsWith(QString::fromUtf8(paste.refusal))) << shown[0].toStdString();
                // The message has two parts: why the text was refused at the start, and which cell
                // refused it on the last line. The text between them is left open, so the example
                // value in it may change freely.
                EXPECT_TRUE(shown[0].endsWith(QStringLiteral("\nThe cell ") + QString::fromUtf8(paste.cell).arg(rowTitle)))
                    << shown[0].toStdString();
                EXPECT_EQ(TaskData(cut), data);
                EXPECT_EQ(Project().GetTasks(true).size(), 1u);
                EXPECT_EQ(UndoText(), undo);
                EXPECT_EQ(grid.model()->rowCount(), rows);
                EXPECT_EQ(grid.model()->index(targetRow(), quantityColumn).data().toString(), shownQuantity);
            }
            // Text the cells read goes in as one step, which Ctrl+Z takes back.
            QStringList shown;
            {
                const test::ModalAnswerer answerer = AcceptMessages(shown);
                pasteInto(targetRow(), quantityColumn, QStringLiteral("250"));
            }
            EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(UndoText(), "Paste");
            // After a paste into the entry row the new task takes that row's old index, rows - 1,
            // and a new entry row follows below it. For the other round the cut itself was
            // changed.
            const auto* pasted = dynamic_cast<const domain::Task*>(entryRow ? view.GetObjectOfRow(rows - 1) : &cut);
            ASSERT_NE(pasted, nullptr);
            EXPECT_EQ(pasted->GetQuantity().value_or(-1.0), 250.0);
            EXPECT_EQ(Project().GetTasks(true).size(), entryRow ? 2u : 1u);
            // Returns to the state at the start of the round, which the checks below confirm. The
            // second round uses the same cut and the same saved label, so it depends on this undo.
            QTest::keyClick(&grid, Qt::Key_Z, Qt::ControlModifier);
            QApplication::processEvents();
            EXPECT_EQ(TaskData(cut), data);
            EXPECT_EQ(Project().GetTasks(true).size(), 1u);
            EXPECT_EQ(UndoText(), undo);
        }
    }
}

TEST_F(GridRowCommandsWindowTest, ARowCopiedInADateFormatTheLocaleDoesNotReadPastesIntoTheEntryRowWhole)
{
    // The grids show dates in the chosen format; the locale's own formats do not read it.
    struct Restore {
        // Keeps a copy of all preferences, and the destructor writes it back. This also happens
        // when an ASSERT leaves the test early, so the changed date format does not reach the
        // tests that run afterwards.
        Preferences saved = GetPreferences();
        ~Restore() { GetPreferences() = saved; }
    } restore;
    GetPreferences().dateTimeFormat = QStringLiteral("M/d/yy");
    // Makes sure the test has something to show. If the locale could read \"3/1/27\" by itself,
    // the paste would work even without the chosen format being used for reading.
    ASSERT_FALSE(QLocale().toDate(QStringLiteral("3/1/27"), QLocale::ShortFormat).isValid());
    for (const ClassIdType& kind :
         {domain::Task::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        SCOPED_TRACE(GridName(kind));
        domain::Task& cut = NewPlanWithOneCut();
        ObjectGridView& view = OpenEntryColumns(kind);
        GraphicalView::Table& grid = *view.GetGrid();
        // Column 2 is the start time as set by OpenEntryColumns(). The cut starts on 1 March 2027,
        // which in \"M/d/yy\" is \"3/1/27\", so this shows that the grid follows the preference
        // before its text is copied.
        ASSERT_EQ(grid.model()->index(FindRow(view, &cut), 2).data().toString(), QStringLiteral("3/1/27"));
        const std::string undo = UndoText();
        ClickRowHeader(grid, FindRow(view, &cut));
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        const int entry = grid.model()->rowCount() - 1;
        QStringList shown;
        {
            const test::ModalAnswerer answerer = AcceptMessages(shown);
            QTest::qWait(QApplication::doubleClickInterval() + 20);
            // The click goes to the first cell of the entry row, because the paste starts at the
            // selected cell. The fields of the copied row then land in the columns they came from.
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                              grid.visualRect(grid.model()->index(entry, 0)).center());
            QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
            QApplication::processEvents();
        }
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(Project().GetTasks(true).size(), 2u);
        const auto* copy = dynamic_cast<const domain::Task*>(view.GetObjectOfRow(entry));
        ASSERT_NE(copy, nullptr);
        // Compares stations, quantity, start and duration in one go. A start date that was lost or
        // read with month and day swapped would make the two strings differ.
        EXPECT_EQ(TaskData(*copy), TaskData(cut));
        EXPECT_EQ(UndoText(), "Paste");
        QTest::keyClick(&grid, Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(Project().GetTasks(true).size(), 1u);
        EXPECT_EQ(UndoText(), undo);
    }
}

TEST_F(GridRowCommandsWindowTest, ARowWithAQuantityCopiedFromAGridWithoutMaterialsSaysWhatItsPasteInTheEntryRowLacks)
{
    for (const ClassIdType& kind :
         {domain::Task::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        SCOPED_TRACE(GridName(kind));
        domain::Task& cut = NewPlanWithOneCut();
        // The material brings the unit with it, so the quantity now reads \"1000 m3\" and is
        // copied that way. A new task in the entry row has no material, and so no unit that the
        // text could be matched with.
        test::InDocumentTransaction(Window(), [&] {
            auto& earth = domain::test::Create<domain::Material>(Project());
            earth.SetName("Earth");
            earth.SetUnit("m3");
            cut.material.Set(&earth);
        });
        // The grid shows the quantity in the material's unit, and no Material column.
        ObjectGridView& view = OpenEntryColumns(kind);
        // The test depends on the grid lacking this column. With it, the copied row would carry
        // the material along and the paste would have no reason to fail.
        ASSERT_EQ(view.GetColumns().indexOf(QStringLiteral("material")), -1);
        GraphicalView::Table& grid = *view.GetGrid();
        const std::string undo = UndoText();
        ClickRowHeader(grid, FindRow(view, &cut));
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        ASSERT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("m3")));
        const int entry = grid.model()->rowCount() - 1;
        QStringList shown;
        {
            const test::ModalAnswerer answerer = AcceptMessages(shown);
            QTest::qWait(QApplication::doubleClickInterval() + 20);
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                              grid.visualRect(grid.model()->index(entry, 0)).center());
            QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
            QApplication::processEvents();
        }
        ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
        // The whole text is compared, as it has to tell the user what is missing, how to give it,
        // and which cell refused. With one task in the plan the entry row has index 1, so the
        // message says row 2.
        EXPECT_EQ(shown.front(),
                  QStringLiteral("Incompatible units\nThe task has no material, which gives its quantity the unit. "
                                 "Give the task its material first, in a Material column or in Properties.\n"
                                 "The cell \"Quantity\" in row %1 cannot take \"1000 m3\".")
                      .arg(entry + 1));
        // Nothing of the refused row stays.
        EXPECT_EQ(Project().GetTasks(true).size(), 1u);
        EXPECT_EQ(UndoText(), undo);
    }
}

TEST_F(GridRowCommandsWindowTest, ACopiedInnerRowPastedOntoAnotherRowGivesItTheNameNotTheDepth)
{
    for (const ClassIdType& kind :
         {domain::Task::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        SCOPED_TRACE(GridName(kind));
        NewRoadPlan();
        domain::Task& earth = NewTask("Earth 1", 0.0, 100.0, 1000.0);
        // Earth 2 is one level below Earth 1, and Fill 3 is at the top level. The copied name
        // therefore comes from a deeper row than the one it is pasted onto.
        domain::Task& inner = NewTask("Earth 2", 0.0, 50.0, 500.0, &earth);
        domain::Task& fill = NewTask("Fill 3", 100.0, 200.0, 300.0);
        ObjectGridView& view = OpenEntryColumns(kind);
        GraphicalView::Table& grid = *view.GetGrid();
        const int name = ColumnOf(view, "name");
        ClickRowHeader(grid, FindRow(view, &inner));
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        ClickRowHeader(grid, FindRow(view, &fill));
        QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(fill.GetName(), "Earth 2");
        // The pasted name must not bring its depth along. If it did, Fill 3 would move below
        // another task instead of staying under the root.
        EXPECT_EQ(fill.parent(), Project().rootTask());
        // Reads the text the cell itself holds, which can differ from the task's name. It is
        // checked before and after a refresh, so both the directly updated cell and the rebuilt
        // one are covered.
        const auto shownName = [&] {
            return grid.GetData(FindRow(view, &fill), name).value<HierarchyItem>().text.toStdString();
        };
        EXPECT_EQ(shownName(), "Earth 2");
        view.Refresh();
        QApplication::processEvents();
        EXPECT_EQ(shownName(), "Earth 2");
        EXPECT_EQ(UndoText(), "Paste");
    }
}

TEST_F(GridRowCommandsWindowTest, AValueTypedIntoASelectedColumnMakesNoTaskOfTheBlankRowsItCovers)
{
    for (const ClassIdType& kind :
         {domain::Task::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        SCOPED_TRACE(GridName(kind));
        NewRoadPlan();
        NewTask("Cut 1", 0.0, 100.0, 1000.0);
        domain::Task& second = NewTask("Cut 2", 100.0, 200.0, 2000.0);
        ObjectGridView& view = test::OpenGridView(Window(), kind);
        view.SetColumns({QStringLiteral("name"), QStringLiteral("quantity_u")});
        view.Refresh();
        QApplication::processEvents();
        GraphicalView::Table& grid = *view.GetGrid();
        // Two blank rows above the second task.
        ClickRowHeader(grid, FindRow(view, &second));
        // Each insert puts a blank row above the selected one and pushes Cut 2 down. That is why
        // its row is looked up and clicked again before the second insert.
        ClickCommand("InsertRow");
        ClickRowHeader(grid, FindRow(view, &second));
        ClickCommand("InsertRow");
        // Two tasks, two blank rows and the entry row make five.
        ASSERT_EQ(grid.model()->rowCount(), 5);
        // The Name column selected whole; a click into it opens the editor of the cell.
        ClickColumnHeader(grid, 0);
        const QModelIndex cell = grid.model()->index(FindRow(view, &second), 0);
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        // One click is enough here, as the header click has already selected the cell. The editor
        // opens once the double-click interval has passed, so the code waits for it.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(cell).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid.indexWidget(cell) != nullptr; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Cut"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        // The value goes to every task in the selected column, so both are now called \"Cut\". The
        // blank rows in the selection get nothing: the plan still has two tasks, and the change is
        // a single step.
        EXPECT_EQ(RowNames(view), (std::vector<std::string>{"Cut", "Cut"}));
        EXPECT_EQ(Project().GetTasks(true).size(), 2u);
        EXPECT_EQ(UndoText(), "Modify object");
    }
}

TEST_F(GridRowCommandsWindowTest, ASortPutsBlankCellsAfterTheValuesBothWaysAndKeepsTheOrderOfEqualValues)
{
    for (const ClassIdType& kind :
         {domain::Task::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        SCOPED_TRACE(GridName(kind));
        NewRoadPlan();
        NewTask("Cut 1", 0.0, 100.0, 1000.0);
        // Cut 2 and Cut 5 get a quantity of 1 here, but it no longer shows once they have a child.
        // They stand between the other tasks so that a sort has to move them.
        domain::Task& blank = NewTask("Cut 2", 100.0, 200.0, 1.0);
        NewTask("Cut 3", 200.0, 300.0, 1000.0);
        NewTask("Cut 4", 300.0, 400.0, 500.0);
        domain::Task& blankToo = NewTask("Cut 5", 400.0, 500.0, 1.0);
        NewTask("Cut 6", 500.0, 600.0, 500.0);
        // Summaries over one task each read no quantity.
        test::InDocumentTransaction(*m_window, [&] {
            for (domain::Task* summary : {&blank, &blankToo}) {
                domain::Task& child = domain::test::Create<domain::Task>(*summary);
                child.SetName(summary->GetName() + " part");
            }
        });
        ObjectGridView& view = test::OpenGridView(Window(), kind);
        view.SetColumns({QStringLiteral("name"), QStringLiteral("quantity_u")});
        view.Refresh();
        QApplication::processEvents();
        ClickColumnHeader(*view.GetGrid(), 1);
        ClickCommand("SortAscending");
        // First the two tasks with 500, then the two with 1000, then the ones without a quantity.
        // Cut 4 stays before Cut 6 and Cut 1 before Cut 3, as they were. Each part stays directly
        // below its summary, so the rows move as whole groups.
        EXPECT_EQ(RowNames(view), (std::vector<std::string>{"Cut 4", "Cut 6", "Cut 1", "Cut 3", "Cut 2", "Cut 2 part",
                                                            "Cut 5", "Cut 5 part"}));
        ClickCommand("SortDescending");
        // Descending is not the ascending list turned round. The groups of 1000 and 500 change
        // places, but within each the earlier order stays, and the blank ones are still last.
        EXPECT_EQ(RowNames(view), (std::vector<std::string>{"Cut 1", "Cut 3", "Cut 4", "Cut 6", "Cut 2", "Cut 2 part",
                                                            "Cut 5", "Cut 5 part"}));
    }
}

TEST_F(GridRowCommandsWindowTest, AfterAddToSummaryTaskTheGridDrawsTheMovedTasksSelected)
{
    for (const ClassIdType& kind :
         {domain::Task::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        SCOPED_TRACE(GridName(kind));
        NewRoadPlan();
        domain::Task& summary = NewTask("Sum", 0.0, 100.0, 1.0);
        // The child makes \"Sum\" a sum task before the command runs. Moving more tasks under it
        // then takes nothing from it, and the picker is the one dialog to answer.
        test::InDocumentTransaction(*m_window, [&] { domain::test::Create<domain::Task>(summary).SetName("Part"); });
        NewTask("Cut 1", 100.0, 200.0, 1000.0);
        NewTask("Cut 2", 200.0, 300.0, 1000.0);
        domain::Task& third = NewTask("Cut 3", 300.0, 400.0, 1000.0);
        domain::Task& fourth = NewTask("Cut 4", 400.0, 500.0, 1000.0);
        ObjectGridView& view = test::OpenGridView(Window(), kind);
        GraphicalView::Table& grid = *view.GetGrid();
        ClickRowHeader(grid, FindRow(view, &third));
        QHeaderView& rows = *grid.verticalHeader();
        const int last = FindRow(view, &fourth);
        // A Shift click extends the selection from the row clicked before, so it covers Cut 3 and
        // Cut 4. It does not go through ClickRowHeader(), which clicks without a modifier and
        // would start a new selection.
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          QPoint(rows.width() / 2, rows.sectionViewportPosition(last) + rows.sectionSize(last) / 2));
        QApplication::processEvents();
        const std::set<std::string> moved{"Cut 3", "Cut 4"};
        ASSERT_EQ(DrawnSelection(view), moved);
        {
            const test::ModalAnswerer answerer(PickObject(&summary));
            ClickCommand("AddToSumTask");
            EXPECT_EQ(answerer.answered, 1);
        }
        QApplication::processEvents();
        ASSERT_EQ(third.GetTaskParent(), &summary);
        // The move takes both rows to another place in the grid. The selection has to follow the
        // tasks, both as drawn and as used, and not stay at the old row numbers.
        EXPECT_EQ(DrawnSelection(view), moved);
        EXPECT_EQ(UsedSelection(view), moved);
        // The undo moves the rows back again, which is a second chance for the drawn selection to
        // stay behind. Both selections must still name the two tasks.
        QTest::keyClick(&Window(), Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(DrawnSelection(view), moved);
        EXPECT_EQ(UsedSelection(view), moved);
    }
}

TEST_F(GridRowCommandsWindowTest, AnIndentRightAfterATaskTypedIntoTheEntryRowAsksBeforeAnythingChanges)
{
    domain::Material& earth = NewRoadProject();
    domain::Task& cut = NewTask("Cut 1", 0.0, 100.0, 1000.0);
    domain::Task& fill = NewTask("Fill 2", 100.0, 200.0, 1000.0);
    domain::Task& indented = NewTask("Cut 3", 200.0, 300.0, 1000.0);
    test::InDocumentTransaction(*m_window, [&] {
        for (domain::Task* task : {&cut, &fill, &indented}) {
            task->SetMaterial(&earth);
        }
        domain::test::CreateHaul(cut, fill, 600.0);
        domain::test::CreateHaul(indented, fill, 400.0);
    });
    ObjectGridView& view = test::OpenGridView(Window(), presentation::GanttViewSettings::GetStaticClassId());
    GraphicalView::Table& grid = *view.GetGrid();

    // A task typed into the entry row: Ctrl+End, Home, the name, Enter.
    grid.setFocus();
    // Ctrl+End goes to the last cell of the last row, which is the entry row, and Home then to its
    // first cell, the name.
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_Home);
    // The first key opens the cell's editor, which takes the rest.
    QTest::keyClick(&grid, 'H');
    // The rest of the name goes to the widget that now has the focus, the editor opened by the
    // letter H. Together they give \"Haul road 2\".
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("aul road 2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(RowNames(view), (std::vector<std::string>{"Cut 1", "Fill 2", "Cut 3", "Haul road 2"}));

    const serialization::ObjectManager& objects = Project().GetManager().GetObjectManager();
    // Counts the objects removed from the project so far. Comparing it later shows a command that
    // tries its change out and takes it back: the hauls would look the same afterwards, but the
    // count would have gone up.
    const std::uint64_t removals = objects.GetRemovalCount();
    const std::string undoText = UndoText();
    // No comes first and must leave everything as it was, because Yes then runs on the same plan
    // and not on a new one.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        // While the question waits, the plan is as it was: no haul was taken away and put back.
        int checked = 0;
        QStringList listed;
        // These checks run while the dialog is still open. They are EXPECTs, so a failure is
        // recorded and the dialog still gets its answer instead of staying open.
        test::ModalAnswerer answerer(AnswerSumTaskQuestion(QStringLiteral("Indent"), yes, listed, [&] {
            EXPECT_EQ(objects.GetRemovalCount(), removals);
            EXPECT_EQ(fill.incomingHauls.Get().size(), 2u);
            EXPECT_EQ(fill.GetMaterial(), &earth);
            EXPECT_EQ(indented.parent(), Project().rootTask());
            ++checked;
        }));
        ClickRowHeader(grid, FindRow(view, &indented));
        ClickCommand("Indent");
        EXPECT_EQ(answerer.answered, 1);
        // Shows that the checks inside the question really ran. If the question had another title,
        // they would be skipped without a failure of their own.
        EXPECT_EQ(checked, 1);
        ASSERT_FALSE(listed.empty());
        EXPECT_EQ(listed[0], QStringLiteral("Task: Fill 2"));
        if (!yes) {
            EXPECT_EQ(objects.GetRemovalCount(), removals);
            EXPECT_EQ(UndoText(), undoText);
            EXPECT_EQ(RowNames(view), (std::vector<std::string>{"Cut 1", "Fill 2", "Cut 3", "Haul road 2"}));
        }
    }
    EXPECT_EQ(UndoText(), "Indent objects");
    EXPECT_EQ(indented.parent(), &fill);
    EXPECT_TRUE(fill.incomingHauls.Get().empty());
    // The order of the rows is the same as before although Cut 3 is now a child. As the only child
    // of Fill 2 it is listed right below it, where it stood already.
    EXPECT_EQ(RowNames(view), (std::vector<std::string>{"Cut 1", "Fill 2", "Cut 3", "Haul road 2"}));
}

TEST_F(GridRowCommandsWindowTest, EveryCommandThatMakesATaskWithHaulsASumTaskAsksFirstAndNoChangesNothing)
{
    enum class Way { OutdentButton, OutdentKey, TypedName, ExplorerDrop, ExplorerPaste };
    const struct {
        Way way;
        const char* what;
        /// The question's title, and the step that Yes commits.
        const char* title;
        const char* undoText;
    } cases[] = {
        // Fill 3 adopts Cut 4, the sibling after it.
        {Way::OutdentButton, "Outdent button", "Outdent", "Outdent objects"},
        {Way::OutdentKey, "Alt+Shift+Left", "Outdent", "Outdent objects"},
        // Four leading spaces indent Cut 4 under Fill 3.
        {Way::TypedName, "name typed with leading spaces", "Indent", "Modify object"},
        {Way::ExplorerDrop, "Cut 4 dropped onto Fill 3 in the explorer", "Drag and drop", "Item dragged and dropped"},
        {Way::ExplorerPaste, "Cut 1 copied and pasted onto Fill 3 in the explorer", "Paste", "Paste 1 object(s)"},
    };
    for (const auto& c : cases) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (yes ? ", Yes" : ", No"));
            domain::Material& earth = NewRoadProject();
            domain::Task& cut = NewTask("Cut 1", 0.0, 100.0, 1000.0);
            // Sum 2 holds Fill 3 and Cut 4, in that order. Outdenting Fill 3 leaves Cut 4 behind
            // it, so it becomes a child of Fill 3, and the indent of Cut 4 and the drop onto Fill
            // 3 lead to the same result.
            domain::Task* sum = &NewSummary("Sum 2");
            domain::Task& fill = NewTask("Fill 3", 100.0, 200.0, 1000.0, sum);
            domain::Task& sibling = NewTask("Cut 4", 200.0, 300.0, 1000.0, sum);
            test::InDocumentTransaction(*m_window, [&] {
                for (domain::Task* task : {&cut, &fill, &sibling}) {
                    task->SetMaterial(&earth);
                }
                domain::test::CreateHaul(cut, fill, 600.0);
            });
            ObjectGridView& view = test::OpenGridView(Window(), presentation::GanttViewSettings::GetStaticClassId());
            GraphicalView::Table& grid = *view.GetGrid();
            auto& explorer = dynamic_cast<ProjectView&>(
                *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("projectExplorer"))->GetWidget());
            QTreeWidget& tree = *explorer.GetTree();
            // Clicks need the position of an item on the screen, and an item below a collapsed
            // parent has none.
            tree.expandAll();
            // Returns the item or null. The check is an EXPECT because an ASSERT cannot be used in
            // a function that returns a value; callers that need the item check it for null
            // themselves.
            const auto item = [&](const char* name) {
                const QList<QTreeWidgetItem*> found =
                    tree.findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive);
                EXPECT_EQ(found.size(), 1) << name;
                return found.value(0);
            };
            const auto clickItem = [&](const char* name) {
                QTreeWidgetItem* found = item(name);
                ASSERT_NE(found, nullptr);
                tree.scrollToItem(found);
                QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier,
                                  tree.visualItemRect(found).center());
                QApplication::processEvents();
            };
            const std::vector<std::string> rows{"Cut 1", "Sum 2", "Fill 3", "Cut 4"};
            ASSERT_EQ(RowNames(view), rows);
            const std::string undoText = UndoText();

            QStringList listed;
            test::ModalAnswerer answerer(AnswerSumTaskQuestion(QString::fromUtf8(c.title), yes, listed));
            switch (c.way) {
            case Way::OutdentButton:
                ClickRowHeader(grid, FindRow(view, &fill));
                ClickCommand("Outdent");
                break;
            case Way::OutdentKey:
                ClickRowHeader(grid, FindRow(view, &fill));
                QTest::keyClick(&grid, Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier);
                QApplication::processEvents();
                break;
            case Way::TypedName:
                // The name stays the same apart from the four spaces in front, so any change of
                // the plan comes from the spaces. With No, they must not be left in the name or in
                // the cell either.
                TypeIntoCell(grid, FindRow(view, &sibling), ColumnOf(view, "name"), QStringLiteral("    Cut 4"));
                break;
            case Way::ExplorerDrop: {
                // What the tree's drop does with the dragged item.
                QTreeWidgetItem* dragged = item("Cut 4");
                ASSERT_NE(dragged, nullptr);
                // Taking the item out of its parent and inserting it below Fill 3 is what the tree
                // widget itself does on a drop, so no mouse drag has to be played. The tree has
                // then changed before the plan has, and the wait gives the explorer time to ask
                // and react.
                QTreeWidgetItem* taken = dragged->parent()->takeChild(dragged->parent()->indexOfChild(dragged));
                item("Fill 3")->insertChild(0, taken);
                QTest::qWait(50);
                break;
            }
            case Way::ExplorerPaste:
                // Copies Cut 1, which is outside the summary, and pastes it onto Fill 3. The paste
                // would add a task, so with No the count of four tasks is checked as well.
                clickItem("Cut 1");
                ClickCommand("Copy");
                clickItem("Fill 3");
                ClickCommand("Paste");
                break;
            }
            QApplication::processEvents();
            EXPECT_EQ(answerer.answered, 1);
            // The task that would become a sum task, with what it would lose: its material, the
            // quantity it shows, and its haul.
            ASSERT_FALSE(listed.empty());
            EXPECT_EQ(listed[0], QStringLiteral("Task: Fill 3"));
            EXPECT_TRUE(listed.contains(QStringLiteral(" Material: Earth"))) << listed.join(QLatin1Char('|')).toStdString();
            // The fill has one haul, the 600 from Cut 1, and it must be named exactly once.
            EXPECT_EQ(std::count_if(listed.begin(), listed.end(),
                                    [](const QString& line) { return line.startsWith(QStringLiteral(" Haul: ")); }),
                      1);
            EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const QString& line) {
                return line.startsWith(QStringLiteral(" Quantity: "));
            }));
            if (yes) {
                EXPECT_EQ(UndoText(), c.undoText);
                EXPECT_TRUE(fill.IsSumTask());
                EXPECT_EQ(fill.GetMaterial(), Project().nullMaterial());
                EXPECT_TRUE(fill.incomingHauls.Get().empty());
            } else {
                EXPECT_EQ(UndoText(), undoText);
                EXPECT_FALSE(fill.IsSumTask());
                EXPECT_EQ(fill.parent(), sum);
                EXPECT_EQ(sibling.parent(), sum);
                EXPECT_EQ(sibling.GetName(), "Cut 4");
                EXPECT_EQ(fill.GetMaterial(), &earth);
                EXPECT_EQ(fill.incomingHauls.Get().size(), 1u);
                // Gives the views time to go back to the plan's state. After a declined drop the
                // item has already been moved in the tree, so the explorer has to put it back.
                QTest::qWait(20);
                EXPECT_EQ(RowNames(view), rows);
                EXPECT_EQ(Project().GetTasks(true).size(), 4u);
                // Reads the cell and not the task, as the grid might still draw the name with its
                // leading spaces although the task never took it.
                EXPECT_EQ(grid.GetData(FindRow(view, &sibling), ColumnOf(view, "name")).value<HierarchyItem>().text,
                          QStringLiteral("Cut 4"));
                ASSERT_NE(item("Cut 4"), nullptr);
                // The tree must show Cut 4 below Sum 2 again. This matters most for the drop,
                // where the item was moved before the question came.
                EXPECT_EQ(item("Cut 4")->parent(), item("Sum 2"));
            }
        }
    }
}

TEST_F(GridRowCommandsWindowTest, TasksGivenOneParentInPropertiesKeepTheirOrder)
{
    for (const ClassIdType& kind :
         {domain::Task::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        SCOPED_TRACE(kind == domain::Task::GetStaticClassId() ? "Tasks sheet" : "Gantt grid");
        NewRoadProject();
        domain::Task* first = &NewSummary("Sum A");
        std::vector<domain::Task*> moved;
        for (int i = 1; i <= 4; ++i) {
            // The stretches follow the number: Cut 1 runs from 100 to 200 and Cut 4 from 400 to
            // 500. The order of `moved` is the order in the plan, which the final checks compare
            // with.
            moved.push_back(&NewTask("Cut " + std::to_string(i), i * 100.0, i * 100.0 + 100.0, 1000.0, first));
        }
        domain::Task* second = &NewSummary("Sum B");
        NewTask("Fill 5", 600.0, 700.0, 1000.0, second);
        ObjectGridView& view = test::OpenGridView(Window(), kind);
        GraphicalView::Table& grid = *view.GetGrid();
        ASSERT_EQ(RowNames(view), (std::vector<std::string>{"Sum A", "Cut 1", "Cut 2", "Cut 3", "Cut 4", "Sum B",
                                                            "Fill 5"}));

        // The four rows from the first header to the last with Shift.
        ClickRowHeader(grid, FindRow(view, moved.front()));
        QHeaderView& headers = *grid.verticalHeader();
        const int last = FindRow(view, moved.back());
        QTest::mouseClick(headers.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          QPoint(headers.width() / 2, headers.sectionViewportPosition(last) + headers.sectionSize(last) / 2));
        QApplication::processEvents();
        const std::set<std::string> names{"Cut 1", "Cut 2", "Cut 3", "Cut 4"};
        ASSERT_EQ(UsedSelection(view), names);

        // No answerer is set up, because Sum B already has a child and loses nothing by getting
        // more.
        ChooseParentInProperties(QStringLiteral("Sum B"));
        ASSERT_EQ(UndoText(), "Changed: Parent");

        // The child that was there first stays first, and the four follow in their old order. A
        // move that put each task in front, or went through the selection backwards, would give
        // another list.
        EXPECT_EQ(second->GetTasks(false), (domain::TaskList{second->GetTasks(false).front(), moved[0], moved[1],
                                                             moved[2], moved[3]}));
        EXPECT_EQ(RowNames(view), (std::vector<std::string>{"Sum A", "Sum B", "Fill 5", "Cut 1", "Cut 2", "Cut 3",
                                                            "Cut 4"}));
        EXPECT_EQ(UsedSelection(view), names);
        EXPECT_EQ(DrawnSelection(view), names);
    }
}

TEST_F(GridRowCommandsWindowTest, ASplitOffPartLandsRightAfterTheTaskItWasSplitFromInEveryViewAndTheFile)
{
    NewRoadProject();
    domain::Task* sum = &NewSummary("Sum A");
    domain::Task& before = NewTask("Cut 1", 0.0, 100.0, 1000.0, sum);
    domain::Task& split = NewTask("Cut 2", 100.0, 200.0, 1000.0, sum);
    domain::Task& after = NewTask("Cut 3", 200.0, 300.0, 1000.0, sum);
    // The grids are opened before the split, so the test sees how open views take in the new task
    // and not how they load a finished plan.
    ObjectGridView& sheet = test::OpenGridView(Window(), domain::Task::GetStaticClassId());
    ObjectGridView& gantt = test::OpenGridView(Window(), presentation::GanttViewSettings::GetStaticClassId());
    ClickRowHeader(*gantt.GetGrid(), FindRow(gantt, &split));
    {
        // Accepts the dialog as it opens. The place of the split is thus whatever the dialog
        // proposes, and the checks below do not depend on a certain station.
        test::ModalAnswerer answerer(test::ClickOk<SplitByStationDialog>());
        ClickCommand("SplitTasksByStation");
        EXPECT_EQ(answerer.answered, 1);
    }
    ASSERT_EQ(UndoText(), "Split tasks by station");
    const domain::TaskList tasks = sum->GetTasks(false);
    ASSERT_EQ(tasks.size(), 4u);
    // Finds the new task whether it comes before or after Cut 3. If it is in the wrong place, the
    // order check below fails, and not the checks on the part itself.
    domain::Task* part = tasks[2] != &after ? tasks[2] : tasks[3];
    ASSERT_NE(part, &before);
    ASSERT_NE(part, &split);
    // Shows that it is really the split-off part: it starts at the station where the remaining
    // task now ends.
    EXPECT_EQ(part->GetStartStation(), split.GetEndStation());
    const std::vector<domain::Object*> order{sum, &before, &split, part, &after};
    EXPECT_EQ(tasks, (domain::TaskList{&before, &split, part, &after}));
    EXPECT_EQ(gantt.GetRowObjects(), order);
    // Brings the sheet to the front again before it is read, since the Gantt view was the last one
    // opened. The reference taken earlier is still the one that is read.
    test::OpenGridView(Window(), domain::Task::GetStaticClassId());
    EXPECT_EQ(sheet.GetRowObjects(), order);
    auto& explorer = dynamic_cast<ProjectView&>(
        *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("projectExplorer"))->GetWidget());
    QTreeWidget& tree = *explorer.GetTree();
    const QList<QTreeWidgetItem*> found = tree.findItems(QStringLiteral("Sum A"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    QStringList children;
    for (int i = 0; i < found.front()->childCount(); ++i) {
        children.append(found.front()->child(i)->text(0));
    }
    EXPECT_EQ(children, (QStringList{QStringLiteral("Cut 1"), QStringLiteral("Cut 2"),
                                     QString::fromStdString(part->GetName()), QStringLiteral("Cut 3")}));

    // The saved file, opened again, has that order.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("split.mwproj"));
    m_window->GetDocument()->Save(file);
    const Document reopened(file, true);
    std::vector<std::pair<double, double>> stretches;
    // Goes through the tasks in the order of the reopened project. Tasks without a start station
    // are skipped, which leaves the four that lie on the road.
    for (const domain::Task* task : reopened.GetProject()->GetTasks(true)) {
        if (task->GetStartStation()) {
            stretches.emplace_back(*task->GetStartStation(), *task->GetEndStation());
        }
    }
    ASSERT_EQ(stretches.size(), 4u);
    // The first and last stretch are known in full. Of the two halves just the outer ends are
    // fixed, 100 and 200, because the dialog chose the station between them.
    EXPECT_EQ(stretches[0], std::make_pair(0.0, 100.0));
    EXPECT_EQ(stretches[1].first, 100.0);
    EXPECT_EQ(stretches[2].second, 200.0);
    EXPECT_EQ(stretches[3], std::make_pair(200.0, 300.0));
}

/// Whether the row's first cell lies wholly within the grid's viewport.
bool IsRowInSight(const GraphicalView::Table& grid, int row)
{
    // visualRect() is empty for an invalid index, which counts as not in sight. A row that is cut
    // off at the edge of the viewport does not count either, as the whole cell has to fit.
    const QRect cell = grid.visualRect(grid.model()->index(row, 0));
    return cell.isValid() && grid.viewport()->rect().contains(cell);
}

TEST_F(GridRowCommandsWindowTest, ATaskTypedIntoTheEntryRowOfALongPlanStaysInSightThroughUndoAndRedo)
{
    for (const ClassIdType& kind :
         {domain::Task::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        const bool sheet = kind == domain::Task::GetStaticClassId();
        SCOPED_TRACE(sheet ? "Tasks sheet" : "Gantt grid");
        NewRoadPlan();
        test::InDocumentTransaction(*m_window, [this] {
            // Eighty tasks of 10 each, from 0 to 800, are more rows than the window can show. The
            // end of the grid is then in view only if the grid has scrolled there.
            for (int i = 0; i < 80; ++i) {
                auto& task = domain::test::Create<domain::Task>(*Project().rootTask());
                task.SetName("Cut " + std::to_string(i + 1));
                task.location.Set(road);
                task.Add(i * 10.0, i * 10.0 + 10.0, 100.0, true);
            }
        });
        ObjectGridView& view = test::OpenGridView(Window(), kind);
        GraphicalView::Table& grid = *view.GetGrid();

        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&grid, Qt::Key_Home);
        QTest::keyClick(&grid, 'N');
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ew cut"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(UndoText(), "Modify object");
        // The new task has to be the last one, since the check below takes the row above the entry
        // row for it.
        ASSERT_EQ(RowNames(view).back(), "New cut");
        const auto expectInSight = [&](const char* when, bool made) {
            SCOPED_TRACE(when);
            QApplication::processEvents();
            const int rows = grid.model()->rowCount();
            // With the new task there are 81 tasks and the entry row, so 82 rows; after the undo
            // it is 80 tasks and 81 rows. A failed ASSERT leaves this lambda only, and the next
            // step still runs.
            ASSERT_EQ(rows, made ? 82 : 81);
            EXPECT_TRUE(IsRowInSight(grid, rows - 1)) << "entry row";
            EXPECT_TRUE(IsRowInSight(grid, rows - 2)) << "last task's row";
        };
        expectInSight("typed", true);
        // Undo and redo are sent to the window and not to the grid, so nothing but the command
        // itself can cause the grid to scroll.
        QTest::keyClick(&Window(), Qt::Key_Z, Qt::ControlModifier);
        expectInSight("undone", false);
        QTest::keyClick(&Window(), Qt::Key_Y, Qt::ControlModifier);
        expectInSight("redone", true);
    }
}

/// The lines the sum-task question lists for a task, below its own line.
bool Lists(const QStringList& listed, const QString& start)
{
    // Compares the start of the lines, as the values behind it depend on formats and units that
    // these tests do not fix. The search text needs the leading space that AnswerSumTaskQuestion()
    // puts in front of such lines.
    return std::any_of(listed.begin(), listed.end(), [&start](const QString& line) { return line.startsWith(start); });
}

TEST_F(GridRowCommandsWindowTest, EveryOtherWayToGiveATaskItsFirstChildAsksNamingAllItLosesAndNoChangesNothing)
{
    enum class Way { PropertiesParent, AddToSummaryTask, NewTask };
    const struct {
        Way way;
        const char* what;
        /// The question's title, and the step that Yes commits.
        const char* title;
        const char* undoText;
    } cases[] = {
        {Way::PropertiesParent, "Properties > Parent of Cut 3 set to the fill", "Parent", "Changed: Parent"},
        {Way::AddToSummaryTask, "Add to summary task of Cut 3 with the fill chosen", "Add to summary task",
         "Add to summary task"},
        {Way::NewTask, "New Task with the fill selected", "New Task", "New Task"},
    };
    for (const auto& c : cases) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (yes ? ", Yes" : ", No"));
            domain::Material& earth = NewRoadProject();
            domain::Task& cut = NewTask("Cut 1", 0.0, 100.0, 1000.0);
            // The fill keeps the name the program gives it, which counts by material.
            domain::Task& fill = NewTask("", 100.0, 200.0, 1000.0);
            domain::Task& moved = NewTask("Cut 3", 200.0, 300.0, 1000.0);
            test::InDocumentTransaction(*m_window, [&] {
                for (domain::Task* task : {&cut, &fill, &moved}) {
                    task->SetMaterial(&earth);
                }
                domain::test::CreateHaul(cut, fill, 600.0);
            });
            // Taken after the materials are set, because the automatic name depends on the
            // material. A name read earlier would not match the one the question shows.
            const std::string fillName = fill.GetName();
            const std::string fillData = TaskData(fill);
            // The question has to list the name as lost only for a task that the program named, so
            // the test makes sure that the fill is one.
            ASSERT_TRUE(fill.autoname());
            ObjectGridView& view = test::OpenGridView(Window(), presentation::GanttViewSettings::GetStaticClassId());
            GraphicalView::Table& grid = *view.GetGrid();
            const std::string undoText = UndoText();

            QStringList listed;
            int asked = 0;
            // The picker comes up for \"Add to summary task\" alone. In the other two cases
            // PickObject() never gets its dialog, and the question goes straight to the second
            // answer.
            test::ModalAnswerer answerer(
                Either(PickObject(&fill), AnswerSumTaskQuestion(QString::fromUtf8(c.title), yes, listed, [&] {
                           // Nothing has changed while the question waits.
                           EXPECT_EQ(fill.GetMaterial(), &earth);
                           EXPECT_EQ(fill.incomingHauls.Get().size(), 1u);
                           ++asked;
                       })));
            switch (c.way) {
            case Way::PropertiesParent:
                ClickRowHeader(grid, FindRow(view, &moved));
                ChooseParentInProperties(QString::fromStdString(fillName));
                break;
            case Way::AddToSummaryTask:
                ClickRowHeader(grid, FindRow(view, &moved));
                ClickCommand("AddToSumTask");
                break;
            case Way::NewTask:
                ClickRowHeader(grid, FindRow(view, &fill));
                // Triggers the action directly instead of clicking a ribbon button. It works on
                // the selected row, so the header click before it is needed to make the fill the
                // parent.
                ActionManager::GetInstance()->GetAction(QStringLiteral("NewTask"))->trigger();
                QApplication::processEvents();
                break;
            }
            QApplication::processEvents();
            // Uses a counter of its own, since the answerer's count would also include the object
            // picker.
            EXPECT_EQ(asked, 1);
            // The task with all it would lose: its automatic name, material, quantity,
            // stations and haul.
            const QString all = listed.join(QLatin1Char('|'));
            ASSERT_FALSE(listed.empty());
            EXPECT_EQ(listed[0], QStringLiteral("Task: ") + QString::fromStdString(fillName));
            EXPECT_TRUE(listed.contains(QStringLiteral(" Name: %1, which changes").arg(QString::fromStdString(fillName))))
                << all.toStdString();
            EXPECT_TRUE(listed.contains(QStringLiteral(" Material: Earth"))) << all.toStdString();
            for (const char* start : {" Quantity: ", " Start station: ", " End station: "}) {
                EXPECT_TRUE(Lists(listed, QString::fromUtf8(start))) << start << all.toStdString();
            }
            EXPECT_EQ(std::count_if(listed.begin(), listed.end(),
                                    [](const QString& line) { return line.startsWith(QStringLiteral(" Haul: ")); }),
                      1);
            if (yes) {
                EXPECT_EQ(UndoText(), c.undoText);
                EXPECT_TRUE(fill.IsSumTask());
                EXPECT_EQ(fill.material.GetStored(), Project().nullMaterial());
            } else {
                EXPECT_EQ(UndoText(), undoText);
                // Matters for \"New Task\" above all: with No, no task may be left in the plan,
                // neither under the fill nor at the top level.
                EXPECT_EQ(Project().GetTasks(true).size(), 3u);
                EXPECT_FALSE(fill.IsSumTask());
                EXPECT_EQ(moved.parent(), Project().rootTask());
                EXPECT_EQ(fill.material.GetStored(), &earth);
                EXPECT_EQ(fill.incomingHauls.Get().size(), 1u);
                EXPECT_EQ(fill.GetName(), fillName);
                EXPECT_EQ(TaskData(fill), fillData);
            }
        }
    }
}

TEST_F(GridRowCommandsWindowTest, AMoveThatWouldCloseACircleIsRefusedNamingTheTasksBeforeAnyQuestion)
{
    enum class Way { Indent, TypedName, AddToSummaryTask, ExplorerDrop };
    const struct {
        Way way;
        const char* what;
        /// Whether the link runs from the fill to the moved task, else the other way.
        bool fromFill;
        const char* title;
        const char* refusal;
    } cases[] = {
        {Way::Indent, "Indent under a task it follows", true, "Indent",
         "\"Cut 3\" cannot go under \"Fill 2\": a dependency links them"},
        {Way::Indent, "Indent under a task it precedes", false, "Indent",
         "\"Cut 3\" cannot go under \"Fill 2\": a dependency links them"},
        {Way::TypedName, "\"    Cut 3\" typed into its name", false, "Indent",
         "\"Cut 3\" cannot go under \"Fill 2\": a dependency links them"},
        {Way::AddToSummaryTask, "Add to summary task with the task itself chosen", true, "Add to summary task",
         "\"Cut 3\" cannot be its own summary task."},
        {Way::ExplorerDrop, "a drop in the explorer onto a task it follows", true, "Drag and drop",
         "\"Cut 3\" cannot go under \"Fill 2\": a dependency links them"},
    };
    for (const ClassIdType& kind :
         {domain::Task::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(GridName(kind)) + ", " + c.what);
            domain::Material& earth = NewRoadProject();
            domain::Task& cut = NewTask("Cut 1", 0.0, 100.0, 1000.0);
            domain::Task& fill = NewTask("Fill 2", 100.0, 200.0, 1000.0);
            domain::Task& moved = NewTask("Cut 3", 200.0, 300.0, 1000.0);
            test::InDocumentTransaction(*m_window, [&] {
                for (domain::Task* task : {&cut, &fill, &moved}) {
                    task->SetMaterial(&earth);
                }
                domain::test::CreateHaul(cut, fill, 600.0);
            });
            // The direction decides which of the two waits for the other. Both are covered for the
            // indent, as a link in either direction would close a circle once one task contains
            // the other.
            if (c.fromFill) {
                Link(fill, moved);
            } else {
                Link(moved, fill);
            }
            ObjectGridView& view = test::OpenGridView(Window(), kind);
            GraphicalView::Table& grid = *view.GetGrid();
            const std::string undoText = UndoText();

            QStringList listed;
            QStringList shown;
            // Picks the moved task itself as its summary task where the picker opens, and keeps
            // every message with its title. The question is not expected at all. It is still
            // answered, with No, so that it shows up in `listed` instead of blocking the test.
            test::ModalAnswerer answerer(Either(Either(PickObject(&moved),
                                                       [&shown](QWidget& modal) {
                                                           auto* box = qobject_cast<QMessageBox*>(&modal);
                                                           if (box == nullptr) {
                                                               return false;
                                                           }
                                                           shown.append(box->windowTitle() + QStringLiteral(": ") +
                                                                        box->text());
                                                           box->accept();
                                                           return true;
                                                       }),
                                                AnswerSumTaskQuestion(QString::fromUtf8(c.title), false, listed)));
            if (c.way == Way::ExplorerDrop) {
                // What the tree's drop does with the dragged item.
                auto& explorer = dynamic_cast<ProjectView&>(
                    *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("projectExplorer"))->GetWidget());
                QTreeWidget& tree = *explorer.GetTree();
                tree.expandAll();
                const QList<QTreeWidgetItem*> dragged =
                    tree.findItems(QStringLiteral("Cut 3"), Qt::MatchExactly | Qt::MatchRecursive);
                const QList<QTreeWidgetItem*> target =
                    tree.findItems(QStringLiteral("Fill 2"), Qt::MatchExactly | Qt::MatchRecursive);
                ASSERT_EQ(dragged.size(), 1);
                ASSERT_EQ(target.size(), 1);
                // The tree already shows Cut 3 below Fill 2 when the explorer reacts to the move,
                // so the refusal has to come from the plan's side and leave the task where it is.
                QTreeWidgetItem* taken = dragged[0]->parent()->takeChild(dragged[0]->parent()->indexOfChild(dragged[0]));
                target[0]->insertChild(0, taken);
            } else if (c.way == Way::TypedName) {
                TypeIntoCell(grid, FindRow(view, &moved), ColumnOf(view, "name"), QStringLiteral("    Cut 3"));
            } else {
                ClickRowHeader(grid, FindRow(view, &moved));
                // The command runs with Cut 3 selected, so Cut 3 is the one to be moved in both
                // ways.
                ClickCommand(c.way == Way::Indent ? "Indent" : "AddToSumTask");
            }
            // The reaction to a drop may come after the event that caused it, so the messages are
            // read after a short wait.
            QTest::qWait(30);
            // No question came first: the refusal alone, under the command's title, names the
            // tasks; nothing changed.
            EXPECT_TRUE(listed.empty()) << listed.join(QLatin1Char('|')).toStdString();
            ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(shown[0].startsWith(QString::fromUtf8(c.title) + QStringLiteral(": ") +
                                            QString::fromUtf8(c.refusal)))
                << shown[0].toStdString();
            EXPECT_EQ(UndoText(), undoText);
            EXPECT_EQ(moved.parent(), Project().rootTask());
            EXPECT_EQ(fill.material.GetStored(), &earth);
            EXPECT_EQ(fill.incomingHauls.Get().size(), 1u);
            EXPECT_EQ(RowNames(view), (std::vector<std::string>{"Cut 1", "Fill 2", "Cut 3"}));
        }
    }
}

TEST_F(GridRowCommandsWindowTest, ChainTasksThatWouldCloseACircleSaysWhichLinkInTheDialogAndMakesNothing)
{
    NewRoadProject();
    domain::Task& a = NewTask("Cut 1", 0.0, 100.0, 1000.0);
    domain::Task& b = NewTask("Cut 2", 100.0, 200.0, 1000.0);
    domain::Task& c = NewTask("Cut 3", 200.0, 300.0, 1000.0);
    // The link from Cut 3 to Cut 1 is there beforehand. Chaining the rows would add Cut 1 to Cut
    // 2, which is fine, and then Cut 2 to Cut 3, which closes the circle. That second link is the
    // one the message has to name.
    Link(c, a);
    ObjectGridView& view = test::OpenGridView(Window(), presentation::GanttViewSettings::GetStaticClassId());
    GraphicalView::Table& grid = *view.GetGrid();
    ClickRowHeader(grid, FindRow(view, &a));
    QHeaderView& rows = *grid.verticalHeader();
    const int last = FindRow(view, &c);
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(rows.width() / 2, rows.sectionViewportPosition(last) + rows.sectionSize(last) / 2));
    QApplication::processEvents();
    const std::string undoText = UndoText();

    // OK in the dialog, the message it shows, and then the dialog again, still open: Cancel.
    QStringList shown;
    // Looks for visible message boxes among all widgets, so it also finds one that is not offered
    // to the answerer. Each is closed once its text is taken and is then no longer visible, so a
    // later call does not count it again.
    const auto takeMessages = [&shown] {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box != nullptr && box->isVisible()) {
                shown.append(box->text());
                box->close();
            }
        }
    };
    int dialogs = 0;
    test::ModalAnswerer answerer([&](QWidget& modal) {
        if (qobject_cast<QMessageBox*>(&modal) != nullptr) {
            takeMessages();
            return true;
        }
        auto* dialog = qobject_cast<ChainTasksDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        // The counter goes up here, so it is 1 for the first visit and 2 for the second. The first
        // visit therefore clicks OK, and the second collects the message and clicks Cancel.
        if (dialogs++ > 0) {
            takeMessages();
        }
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        buttons->button(dialogs == 1 ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        return true;
    });
    ClickCommand("ChainTasks");
    QTest::qWait(30);
    takeMessages();
    // Two visits mean that the dialog was still open after the refusal, so the user can change the
    // choice without starting again.
    EXPECT_EQ(dialogs, 2);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("A link from \"Cut 2\" to \"Cut 3\" would close a circle")))
        << shown[0].toStdString();
    EXPECT_EQ(UndoText(), undoText);
    // The link from Cut 1 to Cut 2 would have been possible by itself. It must not stay behind
    // when the chain as a whole is refused, so the link made in the set-up is the only one left.
    EXPECT_TRUE(a.successors().empty());
    EXPECT_TRUE(b.successors().empty());
    EXPECT_EQ(c.successors().size(), 1u);
}

TEST_F(GridRowCommandsWindowTest, AnIndentWhoseRowsChangeWhileItsQuestionWaitsAsksAgainAboutWhatItWouldDoNow)
{
    domain::Material& earth = NewRoadProject();
    domain::Task& cut = NewTask("Cut 1", 0.0, 100.0, 1000.0);
    domain::Task& fill = NewTask("Fill 2", 100.0, 200.0, 1000.0);
    domain::Task& indented = NewTask("Cut 3", 200.0, 300.0, 1000.0);
    test::InDocumentTransaction(*m_window, [&] {
        for (domain::Task* task : {&cut, &fill, &indented}) {
            task->SetMaterial(&earth);
        }
        domain::test::CreateHaul(cut, fill, 600.0);
    });
    ObjectGridView& view = test::OpenGridView(Window(), presentation::GanttViewSettings::GetStaticClassId());
    GraphicalView::Table& grid = *view.GetGrid();
    const std::string undoText = UndoText();

    // While the first question waits, another task comes in right above Cut 3 (as an edit
    // elsewhere or a file handed over would make it), and the grid shows it.
    domain::Task* between = nullptr;
    QStringList first;
    QStringList second;
    int asked = 0;
    // The counter picks the answer. It is raised inside the check, which runs when the question
    // with the right title is up, so other modal widgets do not move the test on to the second
    // answer.
    test::ModalAnswerer answerer([&](QWidget& modal) {
        if (asked == 0) {
            return AnswerSumTaskQuestion(QStringLiteral("Indent"), true, first, [&] {
                between = &NewTask("Fill 9", 300.0, 400.0, 500.0);
                // Puts the new task right in front of Cut 3 among the root's children. Fill 9 is
                // then the sibling above it, and the indent that was asked about for Fill 2 would
                // now lead somewhere else.
                test::InDocumentTransaction(*m_window, [&] { Project().rootTask()->MoveChild(*between, &indented); });
                QTest::qWait(30);
                ++asked;
            })(modal);
        }
        return AnswerSumTaskQuestion(QStringLiteral("Indent"), false, second, [&] { ++asked; })(modal);
    });
    ClickRowHeader(grid, FindRow(view, &indented));
    ClickCommand("Indent");
    QTest::qWait(30);
    ASSERT_NE(between, nullptr);
    ASSERT_EQ(RowNames(view), (std::vector<std::string>{"Cut 1", "Fill 2", "Fill 9", "Cut 3"}));
    // Yes was to Fill 2 taking Cut 3; the indent now puts Cut 3 under Fill 9, which it names
    // and which is declined. Nothing moved.
    EXPECT_EQ(asked, 2);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], QStringLiteral("Task: Fill 2"));
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second[0], QStringLiteral("Task: Fill 9"));
    // Yes to the first question must not be used for the second, and so neither Cut 3 nor Fill 9
    // has moved. Fill 2 keeps its material and haul although it was the subject of the Yes.
    EXPECT_EQ(indented.parent(), Project().rootTask());
    EXPECT_EQ(between->parent(), Project().rootTask());
    EXPECT_EQ(fill.material.GetStored(), &earth);
    EXPECT_EQ(fill.incomingHauls.Get().size(), 1u);
    // The label from before cannot be expected here, as adding Fill 9 during the question was a
    // change of its own. What can be checked is that the indent did not commit a step.
    EXPECT_NE(UndoText(), "Indent objects");
}

TEST_F(GridRowCommandsWindowTest, AParentChosenInTheGridsParentColumnAsksOrRefusesBeforeAnythingChanges)
{
    enum class Linked { None, FromFill };
    for (const ClassIdType& kind :
         {domain::Task::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        // Three combinations are enough. With a link the move is refused before a question comes,
        // so the answer plays no part and No is not run for it.
        for (const auto& [link, yes] : {std::pair{Linked::None, false}, std::pair{Linked::None, true},
                                        std::pair{Linked::FromFill, true}}) {
            SCOPED_TRACE(std::string(GridName(kind)) + (link == Linked::FromFill ? ", linked" : "") +
                         (yes ? ", Yes" : ", No"));
            domain::Material& earth = NewRoadProject();
            domain::Task& cut = NewTask("Cut 1", 0.0, 100.0, 1000.0);
            domain::Task& fill = NewTask("Fill 2", 100.0, 200.0, 1000.0);
            domain::Task& moved = NewTask("Cut 3", 200.0, 300.0, 1000.0);
            test::InDocumentTransaction(*m_window, [&] {
                for (domain::Task* task : {&cut, &fill, &moved}) {
                    task->SetMaterial(&earth);
                }
                domain::test::CreateHaul(cut, fill, 600.0);
            });
            if (link == Linked::FromFill) {
                Link(fill, moved);
            }
            ObjectGridView& view = test::OpenGridView(Window(), kind);
            view.SetColumns({QStringLiteral("name"), QStringLiteral("taskParent")});
            view.Refresh();
            QApplication::processEvents();
            GraphicalView::Table& grid = *view.GetGrid();
            const std::string undoText = UndoText();

            QStringList listed;
            QStringList shown;
            test::ModalAnswerer answerer(Either(AnswerSumTaskQuestion(QStringLiteral("Parent"), yes, listed),
                                                [&shown](QWidget& modal) {
                                                    auto* box = qobject_cast<QMessageBox*>(&modal);
                                                    if (box == nullptr) {
                                                        return false;
                                                    }
                                                    shown.append(box->text());
                                                    box->accept();
                                                    return true;
                                                }));
            // The Parent cell's list: Fill 2, Enter.
            const QModelIndex cell = grid.model()->index(FindRow(view, &moved), ColumnOf(view, "taskParent"));
            grid.scrollTo(cell);
            // Opens the editor as TypeIntoCell() does, with one click to select and a second,
            // separate one to edit. That helper is not used because this cell has a list to choose
            // from and not a text to type.
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(cell).center());
            QTest::qWait(QApplication::doubleClickInterval() + 20);
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(cell).center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return grid.indexWidget(cell) != nullptr; }));
            auto* editor = qobject_cast<QComboBox*>(grid.indexWidget(cell));
            ASSERT_NE(editor, nullptr);
            const int index = editor->findText(QStringLiteral("Fill 2"));
            // Stops if the list does not offer Fill 2, since an index of -1 would clear the combo
            // box and Enter would then commit something else.
            ASSERT_GE(index, 0);
            editor->setCurrentIndex(index);
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::qWait(50);

            // The refusal alone comes for linked tasks; without a link it is the question alone.
            // Either way the user sees just one dialog.
            if (link == Linked::FromFill) {
                EXPECT_TRUE(listed.empty()) << listed.join(QLatin1Char('|')).toStdString();
                ASSERT_EQ(shown.size(), 1);
                EXPECT_TRUE(shown[0].startsWith(QStringLiteral("\"Cut 3\" cannot go under \"Fill 2\"")))
                    << shown[0].toStdString();
            } else {
                EXPECT_TRUE(shown.empty()) << shown.join(QLatin1Char('|')).toStdString();
                ASSERT_FALSE(listed.empty());
                EXPECT_EQ(listed[0], QStringLiteral("Task: Fill 2"));
                EXPECT_TRUE(listed.contains(QStringLiteral(" Material: Earth")));
            }
            if (yes && link == Linked::None) {
                EXPECT_EQ(moved.parent(), &fill);
                EXPECT_TRUE(fill.IsSumTask());
                EXPECT_EQ(UndoText(), "Modify object");
            } else {
                EXPECT_EQ(UndoText(), undoText);
                EXPECT_EQ(moved.parent(), Project().rootTask());
                EXPECT_EQ(fill.material.GetStored(), &earth);
                EXPECT_EQ(fill.incomingHauls.Get().size(), 1u);
            }
        }
    }
}

TEST_F(GridRowCommandsWindowTest, CancelInAPickerTakesBackWhatItsNewButtonMadeAndOkKeepsIt)
{
    const struct {
        const char* command;
        const char* button;
    } cases[] = {
        {"AddToSumTask", "New Task"},
        {"SetProjectBaseline", "New Baseline"},
    };
    for (const auto& c : cases) {
        for (const bool ok : {false, true}) {
            SCOPED_TRACE(std::string(c.command) + (ok ? ", OK" : ", Cancel"));
            NewRoadPlan();
            domain::Task& task = NewTask("Cut 1", 0.0, 100.0, 1000.0);
            ObjectGridView& view = test::OpenGridView(Window(), presentation::GanttViewSettings::GetStaticClassId());
            ClickRowHeader(*view.GetGrid(), FindRow(view, &task));
            const std::string undoText = UndoText();
            // These four values are compared again after Cancel. The number of all objects is
            // taken along because the new button may make more than the task or baseline that is
            // counted by itself.
            const std::size_t tasks = Project().GetTasks(true).size();
            const std::size_t baselines = Project().GetBaselines().size();
            const std::size_t objects = Project().GetManager().GetObjectManager().GetObjects().size();
            // The set-up has already changed the document, so the flag is compared with its value
            // before the command and not with false.
            const bool modified = m_window->GetDocument()->IsModified();

            int made = 0;
            test::ModalAnswerer answerer([&](QWidget& modal) {
                auto* dialog = qobject_cast<ObjectSelectionDialog*>(&modal);
                if (dialog == nullptr) {
                    return false;
                }
                // On the first visit the new object is made and the function returns false, which
                // leaves the dialog open and unanswered. The answerer offers it again, and the
                // second visit clicks OK or Cancel. The final count of 1 covers this second visit.
                if (made == 0) {
                    for (QToolButton* button : dialog->findChildren<QToolButton*>()) {
                        if (button->text() == QString::fromUtf8(c.button)) {
                            QTest::mouseClick(button, Qt::LeftButton);
                            ++made;
                        }
                    }
                    // The new row opens its name's editor: the user leaves it as it is.
                    QTest::qWait(30);
                    // While the editor is open it could take the keys and clicks meant for the
                    // dialog. Escape goes to the editor, which has the focus, and leaves the given
                    // name as it is.
                    if (QWidget* editor = QApplication::focusWidget()) {
                        QTest::keyClick(editor, Qt::Key_Escape);
                    }
                    return false;
                }
                auto* buttons = dialog->findChild<QDialogButtonBox*>();
                buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
                return true;
            });
            ClickCommand(c.command);
            QTest::qWait(30);
            ASSERT_EQ(made, 1);
            EXPECT_EQ(answerer.answered, 1);
            if (ok) {
                // Adds up tasks and baselines, so the same check fits both commands: one more
                // object in total, whichever kind the button makes.
                EXPECT_EQ(Project().GetTasks(true).size() + Project().GetBaselines().size(), tasks + baselines + 1);
            } else {
                EXPECT_EQ(Project().GetTasks(true).size(), tasks);
                EXPECT_EQ(Project().GetBaselines().size(), baselines);
                // Cancel must undo the making of the object completely. A task or baseline that is
                // gone from its list but still known to the object manager would show here.
                EXPECT_EQ(Project().GetManager().GetObjectManager().GetObjects().size(), objects);
                EXPECT_EQ(UndoText(), undoText);
                EXPECT_EQ(m_window->GetDocument()->IsModified(), modified);
                EXPECT_EQ(task.parent(), Project().rootTask());
            }
        }
    }
}

}  // namespace
}  // namespace mw::gui
