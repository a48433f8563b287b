/*
 * Drives the main window's Insert, New, Show and Hide commands by triggering their registered
 * actions and reading the effect from the document, the undo text, the panes and the selection.
 * Every test gets a fresh window with a new document, while actions, contexts, panes and
 * preferences live in process-wide objects that the teardown has to clear. A recording view stands
 * in as the current view where a test needs a selection or an interactive insertion. New objects
 * are selected only on the refresh after the command, so tests call UpdateViews before they look
 * at a selection.
 */
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/panels/hauls/AddHaulDialog.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "gui/views/DocumentView.h"
#include "gui/views/DocumentViewManager.h"
#include "presentation/views/GanttViewSettings.h"
#include "ribbon/RibbonGroup.h"
#include "serialization/StateManager.h"
#include "views/TestView.h"

namespace mw::gui {
namespace {

/// A view that may take the Insert commands as interactive insertions and records them.
class InsertingView : public test::TestView {
public:
    // The view presents itself under the Gantt settings' class id.
    InsertingView() : TestView(presentation::GanttViewSettings::GetStaticClassId()) {}
    // The request is recorded before it is answered, so inserted also counts the ones that the
    // view declines. False leaves the command to create the object itself; true means that the
    // view has taken over and nothing is created yet.
    bool InsertObject(const ClassIdType& classId) override
    {
        inserted.push_back(classId);
        return takesInsert;
    }
    bool CancelInsertObject(const ClassIdType& classId) override
    {
        cancelled.push_back(classId);
        return true;
    }
    // Declining is the default, so a test that wants an interactive insertion has to set this
    // before it triggers the command.
    bool takesInsert = false;
    std::vector<ClassIdType> inserted;
    std::vector<ClassIdType> cancelled;
};

/// The program's window with a new, unchanged document.
class ObjectActionsTest : public ::testing::Test {
protected:
    // The window is made active before the document is created, and the event pass at the end lets
    // work queued by either step finish before a test body starts.
    ObjectActionsTest()
    {
        m_window = test::MakeQuietMainWindow();
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
        QCoreApplication::processEvents();
    }
    // The order matters: the current view is dropped first, as tests hand the window a view that
    // is a local of the test body. Then the window goes, and only after that are the deletions it
    // posted carried out.
    ~ObjectActionsTest() override
    {
        m_window->SetCurrentView(nullptr);
        m_window.reset();
        // Without a running event loop processEvents does not deliver DeferredDelete events, so
        // they are sent explicitly. One deletion can post another, hence several rounds.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        // The context manager outlives the window, so contexts left here would still be registered
        // when the next test builds its own window.
        for (const char* name : {"Document", "Object", "View", "Grid", "DocumentView", "GraphicalView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        // Preferences are global too; assigning a default-constructed value keeps one test's
        // changes out of the next.
        GetPreferences() = Preferences();
    }

    MainWindow& Window() { return *m_window; }
    Document& Doc() { return *m_window->GetDocument(); }
    // An unknown id throws with the id as its message, so a test fails with the name of the
    // command instead of dereferencing null.
    static QAction& Action(const char* id)
    {
        QAction* action = ActionManager::GetInstance()->GetAction(QString::fromUtf8(id));
        if (action == nullptr) {
            throw std::runtime_error(id);
        }
        return *action;
    }
    // Gives the whole entry, as the tests need its contexts besides the action. The pointer refers
    // into the manager's own container and is null for an unknown id.
    static const ActionManager::ActionEntry* FindEntry(const QString& id)
    {
        const auto& actions = ActionManager::GetInstance()->GetActions();
        const auto found = actions.find(id);
        return found == actions.end() ? nullptr : &found.value();
    }
    // An unregistered pane counts as not open, the same as a closed one.
    static bool IsPaneOpen(const char* name)
    {
        dock::DockWidget* pane = dock::DockManager::GetInstance().FindDockWidget(QLatin1String(name));
        return pane != nullptr && !pane->IsClosed();
    }
    // The root task is not counted: the number is 0 on a new document and 1 after one insertion.
    std::size_t CountTasks() const { return m_window->GetDocument()->GetProject()->GetTasks(true).size(); }
    // Commits a step of its own, so afterwards the undo text is "before" and CanUndo no longer
    // tells whether a command added something. The inner scope ends the transaction before the
    // task is handed out.
    domain::Task& AddTask()
    {
        domain::Task* task = nullptr;
        {
            Transaction transaction(Doc().GetStateManager().GetTransactionManager(), TransactionFlags::None);
            task = &domain::test::Create<domain::Task>(*Doc().GetProject()->rootTask());
            transaction.Commit(QStringLiteral("before"));
        }
        return *task;
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(ObjectActionsTest, EachClassHasItsCommandsUnderItsContext)
{
    struct Row {
        const char* identifier;
        const char* singular;
        const char* context;
    };
    // The identifier forms the action ids and the singular forms the texts: "HaulResource" stands
    // for InsertHaulResource and NewHaulResource, which read "Insert Haul resource" and "New Haul
    // resource".
    const Row rows[] = {
        {"Location", "Location", "Document"},         {"Intersection", "Intersection", "MapView"},
        {"UsageBreak", "Usage break", "Document"},    {"WmsMap", "WMS map", "Document"},
        {"TileMap", "Tile map", "Document"},          {"Material", "Material", "Document"},
        {"Task", "Task", "Document"},                 {"Haul", "Haul", "Document"},
        {"Resource", "Resource", "Document"},         {"HaulResource", "Haul resource", "Document"},
        {"Calendar", "Calendar", "Document"},         {"Baseline", "Baseline", "Document"},
        {"LocationLayout", "Location layout", "Document"}, {"Filter", "Filter", "Document"},
        {"MassCurve", "Mass curve", "Document"},      {"Chart", "Chart", "Document"},
        {"Report", "Report", "Document"},             {"Polygon", "Polygon", "GraphicalView"},
        {"Image", "Image", "GraphicalView"},          {"Line", "Line", "GraphicalView"},
        {"Rectangle", "Rectangle", "GraphicalView"},  {"Ellipse", "Ellipse", "GraphicalView"},
        {"TextBox", "Text box", "GraphicalView"},
    };
    for (const Row& row : rows) {
        const QString identifier = QString::fromUtf8(row.identifier);
        const QString singular = QString::fromUtf8(row.singular);
        const ActionManager::ActionEntry* insert = FindEntry(QStringLiteral("Insert") + identifier);
        const ActionManager::ActionEntry* create = FindEntry(QStringLiteral("New") + identifier);
        // Asserted rather than expected, because the checks that follow dereference both entries.
        ASSERT_NE(insert, nullptr) << row.identifier;
        ASSERT_NE(create, nullptr) << row.identifier;
        EXPECT_EQ(insert->action->text(), QStringLiteral("Insert ") + singular);
        EXPECT_EQ(insert->action->iconText(), singular);
        EXPECT_EQ(create->action->text(), QStringLiteral("New ") + singular);
        EXPECT_TRUE(insert->action->shortcuts().isEmpty()) << row.identifier;
        EXPECT_FALSE(insert->action->isCheckable()) << row.identifier;
        // Only membership is checked, so a command may be registered under further contexts as
        // well.
        EXPECT_TRUE(insert->contexts.count(QString::fromUtf8(row.context))) << row.identifier;
        EXPECT_TRUE(create->contexts.count(QString::fromUtf8(row.context))) << row.identifier;
        // Insert sits in its ribbon group; New is reached by id only.
        EXPECT_NE(qobject_cast<ribbon::RibbonGroup*>(insert->action->parent()), nullptr) << row.identifier;
        EXPECT_EQ(create->action->parent(), &Window()) << row.identifier;
    }
    for (const char* id : {"Location", "Intersection", "Task", "Dependency", "Haul"}) {
        for (const char* verb : {"Show", "Hide"}) {
            const ActionManager::ActionEntry* entry = FindEntry(QString::fromUtf8(verb) + QString::fromUtf8(id));
            ASSERT_NE(entry, nullptr) << verb << id;
            EXPECT_TRUE(entry->contexts.count(QStringLiteral("GraphicalView")));
        }
    }
    // The ids use the singular but the texts the plural, as these commands act on a whole class of
    // objects.
    EXPECT_EQ(Action("ShowDependency").text(), QStringLiteral("Show Dependencies"));
    EXPECT_EQ(Action("HideHaul").text(), QStringLiteral("Hide Hauls"));
}

TEST_F(ObjectActionsTest, InsertTaskWithoutViewsMakesOneStepAndSelectsTheTask)
{
    // An empty undo stack at the start is what lets the last check prove that the command made
    // exactly one step.
    ASSERT_FALSE(Doc().CanUndo());
    // Closed beforehand, so that finding it open later can only be the command's doing.
    dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("propertyPane"))->close();
    Action("InsertTask").trigger();
    ASSERT_EQ(CountTasks(), 1u);
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("New Task"));
    EXPECT_TRUE(IsPaneOpen("projectExplorer"));
    EXPECT_TRUE(IsPaneOpen("propertyPane"));
    // The command only notes what to select; this refresh carries the selection into the explorer.
    Window().UpdateViews();
    domain::Task* task = Doc().GetProject()->GetTasks(true).front();
    ProjectView* explorer = Window().findChild<ProjectView*>();
    ASSERT_NE(explorer, nullptr);
    EXPECT_TRUE(explorer->IsSelected(task));
    Doc().Undo();
    EXPECT_EQ(CountTasks(), 0u);
    EXPECT_FALSE(Doc().CanUndo()) << "more than one step";
}

TEST_F(ObjectActionsTest, NewUsesTheSelectionAndInsertDoesNot)
{
    domain::Task& parent = AddTask();
    InsertingView view;
    Window().SetCurrentView(&view);
    view.SetSelection({&parent});
    // The new task becomes a child of the selected one, so the parent then has one child.
    Action("NewTask").trigger();
    EXPECT_EQ(parent.GetTasks().size(), 1u) << "New puts the task under the selected one";
    Action("InsertTask").trigger();
    EXPECT_EQ(parent.GetTasks().size(), 1u) << "Insert never passes the selection";
    // Three tasks: the parent, the one that New put under it and the one that Insert put
    // elsewhere.
    EXPECT_EQ(CountTasks(), 3u);
    // The view was asked first and declined.
    EXPECT_EQ(view.inserted.size(), 1u);
}

TEST_F(ObjectActionsTest, AViewThatTakesTheInsertionCreatesNothingAndUncheckingCancels)
{
    InsertingView view;
    view.takesInsert = true;
    Window().SetCurrentView(&view);
    QAction& insert = Action("InsertTask");
    insert.trigger();
    // Having taken the request, the view owes the object; until it delivers, there is neither a
    // task nor an undo step.
    EXPECT_EQ(CountTasks(), 0u);
    EXPECT_FALSE(Doc().CanUndo());
    ASSERT_EQ(view.inserted.size(), 1u);
    // While an insertion runs the command is checked; clicking it again ends it.
    insert.setCheckable(true);
    // Checking the action does not trigger it. The trigger below then flips it to unchecked, and
    // that is the state in which the command cancels instead of inserting.
    insert.setChecked(true);
    insert.trigger();
    EXPECT_EQ(view.cancelled.size(), 1u);
    // Still the one request from the first trigger: the second went to CancelInsertObject alone.
    EXPECT_EQ(view.inserted.size(), 1u);
    EXPECT_EQ(CountTasks(), 0u);
    // Puts the action back as the window registered it, neither checked nor checkable.
    insert.setChecked(false);
    insert.setCheckable(false);
}

TEST_F(ObjectActionsTest, NewReportShowsTheReportPane)
{
    dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("reportPane"))->close();
    Action("NewReport").trigger();
    EXPECT_TRUE(IsPaneOpen("reportPane"));
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("New Report"));
}

TEST_F(ObjectActionsTest, HaulCommandsOpenTheNewHaulDialogWithoutAStepOfTheirOwn)
{
    // New takes the ends from the selection: the cut as source, the fill as destination;
    // a task without material is neither.
    domain::Task& plain = AddTask();
    domain::Task* source = nullptr;
    domain::Task* destination = nullptr;
    {
        Transaction transaction(Doc().GetStateManager().GetTransactionManager(), TransactionFlags::None);
        domain::Project& project = *Doc().GetProject();
        auto& sand = domain::test::Create<domain::Material>(project);
        auto& fill = domain::test::Create<domain::Material>(project);
        // Sand becomes a source of the fill material. This link between the two materials is what
        // tells the cut from the fill when the dialog's ends are picked from the selection.
        fill.AddOrUpdateSource(sand, 1.0);
        source = &domain::test::Create<domain::Task>(*project.rootTask());
        source->material.Set(&sand);
        destination = &domain::test::Create<domain::Task>(*project.rootTask());
        destination->material.Set(&fill);
        transaction.Commit(QStringLiteral("before"));
    }
    InsertingView view;
    Window().SetCurrentView(&view);
    view.SetSelection({&plain, destination, source});
    for (const char* id : {"NewHaul", "InsertHaul"}) {
        const AddHaulDialog* seen = nullptr;
        // Both ends start non-null, so for InsertHaul, which must show null ends, the checks pass
        // only if the dialog was really read. For NewHaul the start values equal the expected
        // ones, and there it is seen that proves a dialog came up.
        const domain::Task* seenSource = source;
        const domain::Task* seenDestination = destination;
        // Queued before the trigger, because the call does not return while the dialog is open:
        // the timer fires inside the dialog's event loop and fills the locals by reference.
        QTimer::singleShot(0, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<AddHaulDialog*>(widget); dialog != nullptr && dialog->isVisible()) {
                    seen = dialog;
                    seenSource = dialog->GetSource();
                    seenDestination = dialog->GetDestination();
                    // Rejecting ends the dialog without a haul and lets the trigger return.
                    dialog->reject();
                }
            }
        });
        Action(id).trigger();
        const bool selected = std::string_view(id) == "NewHaul";
        EXPECT_NE(seen, nullptr) << id;
        EXPECT_EQ(seenSource, selected ? source : nullptr) << id;
        EXPECT_EQ(seenDestination, selected ? destination : nullptr) << id;
        // "before" is the step of the set-up transaction, so opening and rejecting the dialog
        // added none.
        EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("before")) << id;
    }
}

TEST_F(ObjectActionsTest, TheNextRefreshSelectsTheNewObjectInTheExplorerAndTheActiveViewOnce)
{
    const ClassIdType gantt = presentation::GanttViewSettings::GetStaticClassId();
    ASSERT_NE(Window().NewView(gantt), nullptr);
    auto* view = dynamic_cast<DocumentView*>(Window().FindViewDock(gantt));
    ASSERT_NE(view, nullptr);
    // Opening the view is not relied upon to activate it; the new object is to be selected in the
    // active view.
    Window().GetDocumentViewManager()->SetActiveView(view);
    ProjectView* explorer = Window().findChild<ProjectView*>();
    ASSERT_NE(explorer, nullptr);
    Action("NewTask").trigger();
    // This first refresh after the command applies the pending selection to both the explorer and
    // the view.
    Window().UpdateViews();
    ASSERT_EQ(CountTasks(), 1u);
    domain::Task* task = Doc().GetProject()->GetTasks(true).front();
    EXPECT_EQ(view->GetSelection(), ObjectSet{task});
    EXPECT_TRUE(explorer->IsSelected(task));
    // Once shown, the new object is the user's to select or not.
    view->SetSelection({});
    explorer->SetSelection({});
    // The second refresh must find nothing pending. Were the new object remembered, it would be
    // selected again over the user's empty selection.
    Window().UpdateViews();
    EXPECT_TRUE(view->GetSelection().empty());
    EXPECT_FALSE(explorer->IsSelected(task));
}

}  // namespace
}  // namespace mw::gui
