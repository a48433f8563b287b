/*
 * Drives a real main window with simulated clicks and keys, and checks that commands given from
 * the ribbon, the quick access bar, the File menu and the keyboard leave the plan as the user
 * expects. Most tests follow one path: the fixture builds a plan in a transaction, a Gantt grid or
 * Tasks sheet shows it, a cell editor is opened, and the command arrives while the editor still
 * holds a value. The results are then read from the domain task, the grid, the document's modified
 * state and, for saving, the file opened again. The fixture's road pointer belongs to the current
 * document, so a test that starts a new plan has to create its tasks after that. The case tables
 * pair what the user does with the value to be read afterwards.
 */
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include "EditorPopups.h"
#include "GuiTestUtils.h"
#include "LoggedMessages.h"
#include "QuietMainWindow.h"
#include "ModalAnswerer.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/Exception.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/properties/RenameDialog.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/ActionManager.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/QuickAccessToolbar.h"
#include "gui/views/ProjectView.h"
#include "gui/widgets/DateTimeEdit.h"
#include "gui/widgets/TextEdit.h"
#include "ribbon/Ribbon.h"
#include "presentation/views/GanttViewSettings.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "views/TestView.h"

namespace mw::gui {
namespace {

/// A view whose Copy and Cut fail as a command can: with the program's own error, and with
/// an internal one; Duplicate works.
class FailingView : public test::TestView {
public:
    FailingView() : TestView(presentation::GanttViewSettings::GetStaticClassId()) {}
    // The text of an Exception is meant for the user: the test expects it word for word in the
    // message box.
    void OnCopy() override { throw Exception(QStringLiteral("The clipboard is held by another program")); }
    // An error of another type must not show its own text. The test expects the general "Internal
    // error" for it.
    void OnCut() override { throw std::logic_error("cut without a selection"); }
    void OnDuplicate() override { ++duplicates; }
    // Proves that a command given after the failures still reaches the view.
    int duplicates = 0;
};

/// What a rename must leave alone: every field of the task but its name.
struct TaskFields {
    domain::QuantityIntervalMap intervals;
    std::optional<double> quantity;
    std::optional<double> startStation;
    std::optional<double> endStation;
    std::optional<double> centerOfMass;
    // Compared by address, so another location with the same name or geometry counts as a change.
    const domain::Location* location;
    date::Date startTime;
    date::Date finishTime;

    // Copies the values out of the task, so a snapshot taken before a command does not move along
    // with the task. Only the location is held by pointer.
    explicit TaskFields(const domain::Task& task)
        : intervals(task.GetIntervals()), quantity(task.GetQuantity()), startStation(task.GetStartStation()),
          endStation(task.GetEndStation()), centerOfMass(task.GetCenterOfMass()), location(task.location.Get()),
          startTime(task.startTime.Get()), finishTime(task.finishTime.Get())
    {
    }
    // The defaulted comparison covers each member, so a field added to the struct is compared
    // without further code. Numbers have to match exactly, with no tolerance, as a rename has no
    // reason to recompute them.
    bool operator==(const TaskFields& other) const = default;
};

/// The day as year-month-day, as a test compares it.
std::string DayOf(const date::Date& day)
{
    // Numbers are not padded: the first of March 2024 gives "2024-3-1", and expected texts must be
    // written the same way.
    return std::to_string(day.GetYear()) + "-" + std::to_string(day.GetMonth()) + "-" + std::to_string(day.GetDay());
}

/// The name of the task's location; empty without one.
std::string LocationName(const domain::Task& task)
{
    return task.location.Get() != nullptr ? task.location.Get()->GetName() : "";
}

/// The real main window with the program's dialog hooks and a road to put tasks on.
class ActionCommandTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the window already exists here. The
    // plan comes first, then the window is made active and shown.
    ActionCommandTest()
    {
        NewPlan();
        // Key clicks are sent to QApplication::focusWidget(), which is null while no window of the
        // application is active.
        QApplication::setActiveWindow(&Window());
        // FindCommandButton accepts a button only while it is visible, and grid clicks are aimed
        // at on-screen rectangles, so the window needs room for both.
        Window().resize(1400, 800);
        Window().show();
        // An EXPECT and not an ASSERT: the fatal form returns from the function, which GoogleTest
        // does not allow in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    }

    // Runs before the members are destroyed, so the window and the dialog hooks are both still
    // alive while the window closes.
    ~ActionCommandTest() override { test::CloseQuietMainWindow(m_window); }

    MainWindow& Window() { return *m_window; }

    /// A new document with a road to put tasks on.
    void NewPlan()
    {
        // The document is replaced first and the road created in the new one. Pointers and
        // references taken from the former plan, tasks included, must not be used after this call.
        m_window->NewDocument();
        InTransaction([this] {
            road = &domain::test::CreateStraightLocation(*m_window->GetDocument()->GetProject(), "Road",
                                                         {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
        });
    }

    template <class F>
    void InTransaction(F&& action)
    {
        // Test code changes the plan through here, as a change of the document. The save test
        // relies on it: a name set this way enables Save again.
        test::InDocumentTransaction(*m_window, std::forward<F>(action));
    }

    /// A task "Cut" on the road, stations 100 to 300 with 2000 m3, in the first week of March.
    domain::Task& NewTask()
    {
        // Filled in by the lambda, as the transaction helper hands nothing back. The project holds
        // the task; the test gets a reference for as long as this document is open.
        domain::Task* task = nullptr;
        InTransaction([this, &task] {
            task = &domain::test::Create<domain::Task>(*m_window->GetDocument()->GetProject()->rootTask());
            task->SetName("Cut");
            task->location.Set(road);
            // Gives the task a quantity and stations. Without them the rename test would compare
            // empty optionals and prove nothing.
            task->Add(100.0, 300.0, 2000.0, true);
            task->startTime.Set(date::Date(2024, 3, 4));
            task->finishTime.Set(date::Date(2024, 3, 8));
        });
        return *task;
    }

    ObjectGridView& OpenGrid(const ClassIdType& kind) { return test::OpenGridView(Window(), kind); }

    /// The ribbon button of a command, as the user clicks it.
    QToolButton* FindCommandButton(const QString& id)
    {
        // The button is found by the action it carries, not by its text, and hidden buttons with
        // the same action are passed over.
        QAction* action = ActionManager::GetInstance()->GetAction(id);
        for (QToolButton* button : Window().findChildren<QToolButton*>()) {
            // The null check matters: a button without a default action also returns null, so an
            // unknown id would otherwise match the first such visible button.
            if (action != nullptr && button->defaultAction() == action && button->isVisible()) {
                return button;
            }
        }
        return nullptr;
    }

    /// Clicks the command's ribbon button as the user does; the contexts would enable it only
    /// with objects in the focus, the path of the command is under test.
    void Click(const char* id)
    {
        // The id must be that of a registered action, as the pointer is used at once. The button
        // takes its enabled state from the action, and a disabled button would swallow the click.
        ActionManager::GetInstance()->GetAction(QString::fromUtf8(id))->setEnabled(true);
        QToolButton* button = FindCommandButton(QString::fromUtf8(id));
        // A failure leaves this helper only. The test that called it goes on, with the failure
        // recorded against the command's id.
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    /// The grid row of the object; -1 without one.
    static int FindRow(const ObjectGridView& view, const domain::Object* object)
    {
        // Tests ask for the row instead of counting on the order of creation. A null object finds
        // the first row that stands for none, such as the empty entry row at the end of the Gantt
        // grid.
        for (int i = 0; i < view.GetGrid()->model()->rowCount(); ++i) {
            if (view.GetObjectOfRow(i) == object) {
                return i;
            }
        }
        return -1;
    }

    /// A click on the row's header, which selects the row.
    static void ClickRowHeader(GraphicalView::Table& grid, int row)
    {
        // The header's viewport receives the mouse, and sectionViewportPosition already takes
        // scrolling into account. A row that starts at 60 and is 20 high is clicked at y = 70,
        // half way down. The row has to be scrolled into view for the click to land.
        QHeaderView& rows = *grid.verticalHeader();
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rows.width() / 2, rows.sectionViewportPosition(row) + rows.sectionSize(row) / 2));
    }

    /// The row selected by its header, then a click on its cell in the column of `path`, which
    /// opens the cell's editor; null when none opened.
    static QWidget* OpenCellEditor(ObjectGridView& view, int row, const QString& path)
    {
        GraphicalView::Table& grid = *view.GetGrid();
        // A column that the grid does not show gives -1, as FindRow does for a missing object.
        // Both end in the null result, which callers must check before they use the editor.
        const int column = static_cast<int>(view.GetColumns().indexOf(path));
        if (row < 0 || column < 0) {
            return nullptr;
        }
        // Selecting the row first makes the next click one on a selected cell, which is what opens
        // the editor.
        ClickRowHeader(grid, row);
        const QModelIndex cell = grid.model()->index(row, column);
        // Has to come before visualRect, whose result is relative to the viewport and changes with
        // scrolling.
        grid.scrollTo(cell);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(cell).center());
        // The editor does not open within the click itself, so the event loop has to run until the
        // view reports a widget for the cell. When none appears before the wait times out, the
        // result is null.
        if (!QTest::qWaitFor([&] { return grid.indexWidget(cell) != nullptr; })) {
            return nullptr;
        }
        return grid.indexWidget(cell);
    }

    test::ScopedDialogHooks hooks;
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
    domain::Location* road = nullptr;
};

// Gives Rename while the row is selected and the name cell's editor is open. The new name has to
// reach the name alone, neither the other columns of the row nor, through the closing editor, some
// other field.
TEST_F(ActionCommandTest, RenameWithTheNameCellsEditorOpenChangesOnlyTheName)
{
    // Both passes work in the same document: the second adds a new task "Cut" beside the one that
    // the first renamed to "Excavation".
    for (const ClassIdType& kind :
         {presentation::GanttViewSettings::GetStaticClassId(), domain::Task::GetStaticClassId()}) {
        SCOPED_TRACE(kind == domain::Task::GetStaticClassId() ? "Tasks sheet" : "Gantt grid");
        domain::Task* task = &NewTask();
        const TaskFields before(*task);
        // Guards the comparison at the end: two empty optionals would be equal whatever the
        // command did.
        ASSERT_TRUE(before.quantity.has_value());
        ASSERT_TRUE(before.startStation.has_value());
        ObjectGridView& view = OpenGrid(kind);
        GraphicalView::Table& grid = *view.GetGrid();
        // The same search as in FindRow, called on the spot.
        const int row = [&] {
            for (int i = 0; i < grid.model()->rowCount(); ++i) {
                if (view.GetObjectOfRow(i) == task) {
                    return i;
                }
            }
            return -1;
        }();
        ASSERT_GE(row, 0);
        const int nameColumn = static_cast<int>(view.GetColumns().indexOf(QStringLiteral("name")));
        ASSERT_GE(nameColumn, 0);
        // A name that spread along the selected row could not reach the quantity if its column
        // were not shown, and the test would pass for the wrong reason.
        ASSERT_GE(view.GetColumns().indexOf(QStringLiteral("quantity_u")), 0);

        // The row header selects the row; a click on its name cell opens the cell's editor.
        QHeaderView& rows = *grid.verticalHeader();
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rows.width() / 2, rows.sectionViewportPosition(row) + rows.sectionSize(row) / 2));
        const QModelIndex name = grid.model()->index(row, nameColumn);
        grid.scrollTo(name);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(name).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid.indexWidget(name) != nullptr; }));

        QString shownName;
        // Has to exist before Rename is clicked, as the dialog is modal and is answered from
        // inside its own loop. The handler returns false for a modal widget that is not the rename
        // dialog, and true once it has pressed OK.
        test::ModalAnswerer answerer([&shownName](QWidget& modal) {
            auto* dialog = qobject_cast<RenameDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            auto* edit = dialog->findChild<TextEdit*>();
            // Read before anything is typed: the dialog must offer the task's current name. It is
            // compared after the dialog has gone, outside the handler.
            shownName = edit->GetText();
            // Pictures are taken only when the environment variable names a folder. The test
            // behaves the same without them.
            if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                dialog->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("rename.png")));
            }
            // Nothing is selected here on purpose of the check: the dialog must open with its text
            // selected, or the result would hold the old name as well as "Excavation".
            QTest::keyClicks(edit->GetLineEdit(), QStringLiteral("Excavation"));
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return true;
        });
        QToolButton* rename = FindCommandButton(QStringLiteral("Rename"));
        ASSERT_NE(rename, nullptr);
        QTest::mouseClick(rename, Qt::LeftButton);
        // The handler runs inside the dialog's loop, so the answer may come after the click has
        // been delivered. The events processed next let the grid take in the change.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.answered == 1; }));
        QApplication::processEvents();

        EXPECT_EQ(shownName, QStringLiteral("Cut"));
        EXPECT_EQ(task->GetName(), "Excavation");
        EXPECT_TRUE(TaskFields(*task) == before);
        // These repeat part of the comparison above, field by field, so that a failure prints the
        // two values and not just "false".
        EXPECT_EQ(task->GetQuantity(), before.quantity);
        EXPECT_EQ(task->GetStartStation(), before.startStation);
        EXPECT_EQ(task->GetEndStation(), before.endStation);
        EXPECT_EQ(task->GetCenterOfMass(), before.centerOfMass);
        // The cell's editor must be gone, or its old text could still be written back over the new
        // name.
        EXPECT_EQ(grid.indexWidget(name), nullptr);
    }
}

// A command that throws must end in one message box and leave the program usable. Both kinds of
// error are tried, then the same button again, then a command that works.
TEST_F(ActionCommandTest, AFailingCommandShowsItsMessageAndTheProgramGoesOn)
{
    FailingView view;
    // The window now works with a view that lives on this function's stack.
    Window().SetCurrentView(&view);
    Click("Copy");
    // Reading the texts also takes the boxes away: the later checks count only what has appeared
    // since the previous call.
    EXPECT_EQ(test::TakeMessageBoxTexts(Window()),
              std::vector<QString>{QStringLiteral("The clipboard is held by another program")});
    // The text "cut without a selection" must not appear. The user gets the general message
    // instead.
    Click("Cut");
    EXPECT_EQ(test::TakeMessageBoxTexts(Window()), std::vector<QString>{QStringLiteral("Internal error")});
    // The same button and the next command still answer.
    Click("Copy");
    EXPECT_EQ(test::TakeMessageBoxTexts(Window()).size(), 1u);
    Click("Duplicate");
    EXPECT_EQ(view.duplicates, 1);
    EXPECT_TRUE(test::TakeMessageBoxTexts(Window()).empty());
    // Needed before the function ends: the local view is destroyed then, while the fixture closes
    // the window later.
    Window().SetCurrentView(nullptr);
}

/// How the user gives the Save command.
enum class SaveWay { Key, QuickAccessButton, FileMenu };

// Runs 22 cases: for each of the two grids, five editors saved by key and by quick access button,
// which makes ten, and the name editor once more through the File menu. Each case checks the live
// task, the saved state of the window and the file.
TEST_F(ActionCommandTest, SaveHandsTheOpenCellEditorsValueBackAndSavesIt)
{
    // Deletes the folder with its content when the test ends. The cases share one path, so each
    // save replaces the file of the case before.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Plan.mwproj"));
    const auto selectAllAndType = [](const QString& text) {
        // The text is captured by value because the returned function outlives this call and its
        // argument. It is stored in the table and runs much later.
        return [text](QWidget& editor) {
            // An editor can pass its focus on to an inner field, and that field is the one that
            // takes the keys. The editor itself is used when nothing has the focus.
            QWidget* focus = QApplication::focusWidget();
            QWidget* target = focus != nullptr ? focus : &editor;
            QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(target, text);
        };
    };
    struct EditorCase {
        const char* kind;
        QString column;
        /// What the user does in the open editor.
        std::function<void(QWidget& editor)> edit;
        /// What the saved task holds of the column.
        std::function<std::string(const domain::Task&)> read;
        std::string expected;
    };
    // Expected texts are made the way the value is read: a quantity of 3500 reads as "3500.000000"
    // on both sides. A task without a quantity reads as -1, which no case expects.
    const EditorCase editors[] = {
        {"text", QStringLiteral("name"), selectAllAndType(QStringLiteral("Excavation")),
         [](const domain::Task& task) { return task.GetName(); }, "Excavation"},
        {"number", QStringLiteral("quantity_u"), selectAllAndType(QStringLiteral("3500")),
         [](const domain::Task& task) { return std::to_string(task.GetQuantity().value_or(-1.0)); },
         std::to_string(3500.0)},
        {"date", QStringLiteral("startTime"),
         [](QWidget& editor) {
             auto* dateEdit = qobject_cast<DateTimeEdit*>(&editor);
             ASSERT_NE(dateEdit, nullptr) << editor.metaObject()->className();
             // Written in the editor's own format and the default locale, so that the typed text
             // is a date the editor understands whatever the machine's regional settings are.
             const QString text = QLocale().toString(QDateTime(QDate(2024, 3, 1), QTime(0, 0)), dateEdit->GetFormat());
             QTest::keyClick(dateEdit->lineEdit(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(dateEdit->lineEdit(), text);
         },
         [](const domain::Task& task) { return DayOf(task.startTime.Get()); }, "2024-3-1"},
        {"duration", QStringLiteral("duration"), selectAllAndType(QStringLiteral("10 days")),
         [](const domain::Task& task) { return std::to_string(task.duration.Get().GetTotalSeconds() / 3600); },
         "240"},
        {"object choice", QStringLiteral("location"),
         [](QWidget& editor) {
             // The location above the task's own in the list, chosen with the arrow key.
             QTest::keyClick(&editor, Qt::Key_Up);
         },
         LocationName, "Ramp"},
    };
    const SaveWay ways[] = {SaveWay::Key, SaveWay::QuickAccessButton, SaveWay::FileMenu};
    const QString& textColumn = editors[0].column;
    for (const ClassIdType& kind :
         {presentation::GanttViewSettings::GetStaticClassId(), domain::Task::GetStaticClassId()}) {
        for (const EditorCase& editor : editors) {
            for (const SaveWay way : ways) {
                // The File menu once per grid: its button takes the focus, which hands the
                // value back by itself.
                if (way == SaveWay::FileMenu && editor.column != textColumn) {
                    continue;
                }
                SCOPED_TRACE(std::string(kind == domain::Task::GetStaticClassId() ? "Tasks sheet" : "Gantt grid") +
                             ", " + editor.kind + " editor, " +
                             (way == SaveWay::Key                 ? "Ctrl+S"
                              : way == SaveWay::QuickAccessButton ? "Save button"
                                                                  : "File > Save"));
                NewPlan();
                domain::Task& task = NewTask();
                // Opening the file replaces the document and its objects, so the saved task can
                // only be found again by its id.
                const serialization::ObjectIdType id = task.GetObjectId();
                // Gives the location list a second entry. With "Road" alone the object choice case
                // would have nothing else to choose.
                InTransaction([this] {
                    domain::test::CreateStraightLocation(*Window().GetDocument()->GetProject(), "Ramp",
                                                         {0.0, 0.0, 0.0}, {500.0, 0.0, 0.0});
                });
                ObjectGridView& view = OpenGrid(kind);
                QStringList columns = view.GetColumns();
                // The two grids need not show the same columns, so the one under test is added
                // where it is missing.
                if (!columns.contains(editor.column)) {
                    columns.append(editor.column);
                    view.SetColumns(columns);
                    view.Refresh();
                }
                // Saved: nothing waits to be saved but what the editor will hold.
                Window().Save(path, QString());
                QApplication::processEvents();
                // The document must start out saved. Otherwise the state after the command would
                // not tell whether the editor's value or an older change was involved.
                ASSERT_FALSE(Window().GetDocument()->IsModified());
                // The value must differ from the expected one beforehand, or a save that dropped
                // the edit would pass unnoticed.
                ASSERT_NE(editor.read(task), editor.expected);

                QWidget* open = OpenCellEditor(view, FindRow(view, &task), editor.column);
                ASSERT_NE(open, nullptr);
                editor.edit(*open);
                switch (way) {
                case SaveWay::Key:
                    // Sent to the widget with the focus, as the user's key would be: the shortcut
                    // has to work from inside the open editor.
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
                    break;
                case SaveWay::QuickAccessButton: {
                    auto* bar = Window().findChild<QuickAccessToolbar*>(QStringLiteral("qat"));
                    ASSERT_NE(bar, nullptr);
                    // Save has to be on the bar first, as widgetForAction returns null for an
                    // action that the toolbar does not hold.
                    bar->SetActionIds({QStringLiteral("Undo"), QStringLiteral("Redo"), QStringLiteral("Save")});
                    QWidget* button =
                        bar->widgetForAction(ActionManager::GetInstance()->GetAction(QStringLiteral("Save")));
                    ASSERT_NE(button, nullptr);
                    QTest::mouseClick(button, Qt::LeftButton);
                    break;
                }
                case SaveWay::FileMenu: {
                    QPushButton* file = nullptr;
                    // Looks for the button that has both the text and a menu, as the text alone
                    // could belong to another button.
                    for (QPushButton* candidate : Window().findChildren<QPushButton*>()) {
                        if (candidate->text() == QStringLiteral("File") && candidate->menu() != nullptr) {
                            file = candidate;
                        }
                    }
                    ASSERT_NE(file, nullptr);
                    QAction* save = ActionManager::GetInstance()->GetAction(QStringLiteral("Save"));
                    // Set by the first tick that finds the menu. The timer fires every 10 ms, and
                    // without the flag later ticks would click again.
                    bool clicked = false;
                    // The menu runs its own loop: the click on its Save item comes from a timer.
                    QTimer timer;
                    QObject::connect(&timer, &QTimer::timeout, [&] {
                        // Ticks that come before the menu is open find no popup and leave the work
                        // to the next one.
                        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                        if (menu == nullptr || clicked) {
                            return;
                        }
                        clicked = true;
                        // When Save is missing from the menu or disabled, the menu is closed so
                        // that its loop ends. The case then fails at the checks below instead of
                        // hanging.
                        if (menu->actionGeometry(save).isEmpty() || !save->isEnabled()) {
                            menu->close();
                            return;
                        }
                        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(save).center());
                    });
                    // Must run before the File button is pressed, because the code after that
                    // click may not continue until the menu has closed.
                    timer.start(10);
                    QTest::mouseClick(file, Qt::LeftButton);
                    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked; }));
                    break;
                }
                }
                QApplication::processEvents();

                // The value handed back is itself a change to the plan, so it has to reach the
                // document before the save. In the other order the document would still count as
                // modified here.
                EXPECT_FALSE(Window().GetDocument()->IsModified());
                EXPECT_FALSE(Window().isWindowModified());
                // "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it as it
                // stands whether or not the window is modified, hence the separate check above.
                EXPECT_EQ(Window().windowTitle(), QStringLiteral("Plan.mwproj[*] - Marlowen"));
                EXPECT_EQ(editor.read(task), editor.expected);
                // The file holds the value: opened again, the task reads it.
                Window().Open(path);
                ASSERT_NE(Window().GetDocument(), nullptr);
                // The cast gives null both for an id that the file does not hold and for an object
                // of another type. The former task reference and view are not used from here on.
                const auto* saved = dynamic_cast<const domain::Task*>(
                    Window().GetDocument()->GetProject()->GetManager().GetObjectManager().GetObject(id));
                ASSERT_NE(saved, nullptr);
                EXPECT_EQ(editor.read(*saved), editor.expected);
            }
        }
    }
}

/// What the user reads of a task in the grid's columns, one text per field; an empty text is
/// not compared.
struct TaskCells {
    std::string name;
    std::string quantity;
    std::string start;
    std::string finish;
    // In whole hours: ten days are 864000 seconds, which divided by 3600 gives "240".
    std::string duration;
    std::string doNotLevel;
    std::string mustHaul;

    // Takes a text copy of the task as it stands now, so one taken before the edit can be turned
    // into the expected result and compared with a later one.
    explicit TaskCells(const domain::Task& task)
        : name(task.GetName()), quantity(std::to_string(task.GetQuantity().value_or(-1.0))),
          start(DayText(task.startTime.Get())), finish(DayText(task.finishTime.Get())),
          duration(std::to_string(task.duration.Get().GetTotalSeconds() / 3600)),
          doNotLevel(task.IsDoNotLevel() ? "yes" : "no"), mustHaul(task.IsMustHaul() ? "yes" : "no")
    {
    }
    // The hour is part of the text: an edit that kept the day but moved the time of day would not
    // show in DayOf alone.
    static std::string DayText(const date::Date& day) { return DayOf(day) + " " + std::to_string(day.GetHour()) + "h"; }
    /// The fields, those empty in `mask` left out.
    std::vector<std::string> Compared(const TaskCells& mask) const
    {
        // Pairs each field with the same field of the mask, by pointer, so that nothing is copied
        // until a text is kept.
        const std::pair<const std::string*, const std::string*> fields[] = {
            {&name, &mask.name},         {&quantity, &mask.quantity},     {&start, &mask.start},
            {&finish, &mask.finish},     {&duration, &mask.duration},     {&doNotLevel, &mask.doNotLevel},
            {&mustHaul, &mask.mustHaul}};
        std::vector<std::string> texts;
        for (const auto& [field, masked] : fields) {
            // A masked field leaves an empty text and not a gap, so the positions of the others
            // hold. With an empty finish in the mask, the fourth text is empty on both sides and
            // cannot differ.
            texts.push_back(masked->empty() ? std::string() : *field);
        }
        return texts;
    }
};

/// How the user selects before the edit: the row by its header, the cell alone, or the cell
/// and the one of the next task below it.
enum class Selected { Row, Cell, ColumnOfTwoRows };
/// How the user ends the edit; a check box is set by its click alone.
enum class Ending { Enter, Tab, SaveKey, Click };

/// A short double-click interval while it lives: a click on a selected cell opens its editor
/// once a double click is ruled out, and many cases open one.
class ShortDoubleClickInterval {
public:
    // The member's initialiser has run by now, so the former interval is saved before this call
    // replaces it.
    ShortDoubleClickInterval() { QApplication::setDoubleClickInterval(40); }
    // A copy would set the interval back a second time, at the end of its own life.
    ShortDoubleClickInterval(const ShortDoubleClickInterval&) = delete;
    ShortDoubleClickInterval& operator=(const ShortDoubleClickInterval&) = delete;
    ~ShortDoubleClickInterval() { QApplication::setDoubleClickInterval(m_saved); }

private:
    int m_saved = QApplication::doubleClickInterval();
};

// Runs 114 cases: six typed edits with three endings each, and the check box with its click, make
// 19; three ways to select make 57; two grids double that. A value may spread only down a selected
// column, never along a selected row.
TEST_F(ActionCommandTest, AnEditInASelectedRowChangesTheEditedCellAloneAndGoesDownASelectedColumn)
{
    const ShortDoubleClickInterval interval;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Plan.mwproj"));
    // A select-all and a text typed into the open editor; none keeps the editor's value.
    const auto typing = [](std::function<QString(QWidget& editor)> text) {
        return [text](QWidget& editor) {
            auto* dateEdit = qobject_cast<DateTimeEdit*>(&editor);
            // For dates the keys go to the line edit inside the editor. The other editors are
            // reached through the focus.
            QWidget* target = dateEdit != nullptr ? dateEdit->lineEdit() : QApplication::focusWidget();
            QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(target, text(editor));
        };
    };
    const auto text = [](const char* typed) {
        return [typed](QWidget&) { return QString::fromUtf8(typed); };
    };
    // The day of March 2024 in the date editor's own format.
    const auto day = [](int number) {
        return [number](QWidget& editor) {
            auto* dateEdit = qobject_cast<DateTimeEdit*>(&editor);
            // An EXPECT because the lambda returns a value, which the fatal form does not allow.
            // The empty text that follows keeps the test running with the failure recorded.
            EXPECT_NE(dateEdit, nullptr) << editor.metaObject()->className();
            return dateEdit == nullptr ? QString()
                                       : QLocale().toString(QDateTime(QDate(2024, 3, number), QTime(0, 0)),
                                                            dateEdit->GetFormat());
        };
    };
    // For cases where an edit sets nothing, or where nothing follows from it.
    const auto keep = [](TaskCells&) {};
    struct EditCase {
        const char* what;
        QString column;
        /// What the user does in the open editor; a check box cell opens none.
        std::function<void(QWidget& editor)> edit;
        /// The fields that the edit sets in each edited task.
        std::function<void(TaskCells&)> sets;
        /// The fields that follow from it and are not compared (emptied).
        std::function<void(TaskCells&)> follows;
    };
    // Each case leaves out as little as it can. A new start masks the finish but still demands the
    // old duration; a later finish masks the duration but demands the old start. The first case
    // accepts an untouched editor and so expects no change at all, not even in the hour.
    const EditCase edits[] = {
        {"start unchanged", QStringLiteral("startTime"), [](QWidget&) {}, keep, keep},
        {"new start", QStringLiteral("startTime"), typing(day(11)),
         [](TaskCells& cells) { cells.start = TaskCells::DayText(date::Date(2024, 3, 11)); },
         [](TaskCells& cells) { cells.finish.clear(); }},
        {"later finish", QStringLiteral("finishTime"), typing(day(15)),
         [](TaskCells& cells) { cells.finish = TaskCells::DayText(date::Date(2024, 3, 15)); },
         [](TaskCells& cells) { cells.duration.clear(); }},
        {"duration", QStringLiteral("duration"), typing(text("10 days")),
         [](TaskCells& cells) { cells.duration = "240"; }, [](TaskCells& cells) { cells.finish.clear(); }},
        {"name", QStringLiteral("name"), typing(text("Excavation")),
         [](TaskCells& cells) { cells.name = "Excavation"; }, keep},
        {"quantity", QStringLiteral("quantity_u"), typing(text("3500")),
         [](TaskCells& cells) { cells.quantity = std::to_string(3500.0); }, keep},
        {"check box", QStringLiteral("mustHaul"), nullptr, [](TaskCells& cells) { cells.mustHaul = "no"; }, keep},
    };
    // A fixed set for both grids, with the date fields and the two check boxes side by side, so a
    // value that ran along the row would meet fields that could take it.
    const QStringList columns = {QStringLiteral("name"),       QStringLiteral("startTime"),
                                 QStringLiteral("duration"),   QStringLiteral("finishTime"),
                                 QStringLiteral("quantity_u"), QStringLiteral("doNotLevel"),
                                 QStringLiteral("mustHaul")};
    for (const ClassIdType& kind :
         {presentation::GanttViewSettings::GetStaticClassId(), domain::Task::GetStaticClassId()}) {
        for (const EditCase& edit : edits) {
            for (const Ending ending : {Ending::Enter, Ending::Tab, Ending::SaveKey, Ending::Click}) {
                // The check box has no editor function and goes with Click alone; the typed edits
                // go with the other three endings. A pair is skipped when just one of the two
                // conditions holds.
                if ((ending == Ending::Click) != (edit.edit == nullptr)) {
                    continue;
                }
                for (const Selected selected : {Selected::Row, Selected::Cell, Selected::ColumnOfTwoRows}) {
                    SCOPED_TRACE(std::string(kind == domain::Task::GetStaticClassId() ? "Tasks sheet" : "Gantt grid") +
                                 ", " + edit.what + ", " +
                                 (ending == Ending::Enter ? "Enter"
                                  : ending == Ending::Tab ? "Tab"
                                  : ending == Ending::SaveKey ? "Ctrl+S"
                                                              : "click") +
                                 ", " +
                                 (selected == Selected::Row    ? "row selected"
                                  : selected == Selected::Cell ? "cell selected"
                                                               : "two rows of the column selected"));
                    NewPlan();
                    domain::Task& task = NewTask();
                    // A second task with the same dates and quantity. It has to stay as it is
                    // unless its cell is selected too.
                    domain::Task& other = NewTask();
                    // Both check boxes of a row alike: a toggle that spreads along the row shows.
                    InTransaction([&] {
                        other.SetName("Fill");
                        task.SetDoNotLevel(true);
                        other.SetDoNotLevel(true);
                    });
                    ObjectGridView& view = OpenGrid(kind);
                    view.SetColumns(columns);
                    view.Refresh();
                    Window().Save(path, QString());
                    QApplication::processEvents();
                    GraphicalView::Table& grid = *view.GetGrid();
                    const int row = FindRow(view, &task);
                    const int otherRow = FindRow(view, &other);
                    const int column = static_cast<int>(view.GetColumns().indexOf(edit.column));
                    // All three must be found, as an index built from -1 is invalid and the clicks
                    // would then go nowhere useful.
                    ASSERT_GE(row, 0);
                    ASSERT_GE(otherRow, 0);
                    ASSERT_GE(column, 0);
                    const QModelIndex cell = grid.model()->index(row, column);
                    const TaskCells taskBefore(task);
                    const TaskCells otherBefore(other);
                    // The check box case expects "no" after one click, so the task has to start
                    // with "yes".
                    ASSERT_EQ(taskBefore.mustHaul, "yes");
                    ASSERT_EQ(taskBefore.doNotLevel, "yes");

                    grid.scrollTo(cell);
                    // The rectangle is worked out at each click, so scrolling caused by an earlier
                    // click does not spoil the position.
                    const auto click = [&grid](const QModelIndex& index, Qt::KeyboardModifiers modifiers) {
                        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, grid.visualRect(index).center());
                    };
                    switch (selected) {
                    case Selected::Row: ClickRowHeader(grid, row); break;
                    case Selected::Cell: click(cell, Qt::NoModifier); break;
                    case Selected::ColumnOfTwoRows:
                        click(cell, Qt::NoModifier);
                        // Shift extends the selection from the first cell to the same column of
                        // the other task.
                        click(grid.model()->index(otherRow, column), Qt::ShiftModifier);
                        break;
                    }
                    if (ending == Ending::Click) {
                        const auto* delegate = qobject_cast<const ItemDelegate*>(grid.itemDelegateForIndex(cell));
                        ASSERT_NE(delegate, nullptr);
                        // Aimed at the box as the delegate places it within the cell, not at the
                        // middle of the cell, which is where the other clicks go.
                        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                                          delegate->GetCheckRect(grid.visualRect(cell), cell).center());
                    } else {
                        // A click on the selected cell opens its editor and keeps the selection.
                        click(cell, Qt::NoModifier);
                        ASSERT_TRUE(QTest::qWaitFor([&] { return grid.indexWidget(cell) != nullptr; }));
                        edit.edit(*grid.indexWidget(cell));
                        // Asked for after the edit, so that the closing key goes where the typing
                        // went.
                        QWidget* focus = QApplication::focusWidget();
                        ASSERT_NE(focus, nullptr);
                        switch (ending) {
                        case Ending::Enter: QTest::keyClick(focus, Qt::Key_Return); break;
                        case Ending::Tab: QTest::keyClick(focus, Qt::Key_Tab); break;
                        // Stands for the save key: Click was dealt with in the other branch.
                        default: QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier); break;
                        }
                    }
                    QApplication::processEvents();

                    // The expected state is the one before, plus what the edit sets, minus what
                    // follows from it. For a new start, the start becomes 11 March, the finish is
                    // emptied and the other five fields must be unchanged.
                    TaskCells taskExpected = taskBefore;
                    TaskCells otherExpected = otherBefore;
                    edit.sets(taskExpected);
                    edit.follows(taskExpected);
                    // With two rows of the column selected, the edit made in one cell must give
                    // the other task the same value. In the other two ways of selecting, the other
                    // task is compared with its untouched state.
                    if (selected == Selected::ColumnOfTwoRows) {
                        edit.sets(otherExpected);
                        edit.follows(otherExpected);
                    }
                    // The expected cells serve as the mask on both sides, so a field emptied there
                    // is left out of both lists.
                    EXPECT_EQ(TaskCells(task).Compared(taskExpected), taskExpected.Compared(taskExpected));
                    EXPECT_EQ(TaskCells(other).Compared(otherExpected), otherExpected.Compared(otherExpected));
                    // Ctrl+S has to do both: end the edit and save the result.
                    if (ending == Ending::SaveKey) {
                        EXPECT_FALSE(Window().GetDocument()->IsModified());
                    }
                }
            }
        }
    }
}

// Clicking in a popup moves the focus away from the cell, which must not close the editor before
// the choice is taken. A calendar day and a list entry are tried in both grids.
TEST_F(ActionCommandTest, AChoiceClickedInTheOpenPopupOfACellEditorIsKept)
{
    struct PopupCase {
        const char* what;
        QString column;
        /// Opens the editor's pop-up and clicks the choice; false when it is not offered.
        std::function<bool(QWidget& editor)> choose;
        std::function<std::string(const domain::Task&)> read;
        std::string expected;
    };
    const PopupCase cases[] = {
        {"a day of the calendar", QStringLiteral("startTime"),
         [](QWidget& editor) {
             // An editor of another type makes the function return false, which fails the test at
             // the call instead of using a null pointer.
             auto* dateEdit = qobject_cast<DateTimeEdit*>(&editor);
             return dateEdit != nullptr && test::ClickCalendarDay(*dateEdit, QDate(2024, 3, 12));
         },
         [](const domain::Task& task) { return DayOf(task.startTime.Get()); }, "2024-3-12"},
        {"an entry of the list", QStringLiteral("location"),
         [](QWidget& editor) {
             auto* box = qobject_cast<QComboBox*>(&editor);
             return box != nullptr && test::ClickListEntry(*box, QStringLiteral("Ramp"));
         },
         LocationName, "Ramp"},
    };
    for (const ClassIdType& kind :
         {presentation::GanttViewSettings::GetStaticClassId(), domain::Task::GetStaticClassId()}) {
        for (const PopupCase& popup : cases) {
            SCOPED_TRACE(std::string(kind == domain::Task::GetStaticClassId() ? "Tasks sheet" : "Gantt grid") + ", " +
                         popup.what);
            NewPlan();
            domain::Task& task = NewTask();
            InTransaction([this] {
                domain::test::CreateStraightLocation(*Window().GetDocument()->GetProject(), "Ramp", {0.0, 0.0, 0.0},
                                                     {500.0, 0.0, 0.0});
            });
            ObjectGridView& view = OpenGrid(kind);
            QStringList columns = view.GetColumns();
            if (!columns.contains(popup.column)) {
                columns.append(popup.column);
                view.SetColumns(columns);
                view.Refresh();
            }
            QApplication::processEvents();
            // Neither choice may be in the task already, or the final comparison would say
            // nothing.
            ASSERT_NE(popup.read(task), popup.expected);
            // Starts before the editor opens, so it covers opening, choosing and closing.
            const test::LoggedMessages messages;
            QWidget* editor = OpenCellEditor(view, FindRow(view, &task), popup.column);
            ASSERT_NE(editor, nullptr);
            ASSERT_TRUE(popup.choose(*editor));
            QApplication::processEvents();
            // Deferred deletions are not carried out by a plain processEvents() at this level, so
            // they are sent explicitly. The closed editor is then really gone when the checks run.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

            EXPECT_EQ(popup.read(task), popup.expected);
            EXPECT_EQ(view.GetGrid()->indexWidget(view.GetGrid()->currentIndex()), nullptr);
            // Qt logs this text when a view is asked to commit or close an editor it no longer
            // knows, as happens when one choice ends the edit twice.
            EXPECT_EQ(messages.Containing(QStringLiteral("does not belong to this view")), QStringList());
        }
    }
}

// Follows the Save action through its states: off after a save, on while an editor is open
// although the plan is unchanged, off again after Escape, and on after a real change.
TEST_F(ActionCommandTest, AfterASaveSaveWaitsForAChangeOrAnOpenCellEditor)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    domain::Task& task = NewTask();
    ObjectGridView& view = OpenGrid(presentation::GanttViewSettings::GetStaticClassId());
    QAction& save = *ActionManager::GetInstance()->GetAction(QStringLiteral("Save"));
    Window().Save(folder.filePath(QStringLiteral("Plan.mwproj")), QString());
    QApplication::processEvents();
    EXPECT_FALSE(save.isEnabled());

    // An editor opened holds what Save hands back; closed with Escape it holds nothing.
    QWidget* editor = OpenCellEditor(view, FindRow(view, &task), QStringLiteral("name"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(save.isEnabled());
    // Text is typed for the picture only. Escape throws it away below, so the checks hold with and
    // without it.
    if (const QByteArray shots = qgetenv("MW_SCREENSHOT_DIR"); !shots.isEmpty()) {
        auto* bar = Window().findChild<QuickAccessToolbar*>(QStringLiteral("qat"));
        bar->SetActionIds({QStringLiteral("Undo"), QStringLiteral("Redo"), QStringLiteral("Save")});
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" works"));
        QApplication::processEvents();
        Window().grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("save-with-editor-open.png")));
    }
    // Escape gives up the edit, so the document must still count as unmodified afterwards.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(view.GetGrid()->indexWidget(view.GetGrid()->currentIndex()), nullptr);
    EXPECT_FALSE(save.isEnabled());
    EXPECT_FALSE(Window().GetDocument()->IsModified());

    // A change made and Save enabled as before.
    InTransaction([&task] { task.SetName("Excavation"); });
    // The state of the action is read only after the pending events have been handled.
    QApplication::processEvents();
    EXPECT_TRUE(save.isEnabled());
}

/// The texts of a grid row's cells, as the user reads them.
QStringList GridRowTexts(const GraphicalView::Table& grid, int row)
{
    // Reads from the model, so columns scrolled out of view are included, and the empty entry row
    // can be read like any other.
    QStringList texts;
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        texts << grid.model()->index(row, column).data(Qt::DisplayRole).toString();
    }
    return texts;
}

// Cuts a task with a quantity and pastes it where no material gives the quantity a unit. The paste
// must fail as a whole: one message that names the cell, and no trace in the plan, the undo
// history, the grid, Properties or the explorer.
TEST_F(ActionCommandTest, AFailedPasteIntoTheGanttGridLeavesItShowingThePlanAndNamesTheCell)
{
    domain::Task* fill = nullptr;
    InTransaction([this, &fill] {
        domain::Project& project = *Window().GetDocument()->GetProject();
        auto& earth = domain::test::Create<domain::Material>(project);
        earth.SetName("Earth");
        earth.SetUnit("m3");
        auto& cut = domain::test::Create<domain::Task>(*project.rootTask(), &earth, road, 100.0, 300.0, 2000.0);
        cut.SetName("Cut A");
        cut.startTime.Set(date::Date(2024, 3, 4));
        cut.finishTime.Set(date::Date(2024, 3, 8));
        auto& embankment = domain::test::Create<domain::Task>(*project.rootTask(), &earth, road, 600.0, 800.0, 1500.0);
        embankment.SetName("Fill C");
        // Ties the cut task to another one, so that taking it out of the plan touches more than
        // its own row.
        domain::test::CreateHaul(cut, embankment, 1000.0);
        // No material: a quantity in m3 is nothing it can take.
        fill = &domain::test::CreateTopTask(project);
        fill->SetName("Fill B");
        fill->startTime.Set(date::Date(2024, 3, 11));
        fill->finishTime.Set(date::Date(2024, 3, 15));
    });
    domain::Project& project = *Window().GetDocument()->GetProject();
    // Found again by name because the reference was local to the transaction. Once the row has
    // been cut the pointer must not be used any more.
    const domain::Task* cut = nullptr;
    for (const domain::Object* child : project.rootTask()->children()) {
        if (child->GetName() == "Cut A") {
            cut = dynamic_cast<const domain::Task*>(child);
        }
    }
    ASSERT_NE(cut, nullptr);
    ObjectGridView& view = OpenGrid(presentation::GanttViewSettings::GetStaticClassId());
    GraphicalView::Table& grid = *view.GetGrid();
    // Ctrl+X and Ctrl+V below are meant for the grid, so it needs the keyboard focus.
    grid.setFocus();

    // The cut task's row goes to the clipboard and out of the plan: Ctrl+X, and Yes.
    {
        // Lives in its own block so that it is gone before the pastes, whose message boxes have to
        // stay open to be read.
        test::ModalAnswerer yes([](QWidget& modal) {
            auto* buttons = modal.findChild<QDialogButtonBox*>();
            if (buttons == nullptr || buttons->button(QDialogButtonBox::Yes) == nullptr) {
                return false;
            }
            buttons->button(QDialogButtonBox::Yes)->click();
            return true;
        });
        ClickRowHeader(grid, FindRow(view, cut));
        QTest::keyClick(&grid, Qt::Key_X, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return yes.answered == 1; }));
    }
    QApplication::processEvents();
    // Three tasks less the one cut.
    ASSERT_EQ(project.rootTask()->children().size(), 2u);
    // The copied row is tab-separated text that begins with the name. This shows that the paste
    // has a row to work with, and that the name comes ahead of the quantity.
    ASSERT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("Cut A\t")));
    // Names the step that undo would take back now. The same text after a paste shows that the
    // failure left no step of its own.
    const std::string undoText = Window().GetDocument()->GetUndoText().toStdString();

    const auto shownName = [] { return test::PropertiesPaneText(QStringLiteral("name")); };
    // The cast to a reference throws if the dock holds another widget, which ends the test here.
    auto& explorer = dynamic_cast<ProjectView&>(
        *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("projectExplorer"))->GetWidget());
    const auto explorerTexts = [&explorer] {
        QStringList texts;
        // Walks the whole tree from top to bottom, so a change of order shows as well as an added
        // or missing entry.
        for (QTreeWidgetItemIterator it(explorer.GetTree()); *it != nullptr; ++it) {
            texts << (*it)->text(0);
        }
        return texts;
    };

    struct Target {
        const char* name;
        /// The row the paste goes to, as the grid stands.
        std::function<int()> row;
        QString rowTitle;
    };
    // Row titles count from one: after the cut the grid holds two tasks and the entry row, so
    // "Fill B" at index 1 has the title "2" and the entry row at index 2 has "3".
    const Target targets[] = {
        {"another task's row", [&] { return FindRow(view, fill); }, QStringLiteral("2")},
        {"the empty entry row", [&] { return grid.model()->rowCount() - 1; }, QStringLiteral("3")},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        const int rows = grid.model()->rowCount();
        const int row = target.row();
        ASSERT_GE(row, 0);
        const QStringList before = GridRowTexts(grid, row);
        // Null for the entry row, which stands for no task yet.
        const domain::Object* owner = view.GetObjectOfRow(row);
        // The selection comes before the snapshots because Properties shows what is selected.
        ClickRowHeader(grid, row);
        QApplication::processEvents();
        const QStringList explorerBefore = explorerTexts();
        const QString propertiesBefore = shownName();

        QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
        if (const QByteArray shots = qgetenv("MW_SCREENSHOT_DIR"); !shots.isEmpty()) {
            const QDir dir(QString::fromLocal8Bit(shots));
            const QString name = QString::fromUtf8(target.name).replace(QLatin1Char(' '), QLatin1Char('-'));
            Window().grab().save(dir.filePath(QStringLiteral("paste-failed-%1-window.png").arg(name)));
            // Done before the texts are taken below, as that removes the boxes.
            for (QMessageBox* box : Window().findChildren<QMessageBox*>()) {
                box->grab().save(dir.filePath(QStringLiteral("paste-failed-%1-message.png").arg(name)));
            }
        }

        // Exactly one message is expected. Its last line gives the column, the row title and the
        // refused text, so the user can find the cell.
        EXPECT_EQ(test::TakeMessageBoxTexts(Window()),
                  std::vector<QString>{QStringLiteral("Incompatible units\nThe task has no material, which gives its quantity "
                                                      "the unit. Give the task its material first, in a Material "
                                                      "column or in Properties.\nThe cell \"Quantity\" in row ") +
                                       target.rowTitle + QStringLiteral(" cannot take \"2000 m3\".")});
        // The plan is as it was, and the grid shows it.
        EXPECT_EQ(project.rootTask()->children().size(), 2u);
        // The name is pasted ahead of the quantity, so a paste that stopped half way would have
        // left "Cut A" here.
        EXPECT_EQ(fill->GetName(), "Fill B");
        EXPECT_FALSE(fill->GetQuantity().has_value());
        EXPECT_EQ(Window().GetDocument()->GetUndoText().toStdString(), undoText);
        // Fatal on failure because the checks that follow use row numbers taken before the paste.
        ASSERT_EQ(grid.model()->rowCount(), rows);
        EXPECT_EQ(view.GetObjectOfRow(row), owner);
        EXPECT_EQ(GridRowTexts(grid, row), before);
        // With three rows, rows 0 and 1 must have a task and row 2 none: the failed paste may
        // leave neither an empty row in between nor a task in the entry row.
        for (int i = 0; i + 1 < rows; ++i) {
            EXPECT_NE(view.GetObjectOfRow(i), nullptr) << "row " << i;
        }
        EXPECT_EQ(view.GetObjectOfRow(rows - 1), nullptr);
        // Properties and the explorer agree with the grid.
        EXPECT_EQ(explorerTexts(), explorerBefore);
        EXPECT_FALSE(explorerTexts().contains(QStringLiteral("Cut A")));
        EXPECT_EQ(shownName(), propertiesBefore);
        // Applies to the paste onto a task's row. The entry row has no object whose name
        // Properties could show.
        if (owner != nullptr) {
            EXPECT_EQ(shownName(), QStringLiteral("Fill B"));
            EXPECT_EQ(grid.model()->index(row, 0).data(Qt::DisplayRole).toString(), shownName());
        }
    }
}

}  // namespace
}  // namespace mw::gui
