/*
 * Drives the real main window with synthetic mouse clicks and key presses and checks what cell
 * edits, selections and the explorer do to a small plan. The fixture builds five tasks and opens
 * the Tasks sheet; helpers turn a task and a column path into a cell, click it and type where the
 * focus is. Tests then compare task names, displayed texts, the status line, the properties pane
 * and the undo text with expected values. Timing matters throughout: a click on a selected cell
 * opens its editor only after the double-click interval, so cases run both before and after that
 * moment.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "shell/ModalAnswerer.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/dialogs/OptionsDialog.h"
#include "gui/document/Document.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

/// The program's window, shown, over a plan of five tasks on a road, each of one week in
/// March 2027, and its Tasks sheet opened with the name, duration and quantity columns; the
/// preferences are left as they were found.
class TaskSheetCellEditTest : public ::testing::Test {
protected:
    // The copy of the preferences is taken before the window exists, because m_saved is declared
    // ahead of m_window and members are initialised in that order.
    TaskSheetCellEditTest() : m_saved(GetPreferences())
    {
        QStandardPaths::setTestModeEnabled(true);
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            auto& road = domain::test::CreateStraightLocation(project, "Road", {0.0, 0.0, 0.0}, {2000.0, 2000.0, 0.0});
            rock = &domain::test::Create<domain::Material>(project);
            rock->SetName("Rock");
            rock->SetUnit("m3");
            earth = &domain::test::Create<domain::Material>(project);
            earth->SetName("Earth");
            earth->SetUnit("m3");
            const struct {
                const char* name;
                domain::Material* material;
            } planned[] = {{"Rock cut A", rock}, {"Earth cut B", earth}, {"Fill C", earth},
                           {"Fill D", rock},     {"Fill E", earth}};
            // Each task covers 200 of station and the next starts 300 further on: 0 to 200, 300 to
            // 500, 600 to 800, and so on up to 1200 to 1400, so none of them touch.
            double station = 0.0;
            for (const auto& [name, material] : planned) {
                domain::Task& task = domain::test::CreateTopTask(project);
                task.SetName(name);
                task.location.Set(&road);
                task.material.Set(material);
                // The 1000 is the quantity that the status tests later expect in each task's
                // quantity_u cell.
                task.Add(station, station + 200.0, 1000.0, true);
                task.startTime.Set(date::Date(2027, 3, 1));
                task.finishTime.Set(date::Date(2027, 3, 5));
                tasks.push_back(&task);
                station += 300.0;
            }
            // The columns are set before the sheet is opened further down. Column() finds its
            // numbers by these same paths, so a test that needs another column has to add it here.
            presentation::FindSettings(project)->taskGridViewSettings()->columns.Set(
                {"name", "duration", "quantity_u"});
        });
        m_window->resize(1400, 800);
        m_window->show();
        // Key presses go to QApplication::focusWidget(), which is null while no window of the
        // program is active, so the window is activated and exposed before the grid takes the
        // focus.
        QApplication::setActiveWindow(m_window.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        sheet = &test::OpenGridView(*m_window, domain::Task::GetStaticClassId());
        grid = sheet->GetGrid();
        grid->setFocus();
        QApplication::processEvents();
    }
    ~TaskSheetCellEditTest() override
    {
        // The preferences are put back after the window is closed, so that nothing the window
        // writes to them while closing outlives the test.
        test::CloseQuietMainWindow(m_window);
        GetPreferences() = m_saved;
    }

    // A path that is not among the sheet's columns gives -1, and a cell built from it is an
    // invalid index.
    int Column(const char* path) const { return static_cast<int>(sheet->GetColumns().indexOf(QString::fromLatin1(path))); }
    QModelIndex Cell(const domain::Task& task, const char* path) const
    {
        // The row is found by its object and not by its number, so the tests hold wherever the
        // sheet places a task. A task without a row gives an invalid index.
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            if (sheet->GetObjectOfRow(row) == &task) {
                return grid->model()->index(row, Column(path));
            }
        }
        return {};
    }
    /// The blank row at the end, in which a new task is typed.
    QModelIndex EntryCell(const char* path) const
    {
        return grid->model()->index(grid->model()->rowCount() - 1, Column(path));
    }
    void Click(const QModelIndex& cell, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        // The cell is scrolled into view first, since visualRect is measured in the viewport and a
        // click outside the visible part would miss the cell.
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(cell).center());
    }
    /// A click on the selected cell, which opens its editor once a double click can no longer come.
    void ClickAndWaitForTheEditor(const QModelIndex& cell) const
    {
        // The caller must have selected the cell already. The wait polls until a widget sits on
        // the cell and fails the expectation if it times out, though the test itself goes on.
        Click(cell);
        EXPECT_TRUE(QTest::qWaitFor([&] { return grid->indexWidget(cell) != nullptr; }));
    }
    void ClickColumnHeader(const char* path) const
    {
        QHeaderView& header = *grid->horizontalHeader();
        const int column = Column(path);
        // The click lands in the middle of the section, away from its edges, where a drag would
        // resize the column instead of selecting it. The position is relative to the viewport, so
        // it follows horizontal scrolling.
        QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                                 header.height() / 2));
    }
    /// A click on the explorer's tree, which takes the focus from the sheet.
    void ClickTheExplorer() const
    {
        auto* explorer = m_window->findChild<ProjectView*>();
        ASSERT_NE(explorer, nullptr);
        QTreeWidget& tree = *explorer->GetTree();
        // The point is 5 pixels in from the bottom left corner of the tree.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, tree.viewport()->height() - 5));
    }
    /// Types the text key by key where the focus is, as the keys reach the program: the first
    /// key over a cell opens its editor, which takes the next ones.
    static void Type(const QString& text, int delay = 0)
    {
        // The focus widget is asked for again at each key, because the first key can move the
        // focus from the grid to the new editor. Sending the whole text to the first widget would
        // bypass that editor.
        for (const QChar key : text) {
            QTest::keyClicks(QApplication::focusWidget(), QString(key), Qt::NoModifier, delay);
        }
    }
    /// With MW_SCREENSHOT_DIR set, the window as a picture under that name.
    void Shoot(const QString& name) const
    {
        // An unset or empty variable means no picture. Otherwise pending events are handled first,
        // so that the picture shows the latest state.
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            QApplication::processEvents();
            m_window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
        }
    }
    /// What a person's double-click wait lets pass: the editor a click opens is open after it.
    static void WaitOutADoubleClick() { QTest::qWait(QApplication::doubleClickInterval() + 100); }

    // Names come from the project and not from the sheet, so comparing the whole list with
    // kPlanned also reveals a task that was added, lost or moved.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const domain::Task* task : m_window->GetDocument()->GetProject()->GetTasks(true)) {
            names.push_back(task->GetName());
        }
        return names;
    }
    // Durations are read as the sheet displays them, for the five planned tasks only and in the
    // order in which they were created.
    std::vector<std::string> Durations() const
    {
        std::vector<std::string> durations;
        for (const domain::Task* task : tasks) {
            durations.push_back(Cell(*task, "duration").data(Qt::DisplayRole).toString().toStdString());
        }
        return durations;
    }
    QString UndoText() const { return m_window->GetDocument()->GetUndoText(); }
    void PressUndo() const
    {
        // The shortcut goes to whichever widget has the focus, as it would from the keyboard, and
        // not straight to the document.
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::Undo);
        QApplication::processEvents();
    }

    // Pointers to the planned tasks in the order of kPlanned: tasks[0] is "Rock cut A" and
    // tasks[4] is "Fill E". The fixture does not own them.
    std::vector<domain::Task*> tasks;
    domain::Material* rock = nullptr;
    domain::Material* earth = nullptr;
    ObjectGridView* sheet = nullptr;
    GraphicalView::Table* grid = nullptr;

private:
    // Must stay declared before m_window: the other way round, the copy would be taken after the
    // window had been made and could hold its changes.
    Preferences m_saved;
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();

protected:
    MainWindow& Window() const { return *m_window; }
};

// The same names in the same order as in the fixture's constructor; the two lists have to be
// changed together.
const std::vector<std::string> kPlanned = {"Rock cut A", "Earth cut B", "Fill C", "Fill D", "Fill E"};

// Opens an editor, or only begins to, inside a selection of several cells and leaves it without
// typing. Names, durations and the undo text must stay as they were, so the clicked cell's value
// may not spread over the selection.
TEST_F(TaskSheetCellEditTest, AnEditorLeftUnchangedInASelectionWritesNothing)
{
    const std::vector<std::string> weekly = Durations();
    ASSERT_EQ(weekly.size(), 5u);
    // A filled first duration shows that the later comparisons are between real texts and not
    // between blanks.
    ASSERT_FALSE(weekly.front().empty());
    const QString undo = UndoText();
    struct Case {
        const char* name;
        /// Selects the cells and returns the one that is clicked into.
        std::function<QModelIndex()> select;
        /// Takes the user away from the open editor, or from the cell before it opened.
        std::function<void()> leave;
        // When true, the user leaves straight after the click, before the editor has had time to
        // open.
        bool atOnce;
    };
    // Ctrl+A widens the selection to the whole sheet. The first name cell is returned because a
    // click on a cell that is already selected is what opens the editor.
    const auto all = [&] {
        Click(Cell(*tasks[0], "name"));
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        return Cell(*tasks[0], "name");
    };
    // A click on the second task and a Shift click on the fourth select three duration cells, and
    // the third task's cell between them is the one clicked into.
    const auto threeDurations = [&] {
        Click(Cell(*tasks[1], "duration"));
        Click(Cell(*tasks[3], "duration"), Qt::ShiftModifier);
        return Cell(*tasks[2], "duration");
    };
    const auto explorer = [&] { ClickTheExplorer(); };
    // Returns an action and does not press anything yet. The focus widget is looked up when the
    // action runs, by which time it can be the editor.
    const auto key = [](Qt::Key pressed) {
        return [pressed] { QTest::keyClick(QApplication::focusWidget(), pressed); };
    };
    const Case cases[] = {
        {"all, a name, the explorer", all, explorer, false},
        {"all, a name, Tab", all, key(Qt::Key_Tab), false},
        {"all, a name, Enter", all, key(Qt::Key_Return), false},
        {"three durations, the middle one, the explorer", threeDurations, explorer, false},
        {"three durations, the middle one, Enter", threeDurations, key(Qt::Key_Return), false},
        {"all, a name, the explorer at once", all, explorer, true},
        {"three durations, the middle one, the explorer at once", threeDurations, explorer, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->setFocus();
        const QModelIndex clicked = c.select();
        QApplication::processEvents();
        // The scenario depends on clicking into an existing selection; from an unselected cell the
        // click would only select.
        ASSERT_TRUE(grid->selectionModel()->isSelected(clicked));
        if (c.atOnce) {
            Click(clicked);
        } else {
            ClickAndWaitForTheEditor(clicked);
        }
        c.leave();
        // An editor still pending from the click would open within this time, so the check for no
        // editor means something only after the wait.
        WaitOutADoubleClick();
        EXPECT_EQ(grid->indexWidget(clicked), nullptr);
        EXPECT_EQ(Names(), kPlanned);
        EXPECT_EQ(Durations(), weekly);
        EXPECT_EQ(UndoText(), undo);
        // The next case starts from the plan as it was.
        for (int step = 0; step < 3 && UndoText() != undo; ++step) {
            Window().GetDocument()->Undo();
            QApplication::processEvents();
        }
    }
}

// Selects the name column by its header and types "Cut" into one of its cells. The value must
// reach all five tasks in one undo step, without the selected blank row turning into a sixth task.
TEST_F(TaskSheetCellEditTest, AValueTypedIntoASelectedColumnGoesToItsTasksAndNeverMakesOneOfTheEntryRow)
{
    // Four runs: Enter or Tab as the closing key, each with the keys sent after the editor has
    // opened and with the keys sent at once.
    for (const Qt::Key end : {Qt::Key_Return, Qt::Key_Tab}) {
        for (const bool atOnce : {false, true}) {
            SCOPED_TRACE(std::string(end == Qt::Key_Tab ? "Tab" : "Enter") + (atOnce ? " at once" : " at a person's pace"));
            ClickColumnHeader("name");
            QApplication::processEvents();
            // The header click selects the entry row's cell as well. Without that, the test could
            // not show that the typed value stays out of it.
            ASSERT_TRUE(grid->selectionModel()->isSelected(EntryCell("name")));
            const QModelIndex clicked = Cell(*tasks[2], "name");
            if (atOnce) {
                // The keys come before a double click could: the first one opens the editor.
                Click(clicked);
                Type(QStringLiteral("Cut"));
            } else {
                ClickAndWaitForTheEditor(clicked);
                // Selects the text in the open editor, so that the typed keys replace the old
                // name.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                Type(QStringLiteral("Cut"));
            }
            QTest::keyClick(QApplication::focusWidget(), end);
            QApplication::processEvents();
            // The list must be exactly five long, so an extra task made from the entry row fails
            // here too.
            EXPECT_EQ(Names(), std::vector<std::string>(5, "Cut"));
            EXPECT_EQ(UndoText(), QStringLiteral("Modify object"));
            // One undo gives every task its own name back.
            PressUndo();
            EXPECT_EQ(Names(), kPlanned);
        }
    }
}

// Clicks the selected entry row and types a name at several speeds, so that the first key comes
// before, around or after the moment the editor opens by itself. A lost key would leave a name
// that is not found.
TEST_F(TaskSheetCellEditTest, EveryKeyTypedRightAfterAClickOnTheEntryRowReachesIt)
{
    struct Case {
        const char* name;
        /// What comes before the click.
        std::function<void()> before;
        /// Between the click and the first key, and between the keys, in milliseconds.
        int wait;
        int pace;
    };
    const auto typedBefore = [&] {
        // A task typed and Enter, which leaves the new entry row's cell selected.
        Click(EntryCell("name"));
        Type(QStringLiteral("Fill G"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    };
    // Puts an options dialog between the typed task and the click, so that the main window has
    // lost and regained activation before the keys arrive.
    const auto options = [&] {
        typedBefore();
        // Set up before the action is triggered, so that it is in place when the dialog appears.
        // The count of 1 confirms that the dialog did come up and was answered.
        test::ModalAnswerer answerer(test::ClickOk<OptionsDialog>());
        ActionManager::GetInstance()->GetAction(QStringLiteral("Options"))->trigger();
        EXPECT_EQ(answerer.answered, 1);
        // Makes the main window active again once the dialog has gone, so that the next keys have
        // a focus widget there.
        QApplication::setActiveWindow(&Window());
        QApplication::processEvents();
    };
    const Case cases[] = {
        {"after a typed task, at once", typedBefore, 0, 0},
        {"after a typed task, 120 ms a key", typedBefore, 120, 120},
        {"after Options, 0.3 s later", options, 300, 0},
        {"after Options, 0.1 s later at 120 ms a key", options, 100, 120},
    };
    // Numbers the names across the cases, from "Fill H1" to "Fill H4", so that a task left by an
    // earlier case cannot satisfy a later one.
    int typed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const QModelIndex entry = EntryCell("name");
        // Enter has moved on to a new entry row whose name cell is already selected, so the coming
        // click is one that opens an editor after a delay.
        ASSERT_TRUE(grid->selectionModel()->isSelected(entry));
        const QString name = QStringLiteral("Fill H%1").arg(++typed);
        Click(entry);
        QTest::qWait(c.wait);
        Type(name, c.pace);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        const std::vector<std::string> names = Names();
        // The name is searched for because the list also holds the planned tasks, the "Fill G"
        // tasks and the names of earlier cases. The whole list is printed on failure.
        EXPECT_NE(std::find(names.begin(), names.end(), name.toStdString()), names.end())
            << testing::PrintToString(names);
    }
}

// Selects the whole quantity column in two ways and checks that blank cells count neither in the
// average nor in the number of cells. With seven cells of 1000 the average is 1000; dividing by
// all nine would give about 778.
TEST_F(TaskSheetCellEditTest, TheStatusFiguresOfASelectedColumnLeaveItsBlankCellsOut)
{
    // A sum task over two more tasks: its quantity cell is blank, as is the entry row's.
    test::InDocumentTransaction(Window(), [&] {
        // The sheet now has nine rows: five planned tasks, this sum task, its two subtasks and the
        // entry row.
        domain::Task& earthworks = domain::test::CreateTopTask(*Window().GetDocument()->GetProject());
        earthworks.SetName("Earthworks");
        for (const char* name : {"Cut F", "Fill F"}) {
            auto& task = domain::test::Create<domain::Task>(earthworks);
            task.SetName(name);
            task.location.Set(tasks[0]->location.Get());
            task.material.Set(earth);
            task.Add(1600.0, 1800.0, 1000.0, true);
        }
    });
    QApplication::processEvents();
    // The expected figures are formatted with the default locale, so that group and decimal signs
    // match on machines with other regional settings.
    const QLocale locale;
    const QString thousand = ToString(1000.0, locale, -1, false);
    const QString sum = ToString(7000.0, locale, -1, false);
    // Seven filled cells of 1000 among nine.
    const QString expected = QStringLiteral("Average: %1\tCount: 7\tSum: %2").arg(thousand, sum);
    for (const bool byHeader : {true, false}) {
        SCOPED_TRACE(byHeader ? "the column's header" : "its first cell, then Shift and its last");
        if (byHeader) {
            ClickColumnHeader("quantity_u");
        } else {
            Click(grid->model()->index(0, Column("quantity_u")));
            Click(EntryCell("quantity_u"), Qt::ShiftModifier);
        }
        QApplication::processEvents();
        // One selected cell for each row, nine in all, proves that the blank cells are in the
        // selection and that no other column is.
        ASSERT_EQ(grid->selectionModel()->selectedIndexes().size(), grid->model()->rowCount());
        EXPECT_EQ(Window().GetStatusText(), expected);
        Shoot(byHeader ? QStringLiteral("status-column") : QStringLiteral("status-cells"));
    }
}

// Clicks one header after another and expects the figures of the newest column each time: for the
// quantities, five cells of 1000 with a sum of 5000.
TEST_F(TaskSheetCellEditTest, TheStatusFiguresFollowEachColumnHeaderClickedAfterAnother)
{
    const QLocale locale;
    const QString quantities = QStringLiteral("Average: %1\tCount: 5\tSum: %2")
                                   .arg(ToString(1000.0, locale, -1, false), ToString(5000.0, locale, -1, false));
    ClickColumnHeader("duration");
    QApplication::processEvents();
    // The text for the durations is taken from the first click and serves as the expected value
    // later. It must differ from the quantities' text, or a status line that never changed would
    // pass.
    const QString durations = Window().GetStatusText();
    ASSERT_FALSE(durations.isEmpty());
    ASSERT_NE(durations, quantities);
    // The same rows stay selected from one header to the next; only the cells change.
    const struct {
        const char* column;
        QString status;
    } clicks[] = {{"quantity_u", quantities}, {"duration", durations}, {"quantity_u", quantities}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.column);
        ClickColumnHeader(click.column);
        QApplication::processEvents();
        EXPECT_EQ(Window().GetStatusText(), click.status);
    }
}

// Selects ranges of rows and reads three properties. A property reads blank as soon as two
// selected tasks differ in it, and each property is judged separately.
TEST_F(TaskSheetCellEditTest, PropertiesOfSeveralTasksReadBlankWhereTheyDifferAndTheValueWhereTheyAgree)
{
    // The last two tasks are planned as late as possible.
    test::InDocumentTransaction(Window(), [&] {
        for (domain::Task* task : {tasks[3], tasks[4]}) {
            task->SetConstraintType(domain::TaskConstraintType::AS_LATE_AS_POSSIBLE);
        }
    });
    QApplication::processEvents();
    // Selects rows through the vertical header: a click on the first, then a Shift click on the
    // last. With first equal to last, the second click leaves that one row selected.
    const auto selectRows = [&](int first, int last) {
        QHeaderView& rows = *grid->verticalHeader();
        const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
            QTest::mouseClick(rows.viewport(), Qt::LeftButton, modifiers,
                              QPoint(rows.width() / 2, rows.sectionViewportPosition(row) + rows.sectionSize(row) / 2));
        };
        click(first, Qt::NoModifier);
        click(last, Qt::ShiftModifier);
        QApplication::processEvents();
    };
    const auto row = [&](const domain::Task& task) { return Cell(task, "name").row(); };
    // An empty expected string means that the pane shows nothing. Rock belongs to tasks 0 and 3,
    // Earth to 1, 2 and 4, so rows 1 and 2 agree on "Earth" while their names differ and read
    // blank.
    const struct {
        const char* name;
        int first;
        int last;
        const char* material;
        const char* taskName;
        const char* constraint;
    } cases[] = {
        {"one task", row(*tasks[0]), row(*tasks[0]), "Rock", "Rock cut A", "No constraint"},
        {"two of one material", row(*tasks[1]), row(*tasks[2]), "Earth", "", "No constraint"},
        {"five of two materials", row(*tasks[0]), row(*tasks[4]), "", "", ""},
        {"two of two materials", row(*tasks[2]), row(*tasks[3]), "", "", ""},
        {"two as late as possible", row(*tasks[3]), row(*tasks[4]), "", "", "As late as possible"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selectRows(c.first, c.last);
        // Holds only while the planned tasks sit in consecutive rows; from the first to the fifth
        // it gives 4 - 0 + 1 = 5.
        ASSERT_EQ(sheet->GetSelection().size(), static_cast<std::size_t>(c.last - c.first + 1));
        EXPECT_EQ(test::PropertiesPaneText(QStringLiteral("material")), QString::fromUtf8(c.material));
        EXPECT_EQ(test::PropertiesPaneText(QStringLiteral("name")), QString::fromUtf8(c.taskName));
        EXPECT_EQ(test::PropertiesPaneText(QStringLiteral("constraintType")), QString::fromUtf8(c.constraint));
        // Blanks in the case name become hyphens, as in "properties-one-task".
        Shoot(QStringLiteral("properties-%1").arg(QString::fromUtf8(c.name).replace(QLatin1Char(' '), QLatin1Char('-'))));
    }
}

/// The text a grid's cell holds, the name of a hierarchy cell without its outline.
QString StoredCellText(const QModelIndex& cell)
{
    // A hierarchy cell's edit value is a HierarchyItem, from which the text is taken; other cells
    // give their value as a string.
    const QVariant value = cell.data(Qt::EditRole);
    return value.userType() == qMetaTypeId<HierarchyItem>() ? value.value<HierarchyItem>().text : value.toString();
}

// Retypes the first task's own name with blanks in front, in the sheet and in the Gantt view. The
// task, the cell and the undo text must end up unchanged, so the typed blanks may not linger in
// the cell.
TEST_F(TaskSheetCellEditTest, ANameTypedWithLeadingBlanksThatIndentNothingLeavesEachGridShowingTheTasksName)
{
    const ViewIdType sheetKind = domain::Task::GetStaticClassId();
    const ViewIdType ganttKind = presentation::GanttViewSettings::GetStaticClassId();
    const QString undo = UndoText();
    struct Case {
        const char* name;
        ViewIdType kind;
        /// Two blanks are no indent; four on the first task have no task above to go under.
        const char* typed;
        bool atOnce;
    };
    const Case cases[] = {
        {"sheet, two blanks, at once", sheetKind, "  Rock cut A", true},
        {"sheet, four blanks, at a person's pace", sheetKind, "    Rock cut A", false},
        {"Gantt, two blanks, at a person's pace", ganttKind, "  Rock cut A", false},
        {"Gantt, four blanks, at once", ganttKind, "    Rock cut A", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectGridView& view = test::OpenGridView(Window(), c.kind);
        GraphicalView::Table& table = *view.GetGrid();
        table.setFocus();
        // The column is looked up in the view that was just opened, since the fixture's Column()
        // knows only the Tasks sheet.
        const int column = static_cast<int>(view.GetColumns().indexOf(QStringLiteral("name")));
        ASSERT_GE(column, 0);
        QModelIndex cell;
        for (int row = 0; row < table.model()->rowCount(); ++row) {
            if (view.GetObjectOfRow(row) == tasks[0]) {
                cell = table.model()->index(row, column);
            }
        }
        ASSERT_TRUE(cell.isValid());
        table.scrollTo(cell);
        const QPoint centre = table.visualRect(cell).center();
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        if (!c.atOnce) {
            // The first click has selected the cell. Waiting keeps the second one from being taken
            // as a double click, so it opens the editor as a slow click on a selected cell.
            WaitOutADoubleClick();
            QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
            ASSERT_TRUE(QTest::qWaitFor([&] { return table.indexWidget(cell) != nullptr; }));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        }
        Type(QString::fromLatin1(c.typed), c.atOnce ? 0 : 30);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::qWait(50);
        QApplication::processEvents();
        EXPECT_EQ(tasks[0]->GetName(), "Rock cut A");
        // Checked apart from the task's name, because the model could still hold the typed text
        // although the task itself has not changed.
        EXPECT_EQ(StoredCellText(cell), QStringLiteral("Rock cut A"));
        EXPECT_EQ(UndoText(), undo);
    }
}

// Empties a name in the explorer's own editor, once for a task with a generated name and once for
// one with a typed name. In both cases the item must show the task's generated name and not a
// blank.
TEST_F(TaskSheetCellEditTest, ANameEmptiedInTheExplorersEditorLeavesItsItemShowingTheTasksName)
{
    // A task without a name of its own shows its generated one: emptying it changes nothing.
    domain::Task* unnamed = nullptr;
    test::InDocumentTransaction(Window(), [&] {
        unnamed = &domain::test::CreateTopTask(*Window().GetDocument()->GetProject());
    });
    QApplication::processEvents();
    ASSERT_TRUE(unnamed->autoname());
    const std::string generated = unnamed->GetName();
    ASSERT_FALSE(generated.empty());
    auto* explorer = Window().findChild<ProjectView*>();
    ASSERT_NE(explorer, nullptr);
    QTreeWidget& tree = *explorer->GetTree();
    // Walks through the items at every depth and matches them by object, as the visible text is
    // what the test is about. Gives null if the task has no item.
    const auto itemOf = [&](const domain::Task& task) -> QTreeWidgetItem* {
        for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
            if (explorer->GetItemObject(**it) == &task) {
                return *it;
            }
        }
        return nullptr;
    };
    struct Case {
        const char* name;
        domain::Task* task;
        /// The undo step the emptied name records.
        QString step;
    };
    // The undo text for the first case is read here, after the unnamed task was added, so
    // expecting it again means that emptying the name recorded no step of its own.
    const Case cases[] = {
        {"a generated name", unnamed, UndoText()},
        {"a typed name", tasks[0], QStringLiteral("Rename")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTreeWidgetItem* item = itemOf(*c.task);
        ASSERT_NE(item, nullptr);
        tree.setFocus();
        tree.scrollToItem(item);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(item).center());
        QTest::keyClick(tree.viewport(), Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        // Confirms that F2 has moved the focus to a line edit; otherwise Delete and Return would
        // go to the tree.
        ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
        qobject_cast<QLineEdit*>(editor)->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(UndoText(), c.step);
        // Holds for both cases: the typed name "Rock cut A" is gone and the task has fallen back
        // to a generated one.
        EXPECT_TRUE(c.task->autoname());
        EXPECT_EQ(item->text(0).toStdString(), c.task->GetName());
        EXPECT_FALSE(item->text(0).isEmpty());
    }
}

}  // namespace
}  // namespace mw::gui
