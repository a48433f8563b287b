/*
 * Drives the project commands through the main window's actions and checks the document
 * afterwards. A test makes its objects in committed steps named "before", sets the selection of a
 * test view and triggers an action; an answerer or watcher created beforehand deals with the modal
 * dialog while the trigger is still waiting in it. Results are read from the domain objects and
 * from the undo text, which stays "before" when a command left no step. The contexts and
 * preferences are global and outlive a test, so the base fixture resets them after destroying the
 * window. Two derived fixtures add tasks with hauls, one for splitting and one for deleting.
 */
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QScrollBar>
#include <QSettings>
#include <QTreeWidget>
#include <QToolButton>
#include <QTest>
#include <QTemporaryDir>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>


#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "date/Date.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "domain/core/Exception.h"
#include "domain/core/Message.h"
#include "domain/locations/ActualHaul.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "geometry/Point.h"
#include "graphics/ModalDialogWatcher.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/panels/panes/MessageWidget.h"
#include "gui/panels/hauls/HaulCalculationDialog.h"
#include "gui/panels/tasks/ChainTasksDialog.h"
#include "gui/panels/tasks/DependencyCreatorDialog.h"
#include "gui/panels/tasks/SplitByPercentageDialog.h"
#include "gui/panels/tasks/SplitByStationDialog.h"
#include "gui/panels/tasks/SplitInIntervalsDialog.h"
#include "gui/panels/tasks/UpdateBaselineDialog.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/tables/TableWidget.h"
#include "gui/widgets/ObjectComboBox.h"
#include "gui/widgets/DateSpanWidget.h"
#include "gui/widgets/ListOrderWidget.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "views/TestView.h"

namespace mw::gui {
namespace {

/// The program's window with a new document whose first step is "before", and a current
/// view whose selection the commands read.
class ProjectCommandsTest : public ::testing::Test {
protected:
    // The events that creating the document left behind are run first, so that they are dealt with
    // before m_view becomes the current view.
    ProjectCommandsTest() : m_view(presentation::GanttViewSettings::GetStaticClassId())
    {
        m_window = test::MakeQuietMainWindow();
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
        QCoreApplication::processEvents();
        m_window->SetCurrentView(&m_view);
    }
    // The window is made to let go of m_view before it is destroyed, because the view is a member
    // of the fixture and not the window's to delete.
    ~ProjectCommandsTest() override
    {
        m_window->SetCurrentView(nullptr);
        m_window.reset();
        // Widgets released with deleteLater go only when their DeferredDelete events are sent, and
        // destroying one may post further events, hence several rounds.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        // The context manager is a singleton that outlives the window, so its contexts are taken
        // out by name; the next test's window starts without those of this one.
        for (const char* name : {"Document", "Object", "View", "Grid", "DocumentView", "GraphicalView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        // The preferences are global as well: assigning a fresh object brings back the defaults
        // for the next test.
        GetPreferences() = Preferences();
    }

    MainWindow& Window() { return *m_window; }
    // Usable only while the window holds a document. After SetDocument(nullptr) the pointer is
    // null, so tests that close the document ask Window().GetDocument() instead.
    Document& Doc() { return *m_window->GetDocument(); }
    // Fetched anew on each call, so it follows the window when a test closes one document and
    // opens another.
    domain::Project& Project() { return *m_window->GetDocument()->GetProject(); }

    /// Triggers the command whatever its contexts say: the handler is under test.
    static void Trigger(const char* id)
    {
        QAction* action = ActionManager::GetInstance()->GetAction(QString::fromUtf8(id));
        // An unknown id becomes an exception carrying that id, which fails the test with a
        // readable message instead of a null dereference.
        if (action == nullptr) {
            throw std::runtime_error(id);
        }
        // QAction::trigger does nothing on a disabled action, so without this a command whose
        // contexts do not hold would be skipped silently.
        action->setEnabled(true);
        action->trigger();
    }
    /// Triggers a command that fails: it reports the failure itself, without throwing
    /// through Qt. The texts of the boxes it opened, which are closed; none for a cancellation.
    QStringList TriggerFailing(const char* id)
    {
        Trigger(id);
        QStringList texts;
        // findChildren returns a list of its own, so boxes can be deleted while it is walked.
        // Hidden boxes are deleted too but add no text, and none is left over for the next call to
        // find.
        for (QMessageBox* box : m_window->findChildren<QMessageBox*>()) {
            if (box->isVisible()) {
                texts.append(box->text());
            }
            delete box;
        }
        return texts;
    }

    // Runs `change` in a transaction of its own and commits it as the step "before". A later undo
    // text of "before" therefore shows that the command under test put no step on top. The result
    // is held until after the commit, so `change` has to return a value; callers with nothing to
    // give return 0. If it throws, the commit is not reached.
    template <class F>
    auto Change(F&& change)
    {
        Transaction transaction(Doc().GetStateManager().GetTransactionManager(), TransactionFlags::None);
        auto result = change();
        transaction.Commit(QStringLiteral("before"));
        return result;
    }
    // Creates the object through the class id factory in a "before" step. The static_cast relies
    // on the factory returning the very class asked for, and the result is dereferenced unchecked.
    // The caller does not delete the object.
    template <class T>
    T& Make(const ObjectSet& context = {})
    {
        return *Change([&] { return static_cast<T*>(CreateObjectFromClassId(T::GetStaticClassId(), context)); });
    }
    // A null parent means the project's root task, and a null location leaves the task without
    // one. The material is always null here, so tests that need one build their tasks themselves.
    domain::Task& MakeTask(domain::Task* parent = nullptr, domain::Location* location = nullptr)
    {
        return *Change([&] {
            auto* task = new domain::Task(parent != nullptr ? *parent : *Project().rootTask(), nullptr, location);
            task->NotifyCreated();
            return task;
        });
    }

    /// The undo text, and whether anything but the fixture's "before" steps happened.
    QString UndoText() { return Doc().GetUndoText(); }

    /// Chooses the row of `object` in the selection dialog that opens, or cancels it (null).
    static test::ModalAnswerer ChooseInSelectionDialog(const domain::Object* object, int* opened)
    {
        // The counter is captured as a pointer and goes up with each selection dialog, cancelled
        // or not, so it has to outlive the answerer. Other widgets are left alone by returning
        // false.
        return test::ModalAnswerer([object, opened](QWidget& widget) {
            auto* dialog = qobject_cast<ObjectSelectionDialog*>(&widget);
            if (dialog == nullptr) {
                return false;
            }
            ++*opened;
            if (object == nullptr) {
                dialog->reject();
                return true;
            }
            QTreeWidget& tree = *dialog->GetTree();
            // Only the top-level rows are searched. If none stands for `object`, the dialog is
            // accepted with whatever row is current, and the caller's check of the result has to
            // notice.
            for (int row = 0; row < tree.topLevelItemCount(); ++row) {
                if (ToObject(tree.topLevelItem(row)->data(0, Qt::UserRole)) == object) {
                    tree.setCurrentItem(tree.topLevelItem(row));
                }
            }
            dialog->accept();
            return true;
        });
    }

    // Members are destroyed in reverse order, which would take m_view away before the window that
    // points to it. The destructor therefore detaches the view and resets the window itself, and
    // that order has to stay.
    std::unique_ptr<MainWindow> m_window;
    test::TestView m_view;
};

// Checks both directions between the span widget and the project: a date set in the widget has to
// arrive in the project as a named step, while a date shown by UpdateUi must not travel back.
TEST_F(ProjectCommandsTest, StatusDatesMakeOneStepEachAndARefreshWritesNothingBack)
{
    auto* span = Window().findChild<DateSpanWidget*>();
    ASSERT_NE(span, nullptr);
    const date::Date start(2024, 3, 4, 0, 0, 0);
    span->SetStart(start);
    EXPECT_EQ(Project().statusStartTime.Get(), start);
    EXPECT_EQ(UndoText(), QStringLiteral("Change status start date"));
    span->SetFinish(date::Date(2024, 3, 9, 0, 0, 0));
    // Compared with what the widget reports and not with the date passed in, so the check holds
    // whatever time of day the widget gives to the end of the span.
    EXPECT_EQ(Project().statusFinishTime.Get(), span->GetFinish());
    EXPECT_EQ(UndoText(), QStringLiteral("Change status finish date"));

    // The refresh shows a span the days cannot hold exactly; showing it is no edit.
    const date::Date noon(2024, 4, 2, 12, 0, 0);
    Change([&] {
        Project().statusStartTime.Set(noon);
        Project().statusFinishTime.Set(date::Date(2024, 4, 5, 15, 0, 0));
        return 0;
    });
    // If showing 12:00 and 15:00 sent rounded days back, the times compared below would differ.
    // Even unchanged values written back as a step would replace "before" as the undo text.
    Window().UpdateUi();
    EXPECT_EQ(Project().statusStartTime.Get(), noon);
    EXPECT_EQ(Project().statusFinishTime.Get(), date::Date(2024, 4, 5, 15, 0, 0));
    EXPECT_EQ(UndoText(), QStringLiteral("before"));

    // The span widget outlives the document and can still change, so its handler has to cope with
    // having no project to write to.
    Window().SetDocument(nullptr);
    span->SetStart(date::Date(2025, 1, 1, 0, 0, 0));
    EXPECT_EQ(Window().GetDocument(), nullptr);
}

TEST_F(ProjectCommandsTest, ProjectPropertiesOpenShowingTheNamesAndAtTheSizeTheUserLeftThem)
{
    // A size stored by an earlier run would replace the one the dialog opens with by itself, so
    // the key is removed before the first opening and again at the end.
    QSettings().remove(QStringLiteral("ObjectDialog/geometry"));
    QSize opened;
    {
        // This answerer lives only in the inner block, so that the second one below is alone when
        // the dialog opens again.
        test::ModalAnswerer look([&opened](QWidget& widget) {
            auto* dialog = dynamic_cast<ObjectDialog*>(&widget);
            if (dialog == nullptr) {
                return false;
            }
            auto* tree = dialog->GetPropertyWidget()->findChild<QTreeWidget*>();
            EXPECT_NE(tree, nullptr);
            // EXPECT_NE records a null tree but goes on, so the lines inside need this check.
            // ASSERT_NE is no choice here, because it returns nothing and the lambda has to return
            // a bool.
            if (tree != nullptr) {
                // The property column holds its longest name and lies wholly in view.
                EXPECT_GE(tree->header()->sectionSize(0), static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(0));
                EXPECT_LE(tree->header()->sectionSize(0), tree->viewport()->width());
                EXPECT_EQ(tree->horizontalScrollBar()->value(), 0);
            }
            opened = dialog->size();
            // Growing the dialog by 150 x 100 pixels gives it a size it would not open with by
            // itself. The second opening can only report that size if closing the dialog stored
            // it.
            dialog->resize(opened + QSize(150, 100));
            dialog->accept();
            return true;
        });
        Trigger("ProjectProperties");
        ASSERT_EQ(look.answered, 1);
    }
    QSize reopened;
    test::ModalAnswerer look([&reopened](QWidget& widget) {
        auto* dialog = dynamic_cast<ObjectDialog*>(&widget);
        if (dialog != nullptr) {
            reopened = dialog->size();
            dialog->accept();
        }
        return dialog != nullptr;
    });
    Trigger("ProjectProperties");
    EXPECT_EQ(reopened, opened + QSize(150, 100));
    QSettings().remove(QStringLiteral("ObjectDialog/geometry"));
}

// The answerers rename the project while the dialog is open, which stands for an edit made in it.
// Rejecting has to roll the name back and leave no step; accepting has to leave one step that a
// single Undo removes.
TEST_F(ProjectCommandsTest, ProjectPropertiesNameTheDialogsStepOrLeaveNone)
{
    const std::string name = Project().GetName();
    {
        test::ModalAnswerer reject([](QWidget& widget) {
            auto* dialog = dynamic_cast<ObjectDialog*>(&widget);
            if (dialog != nullptr) {
                GetProject()->name.Set("Changed and cancelled");
                dialog->reject();
            }
            return dialog != nullptr;
        });
        // An empty list means that no message box was opened: cancelling the dialog is not
        // reported as an error.
        EXPECT_EQ(TriggerFailing("ProjectProperties"), QStringList());
        EXPECT_EQ(reject.answered, 1);
    }
    EXPECT_EQ(Project().GetName(), name);
    // This test has made no objects, so there is no "before" step beneath, and having nothing to
    // undo at all is the expected state.
    EXPECT_FALSE(Doc().CanUndo());

    test::ModalAnswerer accept([](QWidget& widget) {
        auto* dialog = dynamic_cast<ObjectDialog*>(&widget);
        if (dialog != nullptr) {
            GetProject()->name.Set("Renamed");
            dialog->accept();
        }
        return dialog != nullptr;
    });
    Trigger("ProjectProperties");
    EXPECT_EQ(Project().GetName(), "Renamed");
    EXPECT_EQ(UndoText(), QStringLiteral("Edit project properties"));
    Doc().Undo();
    EXPECT_EQ(Project().GetName(), name);
    EXPECT_FALSE(Doc().CanUndo()) << "the dialog's commit made a step of its own";
}

TEST_F(ProjectCommandsTest, AnalyzeShowsThePaneAndCountsTheFindings)
{
    // A quantity without material is a finding.
    Change([&] {
        // After the null material and location come the start station 0, the end station 100 and
        // the quantity 50.
        auto* task = new domain::Task(*Project().rootTask(), nullptr, nullptr, 0.0, 100.0, 50.0);
        task->NotifyCreated();
        return task;
    });
    std::vector<domain::Message> messages;
    // The expected counts are taken from the project itself, so the test compares the pane with
    // the domain and does not depend on how many findings such a task gives.
    Project().CollectMessages(messages);
    ASSERT_FALSE(messages.empty()) << "the fixture needs findings";
    int warnings = 0;
    for (const domain::Message& message : messages) {
        warnings += message.GetSeverity() == domain::Message::WARNING ? 1 : 0;
    }
    dock::DockWidget* pane = dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("analysisPane"));
    ASSERT_NE(pane, nullptr);
    // The pane is closed first, so that finding it open afterwards can only be the command's
    // doing.
    pane->close();
    Trigger("Analyze");
    EXPECT_FALSE(pane->IsClosed());
    auto* widget = dynamic_cast<MessageWidget*>(pane->GetWidget());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetWarningCount(), warnings);
    // Every message that is not a warning counts as info: with 3 messages of which 1 is a warning,
    // the pane would have to show 2.
    EXPECT_EQ(widget->GetInfoCount(), static_cast<int>(messages.size()) - warnings);
    EXPECT_EQ(UndoText(), QStringLiteral("before"));
}

TEST_F(ProjectCommandsTest, DefaultCalendarAndSummaryTaskTakeTheSelectionOrAChoice)
{
    domain::Calendar& first = Make<domain::Calendar>();
    domain::Calendar& second = Make<domain::Calendar>();
    int opened = 0;
    {
        auto answer = ChooseInSelectionDialog(nullptr, &opened);
        m_view.SetSelection({&first, &second});
        Trigger("SetDefaultCalendar");
        EXPECT_EQ(opened, 0) << "two selected calendars need no question";
        domain::Calendar* chosen = Project().defaultCalendar.Get();
        // Which of two selected calendars becomes the default is left open; either one is
        // accepted, and the chosen one is remembered for the checks that follow.
        EXPECT_TRUE(chosen == &first || chosen == &second);
        EXPECT_EQ(UndoText(), QStringLiteral("Set default calendar"));

        // Without a calendar in the selection the chooser asks; cancelled, nothing happens.
        domain::Task& task = MakeTask();
        m_view.SetSelection({&task});
        Trigger("SetDefaultCalendar");
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(Project().defaultCalendar.Get(), chosen);
        // Making the task above put a new "before" step on top of "Set default calendar", so this
        // text shows that the cancelled command added nothing.
        EXPECT_EQ(UndoText(), QStringLiteral("before"));
    }
    {
        // The calendar that is not the default yet is chosen; with the other one, a command that
        // did nothing would pass. The empty selection has to lead to the chooser just as a
        // selection without a calendar did.
        domain::Calendar* other = Project().defaultCalendar.Get() == &first ? &second : &first;
        auto answer = ChooseInSelectionDialog(other, &opened);
        m_view.SetSelection({});
        Trigger("SetDefaultCalendar");
        EXPECT_EQ(opened, 2);
        EXPECT_EQ(Project().defaultCalendar.Get(), other);
    }
}

TEST_F(ProjectCommandsTest, AddToSummaryTaskMovesTheSelectedTasksOnlyAndRollsBackABadHierarchy)
{
    domain::Task& summary = MakeTask();
    domain::Task& a = MakeTask();
    domain::Task& b = MakeTask();
    domain::Location& location = Make<domain::Location>();
    // The location is selected together with the tasks below, and comparing its parent afterwards
    // shows that it was not moved along with them.
    domain::Object* locationParent = location.parent.Get();
    int opened = 0;
    {
        auto answer = ChooseInSelectionDialog(nullptr, &opened);
        m_view.SetSelection({&a, &location});
        Trigger("AddToSumTask");
        EXPECT_EQ(a.parent.Get(), Project().rootTask());
        EXPECT_EQ(UndoText(), QStringLiteral("before"));
    }
    {
        auto answer = ChooseInSelectionDialog(&summary, &opened);
        m_view.SetSelection({&a, &b, &location});
        Trigger("AddToSumTask");
        // Of the three selected objects only a and b are tasks, so the summary task ends up with
        // two.
        EXPECT_EQ(summary.GetTasks().size(), 2u);
        EXPECT_EQ(location.parent.Get(), locationParent);
        EXPECT_EQ(UndoText(), QStringLiteral("Add to summary task"));
        // A single Undo has to take both tasks back to the root, which shows that moving them was
        // one step.
        Doc().Undo();
        EXPECT_EQ(a.parent.Get(), Project().rootTask());
        EXPECT_EQ(b.parent.Get(), Project().rootTask());
    }
    {
        // The summary task cannot go below itself: refused by name before anything moves.
        auto answer = ChooseInSelectionDialog(&summary, &opened);
        // Two answerers work during one trigger: the first picks the summary task in the selection
        // dialog, the second then presses OK in the message box and keeps its text in `refusal`.
        QString refusal;
        test::ModalAnswerer refused(test::ClickInMessageBox(QStringLiteral("Add to summary task"),
                                                            QStringLiteral("OK"), refusal));
        m_view.SetSelection({&a, &b, &summary});
        // The list is empty because the answerer has already closed the refusal's box, and no
        // further error box may follow it.
        EXPECT_EQ(TriggerFailing("AddToSumTask"), QStringList());
        EXPECT_EQ(refused.answered, 1);
        EXPECT_EQ(refusal, QStringLiteral("\"%1\" cannot be its own summary task.")
                               .arg(QString::fromStdString(summary.GetName())));
        // a and b could have been moved without trouble, but they are refused together with the
        // summary task: the command moves the whole selection or nothing.
        EXPECT_EQ(a.parent.Get(), Project().rootTask());
        EXPECT_EQ(b.parent.Get(), Project().rootTask());
        EXPECT_EQ(UndoText(), QStringLiteral("before"));
    }
    // One selection dialog for each of the three triggers: the cancelled one, the accepted one and
    // the refused one.
    EXPECT_EQ(opened, 3);
}

TEST_F(ProjectCommandsTest, MergeTasksMergesWhatASummaryTaskStandsFor)
{
    // The summary task lies elsewhere than its subtasks, so that it has nothing to merge with.
    domain::Location& here = Make<domain::Location>();
    domain::Location& apart = Make<domain::Location>();
    domain::Task& summary = MakeTask(nullptr, &apart);
    MakeTask(&summary, &here);
    MakeTask(&summary, &here);
    // Lies at the same location as the two subtasks but outside the summary task, so it matches
    // them in place and still has to be left out of the merge.
    domain::Task& outside = MakeTask(nullptr, &here);
    m_view.SetSelection({&summary});
    Trigger("MergeTasks");
    EXPECT_EQ(summary.GetTasks().size(), 1u) << "the two subtasks are one now";
    EXPECT_EQ(outside.parent.Get(), Project().rootTask());
    // Four tasks were made. Merging the two subtasks leaves three: the summary task, the merged
    // subtask and `outside`.
    EXPECT_EQ(Project().GetTasks(true).size(), 3u);
    EXPECT_EQ(UndoText(), QStringLiteral("Merge tasks"));
    Doc().Undo();
    EXPECT_EQ(summary.GetTasks().size(), 2u);
}

TEST_F(ProjectCommandsTest, SplitInIntervalsCutsTheSelectedTasksInOneStep)
{
    domain::Task& selected = *Change(
        [&] { return domain::AnnounceCreated(new domain::Task(*Project().rootTask(), nullptr, nullptr, 0, 250, 25)); });
    domain::Task& other = *Change(
        [&] { return domain::AnnounceCreated(new domain::Task(*Project().rootTask(), nullptr, nullptr, 0, 250, 25)); });
    m_view.SetSelection({&selected});
    // OK is clicked without touching the fields, so the cuts checked below come from the interval
    // that the dialog offers.
    test::ModalAnswerer answerer(test::ClickOk<SplitInIntervalsDialog>());
    Trigger("SplitTasksInIntervals");
    EXPECT_EQ(answerer.answered, 1);
    // Cut at 100 and 200 m.
    EXPECT_EQ(Project().GetTasks(true).size(), 4u);
    // The selected task, 0 to 250, becomes 0 to 100, 100 to 200 and 200 to 250. The original
    // object keeps the first piece, and the three pieces with the uncut `other` make the four
    // tasks counted above.
    EXPECT_EQ(selected.GetEndStation(), 100.0);
    EXPECT_EQ(other.GetEndStation(), 250.0);
    EXPECT_EQ(UndoText(), QStringLiteral("Split Tasks in Intervals"));
}

TEST_F(ProjectCommandsTest, SplitByStationCutsTheSelectedTaskAtItsCentreInOneStep)
{
    // The station dialog lists tasks below their location, so the task is given one here, unlike
    // those of the interval split.
    domain::Location& road = Make<domain::Location>();
    domain::Task& selected = *Change(
        [&] { return domain::AnnounceCreated(new domain::Task(*Project().rootTask(), nullptr, &road, 0, 250, 25)); });
    m_view.SetSelection({&selected});
    test::ModalAnswerer answerer(test::ClickOk<SplitByStationDialog>());
    Trigger("SplitTasksByStation");
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(Project().GetTasks(true).size(), 2u);
    // The dialog is accepted as it opens and cuts in the middle: (0 + 250) / 2 = 125. The original
    // object keeps the lower half.
    EXPECT_EQ(selected.GetEndStation(), 125.0);
    EXPECT_EQ(UndoText(), QStringLiteral("Split tasks by station"));
}

/// A cut at 200-500 m with 3000 m3 and a fill at 600-800 m with 1000 m3 on one road, 800 m3
/// hauled from the cut to the fill.
class SplitSharingTest : public ProjectCommandsTest {
protected:
    // The materials and the road come in steps of their own; the source, both tasks and the haul
    // share one last "before" step. The tests' Undo takes back only the split on top of it and
    // returns to this state.
    SplitSharingTest()
    {
        auto* cutMaterial = &Make<domain::Material>();
        auto* fillMaterial = &Make<domain::Material>();
        auto* road = &Make<domain::Location>();
        Change([&] {
            // A fill material takes its cut as a source.
            fillMaterial->AddOrUpdateSource(*cutMaterial, 1.0);
            cut = domain::AnnounceCreated(new domain::Task(*Project().rootTask(), cutMaterial, road, 200, 500, 3000));
            fill = domain::AnnounceCreated(new domain::Task(*Project().rootTask(), fillMaterial, road, 600, 800, 1000));
            // For each task the haul takes the start, the centre of mass and the end: 200, 350 and
            // 500 for the cut, 600, 700 and 800 for the fill. The 800 after them is the quantity,
            // and the final false marks the haul as not calculated.
            domain::AnnounceCreated(new domain::Haul(*cut, 200, 350, 500, *fill, 600, 700, 800, 800, *cutMaterial,
                                                     nullptr, 300, domain::Haul::Route{}, date::Date(), date::Date(),
                                                     false));
            return 0;
        });
    }
    // Replaces the cut's whole list of actuals in a "before" step. An entry holds its two
    // stations, the amount, the start and the finish; the stations may run downwards.
    void SetActuals(const domain::Task::ActualList& list)
    {
        Change([&] {
            cut->actuals.Set(list);
            return 0;
        });
    }
    /// The task made by the split: the one after `task` among the root's tasks.
    domain::Task* PartOf(const domain::Task& task)
    {
        // Relies on the split placing the new task directly after the one it was cut from. Gives
        // null when `task` is not directly below the root or is the last one there, so callers
        // assert the result before using it.
        const std::vector<domain::Task*> tasks = Project().rootTask()->GetTasks();
        const auto found = std::find(tasks.begin(), tasks.end(), &task);
        return found != tasks.end() && found + 1 != tasks.end() ? *(found + 1) : nullptr;
    }
    /// The stored quantities of the hauls out of (or into) a task.
    static double Hauled(const domain::Task& task, bool out)
    {
        // With `out` true the outgoing hauls are summed, otherwise the incoming ones. A task
        // without hauls gives 0.
        double sum = 0.0;
        for (const domain::Haul* haul : out ? task.GetOutgoingHauls() : task.incomingHauls.GetStored()) {
            sum += haul->quantity.GetStored();
        }
        return sum;
    }
    // Adds up the third element of each entry, its amount; an empty list gives 0.
    static double ActualAmount(const domain::Task& task)
    {
        double sum = 0.0;
        for (const domain::Task::Actual& actual : task.actuals.GetStored()) {
            sum += std::get<2>(actual);
        }
        return sum;
    }

    const date::Date m_day{2027, 1, 4, 8, 0, 0};
    // The document holds these tasks and the fixture does not delete them. A split keeps the
    // original object as its first part, so both pointers stay usable through the Undo and Redo of
    // a split.
    domain::Task* cut = nullptr;
    domain::Task* fill = nullptr;
};

TEST_F(SplitSharingTest, SplitByPercentageSharesEveryHaulAndActualByTheSplitShare)
{
    // One actual of 1000 m3 inside the cut's stations, so that the shares of the two parts can be
    // read off directly.
    SetActuals({{200, 300, 1000, m_day, m_day + date::Hours(8)}});
    m_view.SetSelection({cut, fill});
    // The dialog is accepted with the share it offers, which the expected values below take to be
    // one half.
    test::ModalAnswerer answerer(test::ClickOk<SplitByPercentageDialog>());
    Trigger("SplitTasksByPercentage");
    ASSERT_EQ(answerer.answered, 1);
    domain::Task* cutPart = PartOf(*cut);
    domain::Task* fillPart = PartOf(*fill);
    ASSERT_NE(cutPart, nullptr);
    ASSERT_NE(fillPart, nullptr);
    // Half of 800 m3 out of each cut half and into each fill half, none above its 500 or 1500 m3.
    EXPECT_DOUBLE_EQ(Hauled(*cut, true), 400);
    // The sums are compared and not the number of hauls that make them up, so the test does not
    // say how the 400 m3 are spread over the fill's two parts.
    EXPECT_DOUBLE_EQ(Hauled(*cutPart, true), 400);
    EXPECT_DOUBLE_EQ(Hauled(*fill, false), 400);
    EXPECT_DOUBLE_EQ(Hauled(*fillPart, false), 400);
    EXPECT_DOUBLE_EQ(ActualAmount(*cut), 500);
    EXPECT_DOUBLE_EQ(ActualAmount(*cutPart), 500);
    EXPECT_EQ(cutPart->actualStartTime.GetStored(), m_day);
    // Half of the cut's 3000 m3 is 1500, of which 500 are done: 500 / 1500 = 1/3. That is the
    // completion the whole cut had with 1000 of 3000.
    EXPECT_NEAR(cutPart->GetCompletion(), 1.0 / 3.0, 1e-9);
    EXPECT_EQ(UndoText(), QStringLiteral("Split quantities by percentage"));

    Doc().Undo();
    ASSERT_EQ(Project().GetTasks(true).size(), 2u);
    // After the Undo there has to be one haul with the full 800 m3 again. The size is asserted
    // first because the next line reads the element at index 0.
    ASSERT_EQ(cut->GetOutgoingHauls().size(), 1u);
    EXPECT_EQ(cut->GetOutgoingHauls()[0]->quantity.GetStored(), 800);
    EXPECT_EQ(fill->incomingHauls.GetStored().size(), 1u);
    EXPECT_DOUBLE_EQ(ActualAmount(*cut), 1000);

    Doc().Redo();
    // The part is looked up again, because the Undo took away the object found before and its old
    // pointer must not be used after the Redo.
    cutPart = PartOf(*cut);
    ASSERT_NE(cutPart, nullptr);
    EXPECT_DOUBLE_EQ(Hauled(*cut, true), 400);
    EXPECT_DOUBLE_EQ(Hauled(*cutPart, true), 400);
    EXPECT_DOUBLE_EQ(ActualAmount(*cut), 500);
    EXPECT_DOUBLE_EQ(ActualAmount(*cutPart), 500);
}

// Both cases cut the task in the middle of 200 to 500, at 350. What changes is where its actuals
// lie, and so how much of them goes over to the new part.
TEST_F(SplitSharingTest, SplitByStationGivesEachPartTheActualsOfItsStations)
{
    struct Case {
        const char* what;
        domain::Task::ActualList actuals;
        // `kept` is the amount that remains on the original cut, `moved` the amount that goes to
        // the new part above the split station. Together they give the amount recorded before the
        // split.
        double kept, moved;
    };
    const date::Date day = m_day;
    // In the second case the 600 on 200 to 300 lie wholly below 350 and stay. The 400 on 400 to
    // 300, given from high to low, have half their length above 350, so 200 move and 600 + 200 =
    // 800 stay.
    const Case cases[] = {
        {"below the split station", {{200, 300, 1000, day, day}}, 1000, 0},
        {"across it, shared by length", {{200, 300, 600, day, day}, {400, 300, 400, day, day}}, 800, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetActuals(c.actuals);
        m_view.SetSelection({cut});
        test::ModalAnswerer answerer(test::ClickOk<SplitByStationDialog>());
        Trigger("SplitTasksByStation");
        ASSERT_EQ(answerer.answered, 1);
        // Asserted before the amounts, because `kept` and `moved` are worked out for a split at
        // 350 and would mean nothing at another station.
        ASSERT_EQ(cut->GetEndStation(), 350.0) << "the dialog offers the centre";
        domain::Task* part = PartOf(*cut);
        ASSERT_NE(part, nullptr);
        EXPECT_DOUBLE_EQ(ActualAmount(*cut), c.kept);
        EXPECT_DOUBLE_EQ(ActualAmount(*part), c.moved);
        for (const domain::Task::Actual& actual : part->actuals.GetStored()) {
            // An actual may run downwards, so the lower of its two stations decides whether it
            // lies wholly on the upper part.
            EXPECT_GE(std::min(std::get<0>(actual), std::get<1>(actual)), 350.0);
        }
        if (c.moved == 0) {
            // Nothing done on the upper part: no completion copied from the whole.
            EXPECT_EQ(part->completion.GetStored(), 0.0);
            EXPECT_FALSE(part->actualStartTime.GetStored().IsValid());
        }
        // Takes back the split only, so that the next case starts from the two whole tasks again;
        // its actuals are replaced at the top of the loop.
        Doc().Undo();
        ASSERT_EQ(Project().GetTasks(true).size(), 2u);
    }
}

TEST_F(ProjectCommandsTest, ChainTasksLinksTheSelectedTasksByStartTimeInOneStep)
{
    std::vector<domain::Task*> tasks;
    // The days are out of order, so a chain in the order of creation would fail. By date the order
    // is tasks[1] on 3 May, tasks[2] on 6 May and tasks[0] on 9 May.
    for (int day : {9, 3, 6}) {
        domain::Task& task = MakeTask();
        Change([&] {
            task.startTime.Set(date::Date(2024, 5, day, 0, 0, 0));
            return 0;
        });
        tasks.push_back(&task);
    }
    m_view.SetSelection({tasks.begin(), tasks.end()});
    test::ModalAnswerer answerer([](QWidget& modal) {
        auto* dialog = dynamic_cast<ChainTasksDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        // OK is pressed without touching the list, so the order checked below is the one that the
        // dialog proposes.
        modal.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    Trigger("ChainTasks");
    EXPECT_EQ(answerer.answered, 1);
    // 3 May, then 6 May, then 9 May.
    ASSERT_EQ(tasks[1]->successors().size(), 1u);
    EXPECT_EQ(tasks[1]->successors()[0]->successor(), tasks[2]);
    ASSERT_EQ(tasks[2]->successors().size(), 1u);
    EXPECT_EQ(tasks[2]->successors()[0]->successor(), tasks[0]);
    // The latest task closes the chain; a successor here would be a third link among three tasks,
    // leading back to an earlier one.
    EXPECT_TRUE(tasks[0]->successors().empty());
    EXPECT_EQ(UndoText(), QStringLiteral("Chain tasks"));
}

// Opens six task dialogs on one selection and checks in the first four or their reports what they
// were given. None of them may change the document.
TEST_F(ProjectCommandsTest, TaskDialogsGetTheTasksTheSelectionStandsFor)
{
    domain::Task& summary = MakeTask();
    domain::Task& child = MakeTask(&summary);
    domain::Location& road = Make<domain::Location>();
    domain::Task& grandChild = MakeTask(&child, &road);
    // Lies on the same road but outside the summary task, so it must not turn up among the rows of
    // a dialog.
    MakeTask(nullptr, &road);
    domain::Material& material = Make<domain::Material>();
    m_view.SetSelection({&summary, &material});
    // The selected summary task brings its child and grandchild with it, over two levels; the
    // material selected beside it adds nothing.
    const domain::TaskSet present{&summary, &child, &grandChild};
    {
        // The sum tasks take the location of the task below them.
        test::ModalDialogWatcher<SplitByStationDialog> watcher(
            [&](SplitByStationDialog& dialog) {
                const QTreeWidget& tree = dialog.GetTree();
                // A failed ASSERT_ leaves only this lambda, which is enough to keep the next lines
                // from reading a row that is not there.
                ASSERT_EQ(tree.topLevelItemCount(), 1);
                EXPECT_EQ(ToObject(tree.topLevelItem(0)->data(0, Qt::UserRole)), &road);
                domain::TaskSet rows;
                for (int row = 0; row < tree.topLevelItem(0)->childCount(); ++row) {
                    // The rows are gathered in a set, so their order in the tree does not matter
                    // to the comparison.
                    rows.insert(domain::AsTask(ToObject(tree.topLevelItem(0)->child(row)->data(0, Qt::UserRole))));
                }
                EXPECT_EQ(rows, present);
            },
            "split-by-station.png");
        Trigger("SplitTasksByStation");
        // Without this count the test would pass even if no dialog had opened, because the checks
        // above run only inside the watcher's lambda.
        EXPECT_EQ(watcher.count, 1);
    }
    {
        test::ModalDialogWatcher<SplitByPercentageDialog> watcher(
            [&](SplitByPercentageDialog& dialog) {
                domain::TaskSet rows;
                for (int row = 0; row < dialog.GetTable().GetRowCount(); ++row) {
                    rows.insert(domain::AsTask(ToObject(dialog.GetTable().GetData(row, 0, Qt::UserRole))));
                }
                EXPECT_EQ(rows, present);
            },
            "split-by-percentage.png");
        Trigger("SplitTasksByPercentage");
        EXPECT_EQ(watcher.count, 1);
    }
    {
        // A kernel dialog: cancelling it ends the command with the user's cancellation.
        test::ModalDialogWatcher<SplitInIntervalsDialog> watcher([&](SplitInIntervalsDialog&) {},
                                                                 "split-in-intervals.png");
        EXPECT_EQ(TriggerFailing("SplitTasksInIntervals"), QStringList());
        EXPECT_EQ(watcher.count, 1);
    }
    {
        // The chain dialog gets the selection itself, and the view that orders it.
        test::ModalDialogWatcher<ChainTasksDialog> watcher(
            [&](ChainTasksDialog& dialog) {
                const std::vector<ListWidgetAdapterItem> rows = dialog.GetOrderWidget().GetItems();
                // The material is dropped here as well, and the subtasks are not added as they are
                // in the split dialogs, so the summary task is the only row.
                ASSERT_EQ(rows.size(), 1u);
                EXPECT_EQ(ToObject(rows[0].data), &summary);
            },
            "chain-tasks.png");
        Trigger("ChainTasks");
        EXPECT_EQ(watcher.count, 1);
    }
    {
        // This dialog and the next are only opened and closed; what counts is that each appears
        // once and that ending it is not reported as a failure.
        test::ModalDialogWatcher<DependencyCreatorDialog> watcher([](DependencyCreatorDialog&) {},
                                                                  "dependency-creator.png");
        EXPECT_EQ(TriggerFailing("DependencyCreator"), QStringList());
        EXPECT_EQ(watcher.count, 1);
    }
    {
        test::ModalDialogWatcher<HaulCalculationDialog> watcher([](HaulCalculationDialog&) {},
                                                                "calculate-hauls.png");
        EXPECT_EQ(TriggerFailing("CalculateHauls"), QStringList());
        EXPECT_EQ(watcher.count, 1);
    }
    // The last step is still the making of the material, so opening and closing the six dialogs
    // wrote nothing to the document.
    EXPECT_EQ(UndoText(), QStringLiteral("before"));
}

/// What Properties and the grids show of a task's links: the names at their other ends.
QStringList LinkLines(const domain::Task& task, const char* name)
{
    // An unknown property, or one without a text list getter, is recorded as a failure and then
    // gives an empty list. EXPECT_ is used because ASSERT_ cannot leave a function that returns a
    // value.
    const PropertyManager::PropertyData* data = PropertyManager::GetInstance().FindPropertyText(QString::fromUtf8(name));
    EXPECT_TRUE(data != nullptr && data->textListGetter);
    return data != nullptr && data->textListGetter ? data->textListGetter(&task, task.GetPropertyValue(name))
                                                  : QStringList();
}

// Links tasks first by chaining and then by the creator, and repeats the checks after saving and
// reopening. Two cuts and two fills give four pairs; one is chained beforehand, so the creator has
// to offer three links on the first run and none on the second.
TEST_F(ProjectCommandsTest, TheDependencyCreatorLinksAChainedPairOnceAndTheFileKeepsItSo)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("links.mwproj"));
    // Shown because this test presses ribbon buttons with simulated mouse clicks, where the others
    // trigger the actions directly.
    Window().show();
    auto& cut = Make<domain::Material>();
    auto& fill = Make<domain::Material>();
    Change([&] {
        cut.name.Set("Cut");
        fill.name.Set("Fill");
        return 0;
    });
    // Each task is 100 m long, so with starts at 0, 100, 200 and 300 the four lie end to end. The
    // return type is spelled out, as the lambda would otherwise return a copy of the task.
    const auto makeTask = [&](const char* name, domain::Material& material, double from) -> domain::Task& {
        return *Change([&] {
            auto* task = new domain::Task(*Project().rootTask(), &material, nullptr, from, from + 100.0, 50.0);
            task->NotifyCreated();
            task->name.Set(name);
            return task;
        });
    };
    makeTask("Cut A", cut, 0);
    domain::Task& cutB = makeTask("Cut B", cut, 100);
    domain::Task& fillC = makeTask("Fill C", fill, 200);
    makeTask("Fill D", fill, 300);

    // Unlike Trigger, this insists that the command is enabled and presses the button that carries
    // its action. A command that is disabled, or that has no button in the window, fails the test.
    const auto click = [&](const char* id) {
        QAction* action = ActionManager::GetInstance()->GetAction(QString::fromUtf8(id));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << id;
        for (QToolButton* button : Window().findChildren<QToolButton*>()) {
            if (button->defaultAction() == action) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        FAIL() << "no ribbon button for " << id;
    };
    const auto pressOk = [](QDialog& dialog) {
        QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    };

    // Chain Cut B -> Fill C, in that order.
    Window().SetCurrentView(&m_view);
    m_view.SetSelection({&cutB, &fillC});
    {
        test::ModalAnswerer answer([&](QWidget& widget) {
            auto* dialog = qobject_cast<ChainTasksDialog*>(&widget);
            if (dialog == nullptr) {
                return false;
            }
            // The order in which the dialog lists the tasks is not relied on. Sorting by name puts
            // "Cut B" before "Fill C", which gives the link its direction.
            std::vector<ListWidgetAdapterItem> rows = dialog->GetOrderWidget().GetItems();
            std::sort(rows.begin(), rows.end(), [](const ListWidgetAdapterItem& a, const ListWidgetAdapterItem& b) {
                return ToObject(a.data)->GetName() < ToObject(b.data)->GetName();
            });
            // The rows sorted above are a copy, so they have to be set back before OK is pressed.
            dialog->GetOrderWidget().SetItems(rows);
            pressOk(*dialog);
            return true;
        });
        // The test view updates no commands: the chain's command is triggered as it stands.
        Trigger("ChainTasks");
        ASSERT_EQ(answer.answered, 1);
    }
    ASSERT_EQ(LinkLines(cutB, "successors"), QStringList{QStringLiteral("Fill C")});

    // Project > Dependency creator from Cut to Fill, the materials chosen by typing.
    const auto runCreator = [&](bool accept) {
        QString count;
        test::ModalAnswerer answer([&](QWidget& widget) {
            auto* dialog = qobject_cast<DependencyCreatorDialog*>(&widget);
            if (dialog == nullptr) {
                return false;
            }
            for (auto [picker, text] : {std::pair{&dialog->GetPredecessorPicker(), QStringLiteral("Cut")},
                                        std::pair{&dialog->GetSuccessorPicker(), QStringLiteral("Fill")}}) {
                // Selecting the whole text first makes the typing replace what the picker showed,
                // and Return then confirms the name as the choice.
                picker->setFocus();
                picker->lineEdit()->selectAll();
                QTest::keyClicks(picker->lineEdit(), text);
                QTest::keyClick(picker->lineEdit(), Qt::Key_Return);
            }
            // Read after both materials are chosen, since the count depends on them, and before
            // the dialog is closed below. The lambda returns this text to its caller.
            count = dialog->GetCountLabel().text();
            // Pictures are saved only when the variable names a folder, and have no influence on
            // the checks.
            if (const QByteArray shots = qgetenv("MW_SCREENSHOT_DIR"); !shots.isEmpty()) {
                dialog->grab().save(QDir(QString::fromLocal8Bit(shots))
                                        .filePath(accept ? QStringLiteral("dependency-creator-chained.png")
                                                         : QStringLiteral("dependency-creator-all-linked.png")));
            }
            if (accept) {
                pressOk(*dialog);
            } else {
                dialog->reject();
            }
            return true;
        });
        click("DependencyCreator");
        EXPECT_EQ(answer.answered, 1);
        return count;
    };
    // Cut A -> Fill C, Cut A -> Fill D and Cut B -> Fill D; Cut B -> Fill C is there.
    EXPECT_EQ(runCreator(true), QStringLiteral("3 dependencies will be created"));
    EXPECT_EQ(UndoText(), QStringLiteral("Dependency Creator"));
    // Takes the project as an argument and looks the tasks up by name, because the reopened file
    // has task objects of its own and the references made earlier do not lead to them.
    const auto expectLinks = [&](domain::Project& project) {
        std::map<std::string, const domain::Task*> tasks;
        for (const domain::Task* task : project.GetTasks(true)) {
            tasks[task->GetName()] = task;
        }
        // This has to stop the lambda on a mismatch: for a missing name, operator[] below would
        // insert a null pointer, which would then be dereferenced.
        ASSERT_EQ(tasks.size(), 4u);
        EXPECT_EQ(LinkLines(*tasks["Cut A"], "successors"), (QStringList{QStringLiteral("Fill C"), QStringLiteral("Fill D")}));
        EXPECT_EQ(LinkLines(*tasks["Cut B"], "successors"), (QStringList{QStringLiteral("Fill C"), QStringLiteral("Fill D")}));
        EXPECT_EQ(LinkLines(*tasks["Fill C"], "predecessors"), (QStringList{QStringLiteral("Cut A"), QStringLiteral("Cut B")}));
        EXPECT_EQ(LinkLines(*tasks["Fill D"], "predecessors"), (QStringList{QStringLiteral("Cut A"), QStringLiteral("Cut B")}));
    };
    expectLinks(Project());

    Window().Save(path, QString());
    // From here on cutB, fillC and the two materials belong to a closed document and are not used
    // again; the checks after Open fetch everything anew through Project().
    Window().SetDocument(nullptr);
    Window().Open(path);
    ASSERT_NE(Window().GetDocument(), nullptr);
    expectLinks(Project());
    // Run again on the reopened file, every pair is linked already.
    EXPECT_EQ(runCreator(false), QStringLiteral("0 dependencies will be created"));
}

TEST_F(ProjectCommandsTest, AddToFilterPicksTasksLocationsAndMaterialsAndIgnoresTheRest)
{
    auto& filter = Make<presentation::Filter>();
    domain::Task& task = MakeTask();
    domain::Location& location = Make<domain::Location>();
    domain::Material& material = Make<domain::Material>();
    domain::Resource& resource = Make<domain::Resource>();
    // The new filter has nothing for tasks yet, so the task filter found at the end must come from
    // the command.
    ASSERT_EQ(filter.GetFilterForClass(domain::Task::GetStaticClassId()), nullptr);
    m_view.SetSelection({&task, &location, &material, &resource});
    int opened = 0;
    {
        auto answer = ChooseInSelectionDialog(nullptr, &opened);
        Trigger("AddToFilter");
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(UndoText(), QStringLiteral("before"));
    }
    auto answer = ChooseInSelectionDialog(&filter, &opened);
    Trigger("AddToFilter");
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(UndoText(), QStringLiteral("Add to filter"));
    // The element type is written out because the three pointers have different types, from which
    // no common list type could be deduced.
    for (const domain::Object* object : std::initializer_list<const domain::Object*>{&task, &location, &material}) {
        // The filter keeps a separate object filter for each class, found by the object's own
        // class id. It has to exist now and to include the object that was selected.
        const presentation::ObjectFilter* classFilter = filter.GetFilterForClass(object->GetClassId());
        ASSERT_NE(classFilter, nullptr) << object->GetName();
        EXPECT_TRUE(classFilter->IsIncluded(object)) << object->GetName();
    }
}

/// Hauls on the tasks a selected summary task stands for, and one between two tasks
/// outside it.
class DeleteCommandsTest : public ProjectCommandsTest {
protected:
    // The summary task has a location but no material, while the leaves have both. Three hauls
    // touch its subtasks: a manual one out of `first`, a calculated one into `first` and a
    // calculated one out of `second`. The fourth joins `other` and `far`, which a selection of the
    // summary task does not reach.
    DeleteCommandsTest()
    {
        material = &Make<domain::Material>();
        location = &Make<domain::Location>();
        summary = &MakeTask(nullptr, location);
        first = &MakeLeaf(summary);
        second = &MakeLeaf(summary);
        other = &MakeLeaf(nullptr);
        far = &MakeLeaf(nullptr);
        manual = MakeHaul(*first, *other, false);
        calculatedIn = MakeHaul(*other, *first, true);
        calculatedOut = MakeHaul(*second, *other, true);
        outside = MakeHaul(*other, *far, false);
    }

    // Every leaf covers the stations 0 to 100 with a quantity of 50. The shared material and
    // location have to be made before the first call.
    domain::Task& MakeLeaf(domain::Task* parent)
    {
        return *Change([&] {
            auto* task = new domain::Task(parent != nullptr ? *parent : *Project().rootTask(), material, location, 0.0,
                                          100.0, 50.0);
            task->NotifyCreated();
            return task;
        });
    }
    // Hauls a quantity of 10 between the full stretches of two tasks. The stations, the centres of
    // mass and the source's material are dereferenced unchecked, so both tasks have to carry them,
    // as those of MakeLeaf do; a task of MakeTask has no material.
    ObjectIdType MakeHaul(domain::Task& source, domain::Task& destination, bool calculated)
    {
        return Change([&] {
            auto* haul = new domain::Haul(source, *source.GetStartStation(), *source.GetCenterOfMass(),
                                          *source.GetEndStation(), destination, *destination.GetStartStation(),
                                          *destination.GetCenterOfMass(), *destination.GetEndStation(), 10.0,
                                          *source.GetMaterial(), nullptr, 0.0, domain::Haul::Route{}, date::Date(),
                                          date::Date(), calculated);
            haul->NotifyCreated();
            return haul->GetObjectId();
        });
    }
    /// Which of manual, calculatedIn, calculatedOut and outside are alive.
    std::vector<bool> Alive()
    {
        std::vector<bool> alive;
        // The expected vectors in the tests follow this order, so a haul added here has to be
        // added at the same place there.
        for (const ObjectIdType& id : {manual, calculatedIn, calculatedOut, outside}) {
            alive.push_back(FindObject(id) != nullptr);
        }
        return alive;
    }
    /// Confirms (OK) or cancels the message box that opens; records its title and text.
    test::ModalAnswerer AnswerBox(bool ok)
    {
        return test::ModalAnswerer([this, ok](QWidget& widget) {
            auto* box = qobject_cast<QMessageBox*>(&widget);
            if (box == nullptr) {
                return false;
            }
            // Title and text are copied before the click, which closes the box. They stay in the
            // fixture for the test to compare, and the next box overwrites them.
            boxTitle = box->windowTitle();
            boxText = box->text();
            box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
            return true;
        });
    }

    domain::Material* material = nullptr;
    domain::Location* location = nullptr;
    domain::Task* summary = nullptr;
    domain::Task* first = nullptr;
    domain::Task* second = nullptr;
    domain::Task* other = nullptr;
    domain::Task* far = nullptr;
    // The hauls are kept by id and not by pointer, because the tests delete them: FindObject gives
    // null while a haul is gone and finds it under the same id after an Undo.
    ObjectIdType manual;
    ObjectIdType calculatedIn;
    ObjectIdType calculatedOut;
    ObjectIdType outside;
    QString boxTitle;
    QString boxText;
};

TEST_F(DeleteCommandsTest, DeleteHaulsTakesTheChosenKindFromEveryTaskTheSelectionStandsFor)
{
    struct Case {
        const char* item;  // null: cancelled
        std::vector<bool> alive;
    };
    // The flags stand for manual, calculatedIn, calculatedOut and outside. "Calculated hauls", for
    // instance, removes the second and third and gives {true, false, false, true}. The last flag
    // is true in every case, since the selection does not reach that haul.
    const Case cases[] = {
        {"All hauls", {false, false, false, true}},
        {"Manual hauls", {false, true, true, true}},
        {"Calculated hauls", {true, false, false, true}},
        {nullptr, {true, true, true, true}},
    };
    m_view.SetSelection({summary});
    for (const Case& c : cases) {
        QStringList offered;
        test::ModalAnswerer answer([&](QWidget& widget) {
            auto* dialog = qobject_cast<QInputDialog*>(&widget);
            if (dialog == nullptr) {
                return false;
            }
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Delete Hauls"));
            EXPECT_EQ(dialog->labelText(), QStringLiteral("Delete:"));
            offered = dialog->comboBoxItems();
            if (c.item == nullptr) {
                dialog->reject();
            } else {
                dialog->setTextValue(QString::fromUtf8(c.item));
                dialog->accept();
            }
            return true;
        });
        Trigger("DeleteHauls");
        EXPECT_EQ(answer.answered, 1) << c.item;
        EXPECT_EQ(offered, (QStringList{"All hauls", "Manual hauls", "Calculated hauls"}));
        EXPECT_EQ(Alive(), c.alive) << (c.item ? c.item : "cancelled");
        // Only a case that deleted something is undone. After the cancelled one there is no step
        // of the command, and an Undo would take back the fixture's last haul instead.
        if (c.item != nullptr) {
            EXPECT_EQ(UndoText(), QStringLiteral("Delete hauls"));
            Doc().Undo();
        }
        EXPECT_EQ(UndoText(), QStringLiteral("before")) << "one step only";
        // All four hauls have to be back after each case, which also gives the next one its
        // starting point.
        EXPECT_EQ(Alive(), (std::vector<bool>{true, true, true, true}));
    }
}

TEST_F(DeleteCommandsTest, DeleteAllActualsEmptiesEveryTaskAfterTheConfirmation)
{
    const date::Date start(2024, 5, 2, 8, 0, 0);
    const date::Date finish(2024, 5, 3, 16, 0, 0);
    Change([&] {
        // One task below the summary task and one outside it get an actual. Nothing is selected in
        // this test, so the command has to reach both through the project.
        first->actuals.Set({{0.0, 50.0, 20.0, start, finish}});
        far->actuals.Set({{0.0, 20.0, 10.0, start, finish}});
        return 0;
    });
    {
        // The cancelling answerer ends with this block, so that only the confirming one below is
        // there for the second box.
        auto answer = AnswerBox(false);
        Trigger("RemoveActuals");
        EXPECT_EQ(answer.answered, 1);
    }
    EXPECT_EQ(boxTitle, QStringLiteral("Delete actuals"));
    EXPECT_EQ(boxText, QStringLiteral("All actuals in the project will be deleted"));
    EXPECT_EQ(first->actuals.Get().size(), 1u);
    EXPECT_EQ(UndoText(), QStringLiteral("before"));

    auto answer = AnswerBox(true);
    Trigger("RemoveActuals");
    for (const domain::Task* task : Project().GetTasks(true)) {
        EXPECT_TRUE(task->actuals.Get().empty()) << task->GetName();
    }
    EXPECT_EQ(UndoText(), QStringLiteral("Delete actuals"));
    // A single Undo has to bring back the actuals of both tasks, so emptying them was one step.
    Doc().Undo();
    EXPECT_EQ(first->actuals.Get().size(), 1u);
    EXPECT_EQ(far->actuals.Get().size(), 1u);
}

TEST_F(DeleteCommandsTest, DeleteAllActualHaulsDestroysThemAllAndNothingElse)
{
    const auto makeActualHaul = [&] {
        return Change([&] {
            auto* haul = new domain::ActualHaul(Project(), geometry::Point(0, 0), geometry::Point(100, 0), 5.0,
                                                *material, 100.0, date::Date(), date::Date());
            haul->NotifyCreated();
            return haul->GetObjectId();
        });
    };
    const ObjectIdType a = makeActualHaul();
    const ObjectIdType b = makeActualHaul();
    // Counted with both actual hauls in place. Exactly two fewer afterwards means that no other
    // direct child of the project was destroyed with them.
    const std::size_t children = Project().children.Get().size();
    {
        auto answer = AnswerBox(false);
        Trigger("RemoveActualHauls");
        EXPECT_EQ(boxTitle, QStringLiteral("Delete actual hauls"));
        EXPECT_EQ(boxText, QStringLiteral("All actual hauls in the project will be deleted"));
        EXPECT_NE(FindObject(a), nullptr);
    }
    auto answer = AnswerBox(true);
    Trigger("RemoveActualHauls");
    EXPECT_EQ(FindObject(a), nullptr);
    EXPECT_EQ(FindObject(b), nullptr);
    EXPECT_EQ(Project().children.Get().size(), children - 2);
    EXPECT_EQ(Alive(), (std::vector<bool>{true, true, true, true})) << "planned hauls stay";
    EXPECT_EQ(UndoText(), QStringLiteral("Delete actual hauls"));
}

TEST_F(ProjectCommandsTest, BaselineCommandsTakeTheSelectionOrAChoice)
{
    domain::Baseline& first = Make<domain::Baseline>();
    domain::Baseline& second = Make<domain::Baseline>();
    domain::Task& task = MakeTask();
    int opened = 0;
    {
        auto answer = ChooseInSelectionDialog(nullptr, &opened);
        // The task selected beside the baseline is passed over: one baseline in the selection is
        // enough, and the chooser does not open.
        m_view.SetSelection({&second, &task});
        Trigger("SetProjectBaseline");
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(Project().baseline.Get(), &second);
        EXPECT_EQ(UndoText(), QStringLiteral("Set project baseline"));
        m_view.SetSelection({&task});
        Trigger("SetProjectBaseline");
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(Project().baseline.Get(), &second);
    }
    {
        // The selection is still the task alone, so the chooser opens again, and this time it is
        // answered. `first` replaces `second`, so the change can be seen.
        auto answer = ChooseInSelectionDialog(&first, &opened);
        Trigger("SetProjectBaseline");
        EXPECT_EQ(opened, 2);
        EXPECT_EQ(Project().baseline.Get(), &first);
    }
    test::ModalDialogWatcher<UpdateBaselineDialog> watcher(
        [&](UpdateBaselineDialog& dialog) {
            // The selected task is the project's only one: all tasks, in the project's baseline.
            EXPECT_EQ(dialog.GetBaselineBox().GetCurrentObject(), &first);
            EXPECT_TRUE(dialog.GetAllTasksButton().isChecked());
            EXPECT_FALSE(dialog.GetSelectedTasksButton().isEnabled());
        },
        "update-baseline.png");
    // The step on top is now "Set project baseline" and not the fixture's "before", so its text is
    // kept for the comparison after the cancelled dialog.
    const QString before = UndoText();
    EXPECT_EQ(TriggerFailing("UpdateBaseline"), QStringList());
    EXPECT_EQ(watcher.count, 1);
    EXPECT_EQ(UndoText(), before);
}

TEST_F(ProjectCommandsTest, ABaselinesNameKeepsTheTimeItWasTakenWhenItsTasksChange)
{
    serialization::StateManager& manager = Doc().GetStateManager();
    // A day ahead of the clock, so that no object of the fixture was changed later.
    const boost::posix_time::ptime taken =
        boost::posix_time::second_clock::universal_time() + boost::posix_time::hours(24);
    // The time is set by hand, which puts the making of the baseline and its later change eleven
    // minutes apart without waiting.
    manager.SetCurrentTime(taken);
    domain::Task& kept = MakeTask();
    domain::Task& deleted = MakeTask();
    domain::Baseline& baseline = Make<domain::Baseline>();
    Change([&] {
        baseline.SetAllTimings();
        return 0;
    });
    // Taken before anything is deleted, this is the name that the later, changed baseline still
    // has to show.
    const QString name = GetObjectName(baseline);
    // Eleven minutes later a task goes, and the baseline forgets it.
    manager.SetCurrentTime(taken + boost::posix_time::minutes(11));
    m_view.SetSelection({&deleted});
    Change([&] {
        deleted.Destroy();
        return 0;
    });
    // Ends the fixed time, so that the manager is no longer held to it for the rest of the test.
    manager.SetCurrentTime(std::nullopt);
    // Checks the test's own premise: if deleting the task had left the baseline's modification
    // time alone, an unchanged name would prove nothing.
    ASSERT_NE(baseline.modificationTime(), baseline.creationTime()) << "the baseline was changed";
    EXPECT_EQ(GetObjectName(baseline), name);
    EXPECT_EQ(baseline.GetTasks().count(&kept), 1u);
}

TEST_F(ProjectCommandsTest, CastObjectsKeepsTheObjectsOfAClassInListOrder)
{
    domain::Task& a = MakeTask();
    domain::Calendar& calendar = Make<domain::Calendar>();
    domain::Task& b = MakeTask();
    // b stands before a although it was made later, so a result in the order of creation would
    // fail. The calendar between them has to drop out without disturbing the order.
    const domain::Object::ObjectList list{&b, &calendar, &a};
    EXPECT_EQ(CastObjects<domain::Task>(list), (std::vector<domain::Task*>{&b, &a}));
    // Asked for the base class, the cast keeps all three objects. A class with no object in the
    // list gives an empty result, as an empty list does.
    EXPECT_EQ(CastObjects<domain::Object>(list).size(), 3u);
    EXPECT_TRUE(CastObjects<domain::Baseline>(list).empty());
    EXPECT_TRUE(CastObjects<domain::Task>(domain::Object::ObjectList()).empty());
}

}  // namespace
}  // namespace mw::gui
