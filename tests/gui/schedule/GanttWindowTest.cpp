/*
 * Runs the Gantt view inside the real main window, with a new document for each test, and checks
 * its layout, its grid cells and the agreement of the grid with the Properties pane. Plans are
 * built in a transaction that is committed before the view opens. Commands, the property editor
 * and undo are then driven through actions and key presses, and the texts are read back from both
 * places. Since contexts are registered in a singleton, each test destroys its window first and
 * removes their names afterwards.
 */
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDebug>
#include <QScrollBar>
#include <QHeaderView>
#include "QuietMainWindow.h"
#include "domain/tasks/Dependency.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/graphics/TaskItem.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/Settings.h"

#include <gtest/gtest.h>

#include "dock/DockWidget.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "gui/schedule/GanttView.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "presentation/views/GanttViewSettings.h"
#include "serialization/StateManager.h"
#include "date/WorkWeekGenerator.h"
#include "dock/DockManager.h"
#include "domain/scheduling/Calendar.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/services/ActionManager.h"
#include "gui/tables/TableWidget.h"
#include "shell/ModalAnswerer.h"

#include <QAction>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace mw::gui {
namespace {

/// Monday to Friday from `firstHour` to `lastHour`; the weekend does not work.
std::unique_ptr<date::WorkWeekGenerator> MakeWeekdayHours(int firstHour, int lastHour)
{
    // All seven days are cleared first, so the spans added below are the only work time. The
    // caller owns the generator and hands it on to a calendar.
    auto week = std::make_unique<date::WorkWeekGenerator>();
    for (int day = 0; day < 7; ++day) {
        week->SetNonWorkDay(static_cast<date::WeekDay>(day));
    }
    for (const date::WeekDay day : {date::MON, date::TUE, date::WED, date::THU, date::FRI}) {
        // Spans are given in seconds of the day: 7 to 17 becomes 25200 to 61200, ten hours.
        week->AddWorkTimeSpan(day, firstHour * 3600, lastHour * 3600);
    }
    return week;
}

/// A task "Cut" of `hours` work from `start`, on the project's calendar.
domain::Task* MakeCutTask(domain::Project& project, const date::Date& start, double hours)
{
    // Must run inside an open transaction, like the other changes to the project. The task is
    // created under the root task and is not deleted here.
    auto* task = new domain::Task(*project.rootTask());
    task->NotifyCreated();
    task->name.Set("Cut");
    task->startTime.Set(start);
    task->duration.Set(date::Hours(hours));
    return task;
}

TEST(GanttWindowTest, TheMainWindowOpensTheGanttView)
{
    auto window = test::MakeQuietMainWindow();
    QApplication::setActiveWindow(window.get());
    window->NewDocument();
    domain::Task* cut = nullptr;
    {
        // The inner block ends the transaction before the view is opened.
        Transaction transaction(window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        cut = new domain::Task(*window->GetDocument()->GetProject()->rootTask());
        cut->NotifyCreated();
        cut->name.Set("Cut");
        cut->startTime.Set(date::Date(2024, 3, 4));
        cut->finishTime.Set(date::Date(2024, 3, 8));
        // The larger plan is built just when the variable names a folder. The checks below hold
        // with or without it, as they ask for Cut's bar and at least one row.
        if (!qgetenv("MW_SCREENSHOT_DIR").isEmpty()) {
            // A small plan to look at: a sum task, a milestone, actuals and a dependency.
            auto* root = window->GetDocument()->GetProject()->rootTask();
            auto* works = new domain::Task(*root);
            works->NotifyCreated();
            works->name.Set("Road works");
            domain::Task* previous = cut;
            for (int i = 0; i < 4; ++i) {
                auto* task = new domain::Task(*works);
                task->NotifyCreated();
                task->name.Set("Layer " + std::to_string(i + 1));
                // The layers overlap: 6 to 10, 9 to 13, 12 to 16 and 15 to 19 March, with
                // completions of 0, 0.3, 0.6 and 0.9.
                task->startTime.Set(date::Date(2024, 3, 6 + 3 * i));
                task->finishTime.Set(date::Date(2024, 3, 10 + 3 * i));
                task->completion.Set(0.3 * i);
                // One layer gets an actual start without a finish, so the picture also has an
                // actual bar with an open end.
                if (i == 1) {
                    task->actualStartTime.Set(date::Date(2024, 3, 9));
                }
                // Chains Cut and the layers. Each successor starts before its predecessor ends, so
                // the picture includes lines that have to lead backwards.
                CreateDependency(*previous, *task, domain::DependencyType::FinishStart);
                previous = task;
            }
            auto* opening = new domain::Task(*root);
            opening->NotifyCreated();
            opening->name.Set("Opening");
            opening->milestone.Set(true);
            opening->startTime.Set(date::Date(2024, 3, 26));
            opening->finishTime.Set(date::Date(2024, 3, 26));
            window->GetDocument()->GetProject()->startTime.Set(date::Date(2024, 3, 1));
        }
        transaction.Commit(QStringLiteral("test"));
    }
    // The pane is asked for by the class id of the view's settings, not of the view itself.
    dock::DockWidget* pane = window->NewView(presentation::GanttViewSettings::GetStaticClassId());
    ASSERT_NE(pane, nullptr);
    auto* view = dynamic_cast<GanttView*>(pane->GetWidget());
    ASSERT_NE(view, nullptr);
    ASSERT_GE(view->GetRowObjects().size(), 1u);
    EXPECT_NE(view->GetTaskItem(cut), nullptr);
    // The first row of bars starts where the first grid row does.
    window->resize(1400, 800);
    // Positions are final only after the window has been shown and its layout events have run, so
    // this precedes the mapping below.
    window->show();
    QApplication::processEvents();
    const QPoint scene = view->GetSceneWidget().mapTo(window.get(), QPoint(0, 0));
    // The viewport leaves out the grid's header. Both origins are mapped to the window, because
    // the two widgets have different parents and their own coordinates could not be compared.
    const QPoint rows = view->GetGrid()->viewport()->mapTo(window.get(), QPoint(0, 0));
    EXPECT_EQ(scene.y(), rows.y());
    // The same pane again, not a second view.
    EXPECT_EQ(window->NewView(presentation::GanttViewSettings::GetStaticClassId()), pane);
    // Saves a picture for someone to look at; nothing in this block is checked.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        window->resize(1400, 800);
        window->show();
        QApplication::processEvents();
        {
            Transaction transaction(window->GetDocument()->GetStateManager().GetTransactionManager(),
                                    TransactionFlags::None);
            presentation::FindSettings(*window->GetDocument()->GetProject())
                ->ganttViewSettings()
                ->displayMode.Set(presentation::ViewSettings::PLAN_AND_ACTUALS);
            transaction.Commit(QStringLiteral("test"));
        }
        view->Refresh();
        // Shows 26 February to 5 April, a margin around the plan, and passes the vertical part of
        // the rectangle back as it was.
        view->GetSceneWidget().SetViewRect(QRectF(view->GetDateCoordinate(date::Date(2024, 2, 26)),
                                                  view->GetSceneWidget().GetViewRect().top(),
                                                  view->GetDateCoordinate(date::Date(2024, 4, 5)) -
                                                      view->GetDateCoordinate(date::Date(2024, 2, 26)),
                                                  view->GetSceneWidget().GetViewRect().height()));
        // Pending paint and layout events run before the window is grabbed.
        QApplication::processEvents();
        window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("gantt-window.png")));
    }
    // The window goes first, while the contexts it may use are still registered.
    window.reset();
    for (const char* name : {"Document", "Object", "View", "DocumentView", "Grid", "TaskView", "GanttView"}) {
        ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
    }
    // Objects given to deleteLater wait for a DeferredDelete event, which processEvents does not
    // deliver outside an event loop. Sending it here, for all receivers, keeps them from living on
    // into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// The program's window with a new document, whose Gantt view the tests open and read.
class GanttWindowCellsTest : public ::testing::Test {
protected:
    GanttWindowCellsTest() : m_window(test::MakeQuietMainWindow())
    {
        // The window is made active so that key presses and shortcuts have an active window to go
        // to.
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
    }
    ~GanttWindowCellsTest() override
    {
        // Reset by hand, since the member would otherwise be destroyed after this body, when the
        // contexts are already gone.
        m_window.reset();
        for (const char* name : {"Document", "Object", "View", "DocumentView", "Grid", "TaskView", "GanttView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    gui::Document& Doc() const { return *m_window->GetDocument(); }
    domain::Project& Project() const { return *Doc().GetProject(); }
    // Null when no pane opens or it holds another kind of widget, so callers assert on the result
    // before using it.
    GanttView* OpenGantt() const
    {
        dock::DockWidget* pane = m_window->NewView(presentation::GanttViewSettings::GetStaticClassId());
        return pane != nullptr ? dynamic_cast<GanttView*>(pane->GetWidget()) : nullptr;
    }
    /// The text the grid shows for `object` in the column of the property path; empty when
    /// the grid has no such row or column.
    static QString CellText(const GanttView& view, const domain::Object* object, const QString& path)
    {
        // indexOf gives -1 for a path that is not among the columns; the loop condition then fails
        // at once and the text stays empty.
        const int column = static_cast<int>(view.GetColumns().indexOf(path));
        for (int row = 0; column >= 0 && row < view.GetGrid()->GetRowCount(); ++row) {
            if (view.GetObjectOfRow(row) == object) {
                // Formats the cell's raw value itself, as PropertyText does, so the two texts can
                // be compared directly.
                return ToString(view.GetGrid()->GetData(row, column), QLocale());
            }
        }
        return {};
    }

    /// The row of the main window's Properties pane for the property; null without one.
    static QTreeWidgetItem* PropertyRow(const QString& name)
    {
        // Works on the pane of the running window, so one must exist. The cast to a reference
        // throws if the pane holds another widget.
        auto& properties = dynamic_cast<PropertyWidget&>(
            *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("propertyPane"))->GetWidget());
        QTreeWidget& tree = *properties.findChild<QTreeWidget*>();
        // The tree has two levels here: groups at the top and properties as their children. Deeper
        // items are not searched.
        for (int c = 0; c < tree.topLevelItemCount(); ++c) {
            for (int r = 0; r < tree.topLevelItem(c)->childCount(); ++r) {
                QTreeWidgetItem* item = tree.topLevelItem(c)->child(r);
                // The match is on the property name kept as data in the first column, not on the
                // label shown.
                if (item->data(0, Qt::UserRole + 1).toString() == name) {
                    return item;
                }
            }
        }
        return nullptr;
    }
    static QString PropertyText(const QString& name)
    {
        // Looks the row up on every call instead of keeping the item, as the tree may be filled
        // again after a change. A missing row reads as an empty text.
        const QTreeWidgetItem* row = PropertyRow(name);
        return row != nullptr ? ToString(row->data(1, Qt::EditRole), QLocale()) : QString();
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(GanttWindowCellsTest, TheSuccessorsCellNamesTheSuccessorTasks)
{
    domain::Task* cut = nullptr;
    {
        Transaction transaction(Doc().GetStateManager().GetTransactionManager(), TransactionFlags::None);
        // The column is added before the view opens, so the grid has it from the start.
        presentation::FindSettings(Project())->ganttViewSettings()->columns.Set({"name", "successors"});
        cut = new domain::Task(*Project().rootTask());
        cut->NotifyCreated();
        cut->name.Set("Cut");
        // Two different types, because the cell is to list the names alone, in the order of
        // creation and joined by a semicolon.
        for (const auto& [name, type] : {std::pair{"Fill 1", domain::DependencyType::FinishStart},
                                         std::pair{"Fill 2", domain::DependencyType::StartStart}}) {
            auto* fill = new domain::Task(*Project().rootTask());
            fill->NotifyCreated();
            fill->name.Set(name);
            CreateDependency(*cut, *fill, type);
        }
        transaction.Commit(QStringLiteral("test"));
    }
    GanttView* view = OpenGantt();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(CellText(*view, cut, QStringLiteral("successors")), QStringLiteral("Fill 1; Fill 2"));
}

// The two calendars would give different texts for the same 240 hours: 240 / 24 is 10 days, while
// 240 / 10 in the new default calendar would be 24. A place that counts in the default calendar
// instead of the task's own is thus noticed.
TEST_F(GanttWindowCellsTest, ATaskShowsOneDurationInTheGridAndThePropertiesAfterANewDefaultCalendar)
{
    domain::Project& project = Project();
    domain::Task* cut = nullptr;
    domain::Calendar* office = nullptr;
    {
        Transaction transaction(Doc().GetStateManager().GetTransactionManager(), TransactionFlags::None);
        // Ten days of the project's 24-hour calendar.
        cut = MakeCutTask(project, date::Date(2024, 3, 4), 240.0);
        // Monday to Friday, 7:00 to 17:00: ten work hours a day.
        office = domain::CreateCalendar(project);
        office->name.Set("Office");
        office->ResetGenerators(MakeWeekdayHours(7, 17));
        // The hours per day are set apart from the work times; they are what turns hours into days
        // in the text.
        office->SetHoursPerWorkDay(10.0);
        office->SetHoursPerWorkWeek(50.0);
        transaction.Commit(QStringLiteral("test"));
    }
    // Kept to show later that a new default leaves the task's calendar alone.
    const domain::Calendar* own = cut->calendar.Get();
    GanttView* view = OpenGantt();
    ASSERT_NE(view, nullptr);

    // Project > Set default calendar, the office calendar chosen in the dialog it opens.
    {
        // Must be in place before the command is triggered, because the dialog is modal and the
        // trigger does not return until it is closed. Returning false leaves a widget that is not
        // the expected dialog unanswered.
        test::ModalAnswerer answer([office](QWidget& modal) {
            auto* dialog = qobject_cast<ObjectSelectionDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            QTreeWidget& tree = *dialog->GetTree();
            for (int row = 0; row < tree.topLevelItemCount(); ++row) {
                if (ToObject(tree.topLevelItem(row)->data(0, Qt::UserRole)) == office) {
                    tree.setCurrentItem(tree.topLevelItem(row));
                }
            }
            // Accepted even if no row matched; the check of the default calendar below would then
            // fail.
            dialog->accept();
            return true;
        });
        view->SetSelection({});
        QAction* command = ActionManager::GetInstance()->GetAction(QStringLiteral("SetDefaultCalendar"));
        ASSERT_NE(command, nullptr);
        // QAction::trigger does nothing on a disabled action, so the command is enabled whatever
        // its current state.
        command->setEnabled(true);
        command->trigger();
        // Exactly one dialog was answered, so the command did open it and asked nothing further.
        EXPECT_EQ(answer.answered, 1);
    }
    ASSERT_EQ(project.defaultCalendar.Get(), office);
    // Nothing is recalculated: the task keeps its calendar.
    EXPECT_EQ(cut->calendar.Get(), own);
    view->Refresh();
    // Selecting the task makes the Properties pane show it; the events that follow let the pane
    // fill its rows.
    view->SetSelection({cut});
    QApplication::processEvents();

    const QString grid = CellText(*view, cut, QStringLiteral("duration"));

    const QString shown = PropertyText(QStringLiteral("duration"));
    EXPECT_EQ(shown, QStringLiteral("10 days"));
    EXPECT_EQ(grid, shown);
}

// The duration stays 144 hours throughout and just the hours per day change: 144 / 24 is 6 days,
// 144 / 10 is 14.4 and reads as 14 days, 144 / 8 is 18 days. The view is not refreshed by hand at
// any step, so the grid has to follow the changes itself.
TEST_F(GanttWindowCellsTest, TheGridsDurationFollowsTheTasksCalendarThroughUndoRedoAndItsWorkTimes)
{
    domain::Project& project = Project();
    domain::Task* cut = nullptr;
    domain::Calendar* office = nullptr;
    {
        Transaction transaction(Doc().GetStateManager().GetTransactionManager(), TransactionFlags::None);
        // Six days of the project's 24-hour calendar: 1 to 7 February.
        cut = MakeCutTask(project, date::Date(2024, 2, 1), 144.0);
        // Monday to Friday, 7:00 to 17:00: ten work hours a day.
        office = domain::CreateCalendar(project);
        office->name.Set("Office");
        office->ResetGenerators(MakeWeekdayHours(7, 17));
        // Derives the hours per day from the work times just set. The text counts days with this
        // figure, so it has to be updated whenever the generators change.
        office->UpdateHoursFromWorkWeek();
        transaction.Commit(QStringLiteral("test"));
    }
    const domain::Calendar* own = cut->calendar.Get();
    GanttView* view = OpenGantt();
    ASSERT_NE(view, nullptr);
    m_window->resize(1400, 800);
    m_window->show();
    view->SetSelection({cut});
    QApplication::processEvents();
    ASSERT_EQ(PropertyText(QStringLiteral("duration")), QStringLiteral("6 days"));

    // Each step as the grid and the Properties pane show it, and as the task's calendar counts.
    const auto expectOneDuration = [&](const char* step, const domain::Calendar* calendar, const QString& text) {
        SCOPED_TRACE(step);
        QApplication::processEvents();
        ASSERT_EQ(cut->calendar.Get(), calendar);
        EXPECT_EQ(ToString(cut->duration.Get(), cut->calendar.Get()), text);
        EXPECT_EQ(PropertyText(QStringLiteral("duration")), text);
        EXPECT_EQ(CellText(*view, cut, QStringLiteral("duration")), text);
    };

    // Properties: the Calendar row's editor, Office chosen from its list, Enter.
    {
        QTreeWidgetItem* row = PropertyRow(QStringLiteral("calendar"));
        ASSERT_NE(row, nullptr);
        QTreeWidget& tree = *row->treeWidget();
        // Making the cell current may already open its editor. It is opened explicitly only when
        // no widget sits in the cell yet.
        tree.setCurrentItem(row, 1);
        if (tree.indexWidget(tree.indexFromItem(row, 1)) == nullptr) {
            tree.editItem(row, 1);
        }
        auto* editor = qobject_cast<QComboBox*>(tree.indexWidget(tree.indexFromItem(row, 1)));
        ASSERT_NE(editor, nullptr);
        // findText gives -1 for a missing entry, and setting that index would clear the choice,
        // hence the check before it is used.
        const int choice = editor->findText(QStringLiteral("Office"));
        ASSERT_GE(choice, 0);
        editor->setCurrentIndex(choice);
        // Return finishes the edit, so the choice reaches the task as a step that can be undone.
        QTest::keyClick(editor, Qt::Key_Return);
    }
    expectOneDuration("calendar set in Properties", office, QStringLiteral("14 days"));

    // The key goes to the main window, so undo runs through its shortcut rather than a direct call
    // to the history.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    expectOneDuration("undone", own, QStringLiteral("6 days"));

    QTest::keyClick(m_window.get(), Qt::Key_Y, Qt::ControlModifier);
    expectOneDuration("redone", office, QStringLiteral("14 days"));

    // The calendar's work times change to eight hours a day, and its day with them; the grid
    // tells its view which cell now reads otherwise.
    QSignalSpy changedCells(&view->GetGrid()->GetModel(), &QAbstractItemModel::dataChanged);
    {
        Transaction transaction(Doc().GetStateManager().GetTransactionManager(), TransactionFlags::None);
        // From 7:00 to 15:00 is eight hours. The task itself is not touched, yet its text must
        // change, because the calendar it counts in has changed.
        office->ResetGenerators(MakeWeekdayHours(7, 15));
        office->UpdateHoursFromWorkWeek();
        transaction.Commit(QStringLiteral("Calculate time periods"));
    }
    expectOneDuration("work times changed", office, QStringLiteral("18 days"));
    const int durationColumn = static_cast<int>(view->GetColumns().indexOf(QStringLiteral("duration")));
    const auto toldOf = [&] {
        for (const QList<QVariant>& signal : changedCells) {
            // dataChanged carries the first and last index of the changed block. A signal counts
            // when it starts in Cut's row and its columns include the duration, so a wider block
            // is accepted too.
            const auto from = signal.at(0).value<QModelIndex>();
            const auto to = signal.at(1).value<QModelIndex>();
            if (view->GetObjectOfRow(from.row()) == cut && from.column() <= durationColumn &&
                to.column() >= durationColumn) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(toldOf());

    // Emptied first, so that the last check is met by a signal of the undo and not by one left
    // from the change.
    changedCells.clear();
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    // Undo brings back the ten-hour day along with the work times, so the text returns to 14 days
    // while the task keeps the Office calendar.
    expectOneDuration("work times undone", office, QStringLiteral("14 days"));
    EXPECT_TRUE(toldOf());
}

}  // namespace
}  // namespace mw::gui
