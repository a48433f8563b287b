/*
 * Checks the behaviour that views share: naming, selection, refreshing, saved state, visibility
 * and activation. Most tests drive a TestView directly and read its counters, or watch its signals
 * with a QSignalSpy. The refresh tests use PartialView, which also records the changes offered to
 * the partial update. A visible view handles a passed change at once, whereas a hidden one keeps
 * it, counts as stale and catches up from the event loop after it is shown, so those tests call
 * processEvents() at the point where the work is due.
 */
#include <memory>
#include <string>
#include <vector>

#include <boost/uuid/uuid_io.hpp>

#include <QAction>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestView.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "serialization/DiffStats.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

using test::TestView;

/// A test view whose partial update takes a change when `partial` is set, and records it.
class PartialView : public test::TestView {
public:
    explicit PartialView(bool partial)
        : TestView(presentation::GanttViewSettings::GetStaticClassId()), m_partial(partial)
    {
    }

    std::vector<serialization::DiffStats> changes;

protected:
    // True means that the change has been dealt with, so UpdateContents() is skipped; false lets
    // the full contents update follow. The change is recorded in both cases.
    bool UpdateChanged(const serialization::DiffStats& seen) override
    {
        changes.push_back(seen);
        return m_partial;
    }

private:
    bool m_partial;
};

class ViewTest : public test::GuiTest {
protected:
    /// The change of one edit of `object`.
    static serialization::DiffStats ChangedIn(const domain::Object& object)
    {
        // The three sets are the created, the destroyed and the changed ids, in this order.
        return serialization::DiffStats({}, {}, {object.GetObjectId()});
    }
    domain::Task& MakeTask(const std::string& name)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = new domain::Task(*Project().rootTask());
            // The creation is announced before the name is set, and both happen in one
            // transaction, so one undo would cover them together.
            task->NotifyCreated();
            task->name.Set(name);
        });
        return *task;
    }
    // The destruction gets its own transaction, which lets a test undo and redo it separately from
    // the creation. The reference must not be used afterwards.
    void DestroyTask(domain::Task& task)
    {
        InTransaction([&] { task.Destroy(); });
    }
    std::unique_ptr<TestView> MakeGanttView()
    {
        return std::make_unique<TestView>(presentation::GanttViewSettings::GetStaticClassId());
    }
};

TEST_F(ViewTest, NamesAndKeysFollowTheClassName)
{
    struct Case {
        ClassIdType id;
        const char* name;
    };
    // A settings class gives its name without the "Settings" ending, and a class without "View" in
    // its name gets it added. The settings key puts that name before a slash, as in
    // "GanttView/row".
    const Case cases[] = {
        {presentation::GanttViewSettings::GetStaticClassId(), "GanttView"},
        {presentation::MapViewSettings::GetStaticClassId(), "MapView"},
        {domain::Calendar::GetStaticClassId(), "CalendarView"},
    };
    for (const Case& c : cases) {
        TestView view(c.id);
        EXPECT_EQ(view.GetViewName(), QString::fromLatin1(c.name));
        EXPECT_EQ(view.MakeSettingsKey(QStringLiteral("row")), QString::fromLatin1(c.name) + QStringLiteral("/row"));
    }
}

TEST_F(ViewTest, AViewOfAnObjectIsNamedByTheIdAndTitledByClassAndName)
{
    domain::Task& task = MakeTask("Excavation");
    TestView view(task.GetObjectId());
    const QString idText = QString::fromStdString(boost::uuids::to_string(task.GetObjectId()));
    // The text form of a UUID has 32 hex digits and 4 hyphens.
    EXPECT_EQ(idText.size(), 36);
    EXPECT_EQ(view.GetViewName(), idText);
    EXPECT_EQ(view.MakeSettingsKey(QStringLiteral("visible")), idText + QStringLiteral("/visible"));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Task: Excavation"));
    EXPECT_FALSE(view.windowIcon().isNull());
}

TEST_F(ViewTest, ASettingsViewIsTitledByTheTranslatorRow)
{
    auto view = MakeGanttView();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Gantt View"));
}

TEST_F(ViewTest, AnIdThatIsNeitherClassNorObjectFailsItsCheck)
{
    // An id that belongs to no class and no object in the project.
    const ViewIdType unknown = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    try {
        TestView view(unknown);
        // FAIL() returns from the test instead of throwing, so the handler below does not swallow
        // it.
        FAIL() << "no check failed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "false");
    }
}

TEST_F(ViewTest, AnEqualSelectionLogsAndEmitsNothing)
{
    domain::Task& a = MakeTask("A");
    domain::Task& b = MakeTask("B");
    auto view = MakeGanttView();
    QSignalSpy spy(view.get(), &View::SelectionChanged);
    utils::LogCapture log;
    view->SetSelection({&a, &b});
    ASSERT_EQ(spy.count(), 1);
    // The signal carries the new selection first and the previous one second.
    EXPECT_EQ(spy.at(0).at(0).value<ObjectSet>(), (ObjectSet{&a, &b}));
    EXPECT_TRUE(spy.at(0).at(1).value<ObjectSet>().empty());
    EXPECT_NE(log.GetText().find("GanttView: Select: {"), std::string::npos) << log.GetText();
    log.Clear();
    // The same two objects in another order form an equal set, so there is neither a second signal
    // nor a log entry. The log was cleared just before, as the first selection did write one.
    view->SetSelection({&b, &a});
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(log.GetText().find("Select"), std::string::npos);
    view->SetSelection({&b});
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(1).value<ObjectSet>(), (ObjectSet{&a, &b}));
    EXPECT_TRUE(view->IsSelected(&b));
    EXPECT_FALSE(view->IsSelected(&a));
}

TEST_F(ViewTest, OnlyTheCurrentViewUpdatesTheActions)
{
    domain::Task& task = MakeTask("A");
    auto view = MakeGanttView();
    auto other = MakeGanttView();
    QSignalSpy spy(view.get(), &View::SelectionChanged);
    // With `other` current, the selection change in `view` still emits its signal but must leave
    // the actions alone, since they belong to the current view.
    Window().SetCurrentView(other.get());
    view->SetSelection({&task});
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(view->actionUpdates, 0);
    EXPECT_FALSE(view->IsActiveView());
    // Becoming current updates the actions once, and so does each selection change after it.
    Window().SetCurrentView(view.get());
    EXPECT_EQ(view->actionUpdates, 1);
    view->ResetSelection();
    EXPECT_EQ(view->actionUpdates, 2);
    EXPECT_TRUE(view->IsActiveView());
    // The window must let go of the view before the local pointers destroy it.
    Window().SetCurrentView(nullptr);
}

TEST_F(ViewTest, ADestroyedObjectLeavesSelectionAndClipboardAtTheNextRefresh)
{
    domain::Task& kept = MakeTask("Kept");
    domain::Task& gone = MakeTask("Gone");
    auto view = MakeGanttView();
    view->SetSelection({&kept, &gone});
    // A cut rather than a copy, so that the test can also check that the cut mark survives when
    // one of the objects is dropped.
    view->OnCut();
    QSignalSpy spy(view.get(), &View::SelectionChanged);
    DestroyTask(gone);
    // Destroying the task does not touch the view by itself; the refresh prunes both sets and
    // emits one signal.
    view->Refresh();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(view->GetSelection(), (ObjectSet{&kept}));
    EXPECT_EQ(view->GetClipboard(), (ObjectSet{&kept}));
    EXPECT_TRUE(view->IsClipboardCut());
    // Nothing is left to prune, so a second refresh stays silent.
    view->Refresh();
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(ViewTest, AnObjectBroughtBackByUndoStaysSelected)
{
    domain::Task& task = MakeTask("A");
    // The id is taken while the task is alive. After the undo the object is looked up by it,
    // because `task` can no longer be relied on.
    const ObjectIdType id = task.GetObjectId();
    auto view = MakeGanttView();
    view->SetSelection({&task});
    DestroyTask(task);
    // The undo comes before any refresh, so the view never sees the object missing and has no
    // reason to drop it.
    Doc().Undo();
    view->Refresh();
    domain::Object* restored = FindObject(id);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(view->GetSelection(), (ObjectSet{restored}));
    // Redo destroys it again: the next refresh lets it go.
    Doc().Redo();
    view->Refresh();
    EXPECT_TRUE(view->GetSelection().empty());
}

TEST_F(ViewTest, ClosingTheProjectEmptiesSelectionAndClipboard)
{
    domain::Task& task = MakeTask("A");
    auto view = MakeGanttView();
    view->SetSelection({&task});
    view->OnCopy();
    // Closing the document takes all its objects away, including the task that is still selected
    // and on the clipboard.
    Window().SetDocument(nullptr);
    view->Refresh();
    EXPECT_TRUE(view->GetSelection().empty());
    EXPECT_TRUE(view->GetClipboard().empty());
}

TEST_F(ViewTest, ManyScheduledRefreshesRunOnce)
{
    auto view = MakeGanttView();
    for (int i = 0; i < 5; ++i) {
        view->ScheduleRefresh();
    }
    // Scheduling alone runs nothing; the work waits for the event loop.
    EXPECT_EQ(view->updates, 0);
    QCoreApplication::processEvents();
    // The second round would run anything the first one queued, so a repeated refresh would show
    // up in the counter.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->updates, 1);
    EXPECT_EQ(view->contentUpdates, 1);
}

TEST_F(ViewTest, AnUpdateWithoutChangeSkipsTheOtherSteps)
{
    auto view = MakeGanttView();
    // Update() still runs and is counted, but its false result must stop the refresh before
    // UpdateContents().
    view->updateResult = false;
    view->Refresh();
    EXPECT_EQ(view->updates, 1);
    EXPECT_EQ(view->contentUpdates, 0);
}

TEST_F(ViewTest, StateIsRestoredOnceAndSavedOnClose)
{
    auto view = MakeGanttView();
    QSignalSpy closed(view.get(), &View::Closed);
    // Gives the window a position text, so that the check at the end can tell that closing the
    // view cleared it.
    Window().SetPositionText(QStringLiteral("x = 12"));
    view->show();
    view->hide();
    view->show();
    // Neither hiding nor showing a second time adds a step: the state is restored on the first
    // show only, and hiding does not save it.
    EXPECT_EQ(view->steps, (std::vector<std::string>{"RestoreState"}));
    view->close();
    EXPECT_EQ(view->steps, (std::vector<std::string>{"RestoreState", "SaveState"}));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(Window().GetPositionText().isEmpty());
}

TEST_F(ViewTest, VisibilityFollowsThePerViewProperty)
{
    domain::Task& task = MakeTask("A");
    auto view = MakeGanttView();
    // A task without the property counts as shown; just an explicit false hides it.
    EXPECT_TRUE(view->IsObjectShown(task));
    // The key is the view name followed by "/visible", the same form that MakeSettingsKey()
    // builds.
    InTransaction([&] { task.SetDynamicProperty("GanttView/visible", std::any(false)); });
    EXPECT_FALSE(view->IsObjectShown(task));
    InTransaction([&] { task.SetDynamicProperty("GanttView/visible", std::any(true)); });
    EXPECT_TRUE(view->IsObjectShown(task));
    // Another view's key does not hide it here.
    auto map = std::make_unique<TestView>(presentation::MapViewSettings::GetStaticClassId());
    InTransaction([&] { task.SetDynamicProperty("GanttView/visible", std::any(false)); });
    EXPECT_TRUE(map->IsObjectShown(task));
}

TEST_F(ViewTest, ActivationAddsContextsAndChecksTheViewAction)
{
    auto view = MakeGanttView();
    QAction action(QStringLiteral("Gantt"));
    // The action is registered under the view's own name, which is how the view finds it on
    // activation.
    ActionManager::GetInstance()->Register(QStringLiteral("GanttView"), &action, QStringLiteral("Global"));
    view->OnActivated();
    const ContextSet& active = ContextManager::Instance().GetActiveContexts();
    EXPECT_EQ(active.count(QStringLiteral("View")), 1u);
    EXPECT_EQ(active.count(QStringLiteral("GanttView")), 1u);
    EXPECT_TRUE(action.isCheckable());
    EXPECT_TRUE(action.isChecked());
    view->OnDeactivated();
    // The contexts are fetched anew after the deactivation. The action is checkable only while its
    // view is active, so both flags must be back to false.
    const ContextSet& after = ContextManager::Instance().GetActiveContexts();
    EXPECT_EQ(after.count(QStringLiteral("View")), 0u);
    EXPECT_EQ(after.count(QStringLiteral("GanttView")), 0u);
    EXPECT_FALSE(action.isChecked());
    EXPECT_FALSE(action.isCheckable());
    // The action lives on the stack, so the manager must drop its pointer before the test returns.
    ActionManager::GetInstance()->Clear();
}

TEST_F(ViewTest, SelectionByClassGroupsByClassId)
{
    domain::Task& a = MakeTask("A");
    domain::Task& b = MakeTask("B");
    auto view = MakeGanttView();
    // Two tasks and the project give two groups, of two objects and of one.
    view->SetSelection({&a, &b, &Project()});
    const auto byClass = view->GetSelectionByClass();
    ASSERT_EQ(byClass.size(), 2u);
    EXPECT_EQ(byClass.at(domain::Task::GetStaticClassId()).size(), 2u);
    EXPECT_EQ(byClass.at(Project().GetClassId()).size(), 1u);
}

TEST_F(ViewTest, TheChangeReachesTheHookOrTheWholeUpdateOnlyWhenThereIsOne)
{
    domain::Task& task = MakeTask("A");
    struct Case {
        const char* name;
        bool partial;
        bool shown;
        bool empty;
        /// Calls of Update, UpdateChanged and UpdateContents that the refresh makes.
        int updates;
        std::size_t hooks;
        int contents;
    };
    // An empty change runs nothing, shown or hidden. A hidden view gets as far as Update() but not
    // to the hook, which is why the last row has 1, 0, 0 although its hook would take the change.
    const Case cases[] = {
        {"an empty change, shown", false, true, true, 0, 0, 0},
        {"an empty change, hidden", true, false, true, 0, 0, 0},
        {"a change the hook takes", true, true, false, 1, 1, 0},
        {"a change the hook leaves", false, true, false, 1, 1, 1},
        {"a change while hidden", true, false, false, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case starts the counters at zero. The event loop is not run here, so
        // the counts come from the direct Refresh() call.
        PartialView view(c.partial);
        if (c.shown) {
            view.show();
        }
        view.Refresh(c.empty ? serialization::DiffStats() : ChangedIn(task));
        EXPECT_EQ(view.updates, c.updates);
        EXPECT_EQ(view.changes.size(), c.hooks);
        EXPECT_EQ(view.contentUpdates, c.contents);
        // A view becomes stale only when it is hidden and there was a real change; an empty change
        // leaves nothing to catch up on.
        EXPECT_EQ(view.IsStale(), !c.shown && !c.empty);
    }
}

TEST_F(ViewTest, AHiddenViewTakesEveryKeptChangeOnceWhenShown)
{
    domain::Task& first = MakeTask("A");
    domain::Task& second = MakeTask("B");
    PartialView view(true);
    view.show();
    view.hide();
    // Two changes of different kinds arrive while the view is hidden. They must be merged into
    // one, with each id still in its own set, and not be offered one after the other.
    view.Refresh(ChangedIn(first));
    view.Refresh(serialization::DiffStats({second.GetObjectId()}, {}, {}));
    EXPECT_TRUE(view.changes.empty());

    view.show();
    EXPECT_TRUE(view.changes.empty()) << "the update runs from the event loop";
    QCoreApplication::processEvents();
    ASSERT_EQ(view.changes.size(), 1U);
    EXPECT_EQ(view.changes.front().changed, serialization::ObjectIdSet{first.GetObjectId()});
    EXPECT_EQ(view.changes.front().created, serialization::ObjectIdSet{second.GetObjectId()});
    EXPECT_FALSE(view.IsStale());
    // The kept change has been used up, so hiding and showing again must not offer it a second
    // time.
    view.hide();
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.changes.size(), 1U);
    // Hidden again before the event loop runs: it waits for the next show.
    view.hide();
    view.Refresh(ChangedIn(second));
    view.show();
    view.hide();
    // Whatever the short show scheduled comes due while the view is hidden again. It must neither
    // reach the hook nor lose the change, so the view stays stale.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.changes.size(), 1U);
    EXPECT_TRUE(view.IsStale());
}

TEST_F(ViewTest, AWholeRefreshPutOffUntilShownRunsThenAndReplacesTheKeptChanges)
{
    domain::Task& task = MakeTask("A");
    PartialView view(true);
    view.RefreshWhenShown();
    // The whole refresh already pending covers this change. The hook therefore sees nothing later,
    // although it would have taken the change, and the contents are updated once in full.
    view.Refresh(ChangedIn(task));
    EXPECT_EQ(view.contentUpdates, 0);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.contentUpdates, 1);
    EXPECT_TRUE(view.changes.empty());
    EXPECT_FALSE(view.IsStale());

    // A visible view refreshes at once.
    PartialView shown(true);
    shown.show();
    // Compared with the count after show(), so that only the effect of RefreshWhenShown() is
    // measured.
    const int before = shown.contentUpdates;
    shown.RefreshWhenShown();
    EXPECT_EQ(shown.contentUpdates, before + 1);
}

TEST_F(ViewTest, AHiddenViewLetsADestroyedObjectGoAtOnce)
{
    domain::Task& kept = MakeTask("Kept");
    domain::Task& gone = MakeTask("Gone");
    PartialView view(true);
    view.SetSelection({&kept, &gone});
    view.OnCopy();
    QSignalSpy spy(&view, &View::SelectionChanged);
    // Built before the transaction, while the id can still be read from the living object.
    const serialization::DiffStats destroyed({}, {gone.GetObjectId()}, {});
    InTransaction([&] { gone.Destroy(); });
    view.Refresh(destroyed);
    ASSERT_EQ(spy.count(), 1);
    // Dropping destroyed objects cannot wait until the view is shown, as the sets hold pointers to
    // them. Only the contents are put off, which is why the view is stale all the same.
    EXPECT_EQ(view.GetSelection(), ObjectSet{&kept});
    EXPECT_EQ(view.GetClipboard(), ObjectSet{&kept});
    EXPECT_TRUE(view.IsStale());
}

}  // namespace
}  // namespace mw::gui
