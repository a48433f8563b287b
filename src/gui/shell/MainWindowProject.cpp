// The Project tab: the commands on the project, its schedule, tasks, hauls, actuals,
// baselines and filters. Each command that changes the project makes one undo step; a
// question the user cancels ends it before anything is opened.

#include "gui/shell/MainWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>

#include "dock/DockWidget.h"
#include "domain/locations/ActualHaul.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskParents.h"
#include "domain/tasks/TaskSplit.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/panels/hauls/HaulCalculationDialog.h"
#include "gui/panels/tasks/ChainTasksDialog.h"
#include "gui/panels/tasks/DependencyCreatorDialog.h"
#include "gui/panels/tasks/SplitByPercentageDialog.h"
#include "gui/panels/tasks/SplitByStationDialog.h"
#include "gui/panels/tasks/SplitInIntervalsDialog.h"
#include "gui/panels/tasks/UpdateBaselineDialog.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/services/ActionManager.h"
#include "gui/panels/panes/MessageWidget.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/View.h"
#include "gui/views/ViewDialogs.h"
#include "gui/widgets/DateSpanWidget.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/Settings.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonGroup.h"

namespace mw::gui {

namespace {

// Builds the Project tab and implements its commands, chiefly as free functions that receive the
// main window. CreateProjectTab makes the actions group by group and connects them to these
// functions. A command that edits the project directly first collects its input from the selection
// or a dialog, returns if the user cancels, and only then opens a transaction, makes the change
// and commits it under the text of the undo step. Other commands, such as the splits, hand the
// selection to a dialog and leave the work to it. The date span widget bypasses the actions: its
// two signals lead straight to ChangeStatusTime.
QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::MainWindow", text);
}

// The commands given "Object" work on the selection. Those that set the calendar or the baseline
// look at it too but carry "Document", since they can ask for an object when none fitting is
// selected.
const QString kDocumentContext = QStringLiteral("Document");
const QString kObjectContext = QStringLiteral("Object");

// Gives an empty set when no view is active, so callers can loop over the result without a check
// of their own. The set is returned by value and stays as it was even if the view's selection
// changes later.
ObjectSet GetSelection(const MainWindow& window)
{
    const View* view = window.GetActiveView();
    return view != nullptr ? view->GetSelection() : ObjectSet();
}

/// One of the selected objects that is a T (which one, with several, is not defined); else
/// the user's choice among the project's, null when cancelled.
template <class T>
T* TakeSelectedOrChoose(MainWindow& window)
{
    // The first match wins and no question is asked. With a calendar and two tasks selected, a
    // search for a Calendar passes over the tasks and returns the calendar.
    for (domain::Object* object : GetSelection(window)) {
        if (auto* chosen = dynamic_cast<T*>(object)) {
            return chosen;
        }
    }
    return SelectObject<T>(&window, ObjectSelectionDialog::AllowNew);
}

// Reached from the date widget's signals and not through an action with a context, so it checks
// for a project itself. Each changed date becomes an undo step of its own.
void ChangeStatusTime(const date::Date& time, bool start)
{
    domain::Project* project = GetProject();
    if (project == nullptr) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    if (start) {
        project->statusStartTime.Set(time);
        transaction.Commit(Tr("Change status start date"));
    } else {
        project->statusFinishTime.Set(time);
        transaction.Commit(Tr("Change status finish date"));
    }
}

void EditProjectProperties(MainWindow& window)
{
    // Opened before the dialog, unlike in the other commands here, so that what the dialog commits
    // lies within this transaction and ends up under the text below.
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    {
        // A kernel dialog: it commits its edits itself and throws when cancelled, which rolls
        // this transaction back as well.
        ObjectDialog dialog(*GetProject(), &window);
        dialog.exec();
    }
    // Reached only if the dialog was not cancelled, because the exception of a cancel passes this
    // line by. The dialog itself is already destroyed, as its block has ended.
    transaction.Commit(Tr("Edit project properties"));
}

void SetDefaultCalendar(MainWindow& window)
{
    // The choice comes before the transaction, so a cancelled dialog leaves no open transaction
    // behind.
    domain::Calendar* calendar = TakeSelectedOrChoose<domain::Calendar>(window);
    if (calendar == nullptr) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    GetProject()->defaultCalendar.Set(calendar);
    transaction.Commit(Tr("Set default calendar"));
}

void CalculateTimings()
{
    // Needs no selection: the timings are calculated for the whole project and recorded as one
    // undo step.
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    GetProject()->UpdateTimings(true);
    transaction.Commit(Tr("Calculate timings"));
}

// Serves the three split commands. A Dialog type has to be constructible from the tasks and a
// parent window. No transaction is opened here and the result of exec is not used, so any change
// and its undo step are up to the dialog.
template <class Dialog>
void RunSplitDialog(MainWindow& window)
{
    Dialog dialog(domain::GetPresentTasks(GetSelection(window)), &window);
    dialog.exec();
}

void MergeTasks(const MainWindow& window)
{
    // Covers the whole merge: if it throws halfway, Commit is not reached and the transaction is
    // not committed.
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    domain::MergeTasks(domain::GetPresentTasks(GetSelection(window)));
    transaction.Commit(Tr("Merge tasks"));
}

void AddToSummaryTask(MainWindow& window)
{
    // The target is always asked for and never taken from the selection, because the selected
    // tasks are the ones to be moved.
    domain::Task* summary = SelectObject<domain::Task>(&window, ObjectSelectionDialog::AllowNew);
    if (summary == nullptr) {
        return;
    }
    std::vector<domain::TaskParentChange> changes;
    for (domain::Task* task : GetObjectsOfClass<domain::Task>(GetSelection(window))) {
        // Nothing is moved yet; the pairs only describe the intended moves so that they can be
        // checked together. With tasks A and B selected and S chosen, the list is {A, S}, {B, S}.
        changes.push_back({task, summary});
    }
    // A summary task among the moved ones or below them is refused here, by name, and so is
    // one linked to a moved task; a plain summary is asked about before anything changes.
    if (!ConfirmTaskParents(changes, Tr("Add to summary task"), &window)) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (const domain::TaskParentChange& change : changes) {
        // Applies exactly the list that was confirmed, without reading the selection again, so
        // what the user agreed to and what happens cannot differ.
        change.task->parent.Set(change.parent);
    }
    transaction.Commit(Tr("Add to summary task"));
}

void AddToFilter(MainWindow& window)
{
    const presentation::Settings* settings = GetSettings();
    if (settings == nullptr) {
        return;
    }
    // The choice is limited to the filters among the children of the settings.
    presentation::Filter* filter = SelectObject<presentation::Filter>(
        &window, CastObjects<presentation::Filter>(settings->children.Get()), ObjectSelectionDialog::AllowNew);
    if (filter == nullptr) {
        return;
    }
    const ObjectSet selection = GetSelection(window);
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // A generic lambda, because the three calls below pass collections of different object types.
    // Each element is then handled through the common base class Object.
    const auto pick = [filter](const auto& objects) {
        for (domain::Object* object : objects) {
            // The class is asked of the object itself and not taken from the collection it came
            // in, so one of a derived class goes to the filter for its own class.
            filter->MakeFilterForClass(object->GetClassId())->SetCherry(object, true);
        }
    };
    // Selected objects that are not tasks, locations or materials are left out without a message.
    pick(GetObjectsOfClass<domain::Task>(selection));
    pick(GetObjectsOfClass<domain::Location>(selection));
    pick(GetObjectsOfClass<domain::Material>(selection));
    transaction.Commit(Tr("Add to filter"));
}

void DeleteHauls(MainWindow& window)
{
    // Fixed before the question is shown, so the deletion applies to what was selected when the
    // command started.
    const domain::TaskSet tasks = domain::GetPresentTasks(GetSelection(window));
    // Each choice takes the subtasks as well: manual 1, calculated 2, recursive 4.
    const QStringList items{Tr("All hauls"), Tr("Manual hauls"), Tr("Calculated hauls")};
    // Runs parallel to items, so both need the same order and length. "All hauls" is 1 + 2 + 4 =
    // 7, "Manual hauls" 1 + 4 = 5 and "Calculated hauls" 2 + 4 = 6.
    constexpr int kFlags[] = {7, 5, 6};
    bool ok = false;
    const QString chosen = QInputDialog::getItem(&window, Tr("Delete Hauls"), Tr("Delete:"), items, 0, false, &ok);
    const auto index = items.indexOf(chosen);
    // The returned text alone does not tell a cancel from a choice, so ok decides. The index check
    // keeps a text that is not in the list from reading outside kFlags.
    if (!ok || index < 0) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (domain::Task* task : tasks) {
        task->DeleteHauls(kFlags[index]);
    }
    transaction.Commit(Tr("Delete hauls"));
}

// Title and text arrive untranslated; callers mark them with QT_TRANSLATE_NOOP so that the
// translation tools find the literals, which a call of Tr with a variable would hide from them.
// Closing the box counts as Cancel.
bool Confirm(MainWindow& window, const char* title, const char* text)
{
    return QMessageBox::information(&window, Tr(title), Tr(text), QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

void RemoveActuals(MainWindow& window)
{
    if (!Confirm(window, QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Delete actuals"),
                 QT_TRANSLATE_NOOP("mw::gui::MainWindow", "All actuals in the project will be deleted"))) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (domain::Task* task : GetProject()->GetTasks(true)) {
        // An empty list replaces the old one; the task itself stays. One transaction spans the
        // loop, so a single undo brings back the actuals of all tasks.
        task->actuals.Set(domain::Task::ActualList());
    }
    transaction.Commit(Tr("Delete actuals"));
}

// The selection plays no part: every actual haul among the project's children is destroyed once
// the user confirms.
void RemoveActualHauls(MainWindow& window)
{
    if (!Confirm(window, QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Delete actual hauls"),
                 QT_TRANSLATE_NOOP("mw::gui::MainWindow", "All actual hauls in the project will be deleted"))) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // Collected first: each one destroyed leaves the children list it was found in.
    for (domain::ActualHaul* haul : CastObjects<domain::ActualHaul>(GetProject()->children.Get())) {
        haul->Destroy();
    }
    transaction.Commit(Tr("Delete actual hauls"));
}

void SetProjectBaseline(MainWindow& window)
{
    // A baseline in the selection is used without asking; the dialog opens only if there is none.
    domain::Baseline* baseline = TakeSelectedOrChoose<domain::Baseline>(window);
    if (baseline == nullptr) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    GetProject()->baseline.Set(baseline);
    transaction.Commit(Tr("Set project baseline"));
}

}  // namespace

void MainWindow::CreateProjectTab(ribbon::RibbonTab& tab)
{
    // Connects an action to any callable that takes the main window. The handler is captured by
    // value because on and its arguments are gone when the action is triggered.
    const auto on = [this](QAction* action, auto handler) {
        ConnectCommand(action, this, [this, handler] { handler(*this); });
    };

    ribbon::RibbonGroup& project =
        *tab.AddGroup(QStringLiteral("project"), GetClassName(domain::Project::GetStaticClassId(), false), false);
    on(MakeCommand(project, QStringLiteral("ProjectProperties"), Tr("Project properties"),
                   QStringLiteral("application_form_edit.png"), {}, kDocumentContext),
       EditProjectProperties);
    // The only command of this tab with the "Global" context. It works on members of the window
    // and is therefore connected directly and not through on.
    QAction* analyze = MakeCommand(project, QStringLiteral("Analyze"), Tr("Analyze"),
                                   QStringLiteral("error_checking.png"), {}, ContextSet{QStringLiteral("Global")});
    ConnectCommand(analyze, this, [this] {
        // The dock is shown first, so the message widget's results don't appear in a hidden pane.
        m_analysisDock->show();
        m_messageWidget->Analyze();
    });
    on(MakeCommand(project, QStringLiteral("SetDefaultCalendar"), Tr("Set default calendar"),
                   QStringLiteral("calendar_valid.png"), {}, kDocumentContext),
       SetDefaultCalendar);

    ribbon::RibbonGroup& tasks =
        *tab.AddGroup(QStringLiteral("task"), GetClassName(domain::Task::GetStaticClassId(), true), false);
    // Kept in a member so that other methods of the window can reach the action. Its handler takes
    // no window, which is why on is not used.
    m_calculateTimingsAction = MakeCommand(tasks, QStringLiteral("CalculateTimings"), Tr("Calculate timings"),
                                           QStringLiteral("calculate_timings.png"), {}, kDocumentContext);
    ConnectCommand(m_calculateTimingsAction, this, [] { CalculateTimings(); });
    on(MakeCommand(tasks, QStringLiteral("SplitTasksByStation"), Tr("Split tasks by station"),
                   QStringLiteral("layouts_split.png"), {}, kObjectContext),
       RunSplitDialog<SplitByStationDialog>);
    on(MakeCommand(tasks, QStringLiteral("SplitTasksInIntervals"), Tr("Split tasks into intervals"),
                   QStringLiteral("multisplit.png"), {}, kObjectContext),
       RunSplitDialog<SplitInIntervalsDialog>);
    on(MakeCommand(tasks, QStringLiteral("SplitTasksByPercentage"), Tr("Split tasks by percentage"),
                   QStringLiteral("layouts_split_vertical.png"), {}, kObjectContext),
       RunSplitDialog<SplitByPercentageDialog>);
    on(MakeCommand(tasks, QStringLiteral("MergeTasks"), Tr("Merge tasks"), QStringLiteral("sql-join-outer.png"), {},
                   kObjectContext),
       MergeTasks);
    on(MakeCommand(tasks, QStringLiteral("ChainTasks"), Tr("Chain tasks"), QStringLiteral("link.png"), {},
                   kObjectContext),
       [](MainWindow& window) {
           // Passes the selection on unfiltered, where the split commands pass only its tasks. The
           // active view can be null here, as it can in GetSelection.
           ChainTasksDialog dialog(GetSelection(window), &window, window.GetActiveView());
           dialog.exec();
       });
    on(MakeCommand(tasks, QStringLiteral("DependencyCreator"), Tr("Dependency creator"),
                   QStringLiteral("dependency_creator.png"), {}, kDocumentContext),
       [](MainWindow& window) {
           DependencyCreatorDialog dialog(&window);
           dialog.exec();
       });
    on(MakeCommand(tasks, QStringLiteral("AddToSumTask"), Tr("Add to summary task"),
                   QStringLiteral("add_to_sumtask.png"), {}, kObjectContext),
       AddToSummaryTask);

    ribbon::RibbonGroup& hauls =
        *tab.AddGroup(QStringLiteral("haul"), GetClassName(domain::Haul::GetStaticClassId(), true), false);
    on(MakeCommand(hauls, QStringLiteral("CalculateHauls"), Tr("Calculate hauls"), QStringLiteral("calculator.png"),
                   {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H)}, kDocumentContext),
       [](MainWindow& window) {
           const ViewIdType massHaulView = presentation::MassHaulViewSettings::GetStaticClassId();
           // Looked up when the command runs: the flag is true only if the view manager finds a
           // mass haul view at that moment.
           HaulCalculationDialog dialog(&window, window.GetDocumentViewManager()->FindView(massHaulView) != nullptr);
           dialog.exec();
       });
    on(MakeCommand(hauls, QStringLiteral("DeleteHauls"), Tr("Delete hauls"), QStringLiteral("remove_hauls.png"), {},
                   kObjectContext),
       DeleteHauls);

    ribbon::RibbonGroup& actuals = *tab.AddGroup(QStringLiteral("actuals"), Tr("Actuals"), false);
    on(MakeCommand(actuals, QStringLiteral("RemoveActuals"), Tr("Delete all actuals"), QStringLiteral("delete.png"), {},
                   kDocumentContext),
       RemoveActuals);
    on(MakeCommand(actuals, QStringLiteral("RemoveActualHauls"), Tr("Delete all actual hauls"),
                   QStringLiteral("delete.png"), {}, kDocumentContext),
       RemoveActualHauls);

    ribbon::RibbonGroup& baselines = *tab.AddGroup(QStringLiteral("baselines"), Tr("Baselines"), false);
    on(MakeCommand(baselines, QStringLiteral("UpdateBaseline"), Tr("Update baseline"),
                   QStringLiteral("update_baseline.png"), {}, kDocumentContext),
       [](MainWindow& window) {
           // The selection may be empty, since the command's context is the document and not a
           // selected object.
           UpdateBaselineDialog dialog(GetSelection(window), &window);
           dialog.exec();
       });
    on(MakeCommand(baselines, QStringLiteral("SetProjectBaseline"), Tr("Set project baseline"),
                   QStringLiteral("baseline_valid.png"), {}, kDocumentContext),
       SetProjectBaseline);

    ribbon::RibbonGroup& filters = *tab.AddGroup(QStringLiteral("filters"), Tr("Filters"), false);
    on(MakeCommand(filters, QStringLiteral("AddToFilter"), Tr("Add to filter"), QStringLiteral("add_to_filter.png"),
                   {}, kObjectContext),
       AddToFilter);

    // The widget has to exist before this method is called, because connect needs it right away,
    // whereas the analysis dock and the message widget are first used when Analyze is triggered.
    // The handler reads the date from the widget itself, so it takes the value current at that
    // time.
    connect(m_dateSpanWidget, &DateSpanWidget::StartDateChanged, this,
            [this] { ChangeStatusTime(m_dateSpanWidget->GetStart(), true); });
    // The false flag sends the date to the finish time; swapping the two flags would still compile
    // and store each date in the other field.
    connect(m_dateSpanWidget, &DateSpanWidget::FinishDateChanged, this,
            [this] { ChangeStatusTime(m_dateSpanWidget->GetFinish(), false); });
}

}  // namespace mw::gui
