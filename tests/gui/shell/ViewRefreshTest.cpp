/*
 * Checks when the views of a document refresh after a commit, and how much work each refresh does.
 * The fixture registers factories whose views count their full and partial updates, then builds a
 * window with a fresh document. A test notes the counters, changes the document through
 * InTransaction, lets Idle run the pending refresh and compares. Views in the same frame cover
 * each other, so Front decides which one updates at once and which one becomes stale. The last
 * test uses the real time-location view and looks at painted areas instead of counters.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "QuietMainWindow.h"
#include "views/TestDocumentView.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "dock/Frame.h"
#include "domain/TaskTestUtils.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/panels/panes/QuantityWidget.h"
#include "gui/foundation/ValueText.h"
#include "gui/views/DocumentView.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/shell/ViewFactories.h"
#include "gui/schedule/TimeLocationView.h"
#include "gui/views/SceneWidget.h"
#include "presentation/reports/Report.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

using presentation::GanttViewSettings;
using presentation::MassCurveViewSettings;

/// A document view that counts its full and its partial updates; the partial one takes
/// the change when `partial` is set.
class ChangeCountingView : public test::TestDocumentView {
public:
    /// `ofObject`: the id names the one object the view shows, and the view goes with it.
    ChangeCountingView(DocumentViewManager& manager, const ViewIdType& id, bool partial, bool ofObject = false)
        : TestDocumentView(manager, id), m_partial(partial)
    {
        if (ofObject) {
            SetObjectId(id);
        }
    }

    void UpdateContents() override
    {
        ++fullUpdates;
        DocumentView::UpdateContents();
    }

    int fullUpdates = 0;
    std::vector<serialization::DiffStats> partialUpdates;

protected:
    // Records a copy of the change before answering, so a refused one is kept as well. Returning
    // false means that the view could not take the change, and a full update through
    // UpdateContents has to follow.
    bool UpdateChanged(const serialization::DiffStats& changes) override
    {
        partialUpdates.push_back(changes);
        return m_partial;
    }

private:
    bool m_partial;
};

/// The areas of the paint events that a widget receives.
class PaintRecorder : public QObject {
public:
    // Watches without interfering: the base class returns false, so the widget still gets its
    // paint event. The rectangle is the bounding one of the region to paint, in the widget's
    // coordinates.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            areas.push_back(static_cast<QPaintEvent*>(event)->rect());
        }
        return QObject::eventFilter(watched, event);
    }

    std::vector<QRect> areas;
};

/// The program's window with a new document holding one task and one report; the Gantt
/// kind opens a view that updates only what changed, the mass-curve kind and the reports
/// views that always update in full.
class ViewRefreshTest : public ::testing::Test {
protected:
    // The factories come before the window, so that the views opened later are the counting ones.
    // The final Idle works off the refresh caused by the new task and report, and a test starts
    // from settled counters.
    ViewRefreshTest()
    {
        SetGenericViewFactory(GanttViewSettings::GetStaticClassId(), [](DocumentViewManager& manager) -> DocumentView* {
            return new ChangeCountingView(manager, GanttViewSettings::GetStaticClassId(), true);
        });
        SetGenericViewFactory(MassCurveViewSettings::GetStaticClassId(), [](DocumentViewManager& manager) -> DocumentView* {
            return new ChangeCountingView(manager, MassCurveViewSettings::GetStaticClassId(), false);
        });
        SetReportViewFactory([](DocumentViewManager& manager, presentation::Report& report) -> DocumentView* {
            return new ChangeCountingView(manager, report.GetObjectId(), false, true);
        });
        m_window = test::MakeQuietMainWindow();
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
        InTransaction([&] {
            m_task = &domain::test::CreateTopTask(*GetProject());
            m_task->SetName("Cut 1");
            m_report = &domain::test::Create<presentation::Report>(*GetSettings());
        });
        Idle();
    }
    // The window goes first and Idle completes the deferred deletions, before the factories are
    // emptied. Factories, contexts and preferences outlive the window and would otherwise reach
    // the next test.
    ~ViewRefreshTest() override
    {
        m_window.reset();
        Idle();
        SetGenericViewFactory(GanttViewSettings::GetStaticClassId(), {});
        SetGenericViewFactory(MassCurveViewSettings::GetStaticClassId(), {});
        SetReportViewFactory({});
        for (const char* name : {"Document", "Object", "View", "DocumentView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        GetPreferences() = Preferences();
    }

    Document& Doc() { return *m_window->GetDocument(); }
    // Three rounds, because an event handled in one may queue a refresh or a deletion for the
    // next. processEvents does not carry out deferred deletions, so they are sent separately.
    static void Idle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // One call makes one commit. The effect on the views is to be checked after Idle, which the
    // caller runs.
    template <class F>
    void InTransaction(F&& change)
    {
        Transaction transaction(Doc().GetStateManager().GetTransactionManager(), TransactionFlags::None);
        change();
        transaction.Commit(QStringLiteral("test"));
    }
    // The id is a settings class id for the generic views or an object id for the view of a
    // report. Any other kind of view makes the cast to a reference throw, which fails the test.
    ChangeCountingView& Open(const ViewIdType& id)
    {
        dock::DockWidget* dockWidget = m_window->NewView(id);
        EXPECT_NE(dockWidget, nullptr);
        Idle();
        return dynamic_cast<ChangeCountingView&>(*dockWidget->GetWidget());
    }
    /// Opens the Gantt view, then the mass-curve view in front of it in the same frame.
    std::pair<ChangeCountingView*, ChangeCountingView*> OpenBoth()
    {
        ChangeCountingView& partial = Open(GanttViewSettings::GetStaticClassId());
        ChangeCountingView& full = Open(MassCurveViewSettings::GetStaticClassId());
        return {&partial, &full};
    }
    // Climbs from the view's parent to the nearest dock widget and makes that the current one of
    // its frame. FAIL ends just this function, so the calling test goes on.
    static void Front(View& view)
    {
        for (QObject* object = view.parent(); object != nullptr; object = object->parent()) {
            if (auto* dockWidget = qobject_cast<dock::DockWidget*>(object)) {
                dockWidget->GetFrame()->SetCurrentDockWidget(*dockWidget);
                Idle();
                return;
            }
        }
        FAIL() << "the view is in no dock widget";
    }

    std::unique_ptr<MainWindow> m_window;
    // Belongs to the document made in the constructor and dangles once the task is destroyed or
    // that document is closed.
    domain::Task* m_task = nullptr;
    presentation::Report* m_report = nullptr;
};

// The steps run in order on one document and build on each other. The two commits without a change
// must leave no undo step: the undo after them has to reach the rename, and the redo brings back
// Fill 2, as the last line checks.
TEST_F(ViewRefreshTest, EachKindOfCommitReachesTheViewsThatShowItOnce)
{
    struct Case {
        const char* name;
        std::function<void()> step;
        /// Whether the step changed the document, and so reaches the front view once.
        bool changes;
    };
    const std::vector<Case> cases = {
        {"a rename", [this] { InTransaction([&] { m_task->SetName("Fill 2"); }); }, true},
        {"a commit of nothing", [this] { InTransaction([] {}); }, false},
        {"a value set to itself", [this] { InTransaction([&] { m_task->SetName(m_task->GetName()); }); }, false},
        {"its undo", [this] { m_window->UndoSteps(1); }, true},
        {"its redo", [this] { m_window->RedoSteps(1); }, true},
    };
    auto [partial, full] = OpenBoth();
    Front(*partial);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const int fullBefore = full->fullUpdates;
        const std::size_t partialBefore = partial->partialUpdates.size();
        const int partialFullBefore = partial->fullUpdates;
        test.step();
        Idle();
        EXPECT_EQ(partial->partialUpdates.size(), partialBefore + (test.changes ? 1U : 0U));
        if (test.changes) {
            EXPECT_EQ(partial->partialUpdates.back().changed.count(m_task->GetObjectId()), 1U);
        }
        // The front view took the change itself; the one behind it waits.
        EXPECT_EQ(partial->fullUpdates, partialFullBefore);
        EXPECT_EQ(full->fullUpdates, fullBefore);
        // A step with a change has to leave the hidden view stale. For the others the flag is
        // compared with itself, since the view is still stale from the rename.
        EXPECT_EQ(full->IsStale(), test.changes || full->IsStale());
    }
    EXPECT_EQ(m_task->GetName(), "Fill 2");
}

TEST_F(ViewRefreshTest, AViewBehindAnotherUpdatesWhenShownWithEveryChangeSinceItWasShown)
{
    auto [partial, full] = OpenBoth();
    ASSERT_TRUE(full->isVisible());
    ASSERT_FALSE(partial->isVisible());
    const std::size_t partialBefore = partial->partialUpdates.size();
    const int fullBefore = full->fullUpdates;
    domain::Task* second = nullptr;
    InTransaction([&] { m_task->SetName("Fill 2"); });
    Idle();
    InTransaction([&] { second = &domain::test::CreateTopTask(*GetProject()); });
    Idle();
    // The front view updates in full at each commit, the hidden one not at all.
    EXPECT_EQ(full->fullUpdates, fullBefore + 2);
    EXPECT_EQ(partial->partialUpdates.size(), partialBefore);
    EXPECT_TRUE(partial->IsStale());

    // Coming to the front delivers both commits in a single partial update: the rename stands in
    // changed, the new task in created.
    Front(*partial);
    ASSERT_EQ(partial->partialUpdates.size(), partialBefore + 1);
    const serialization::DiffStats& seen = partial->partialUpdates.back();
    EXPECT_EQ(seen.changed.count(m_task->GetObjectId()), 1U);
    EXPECT_EQ(seen.created.count(second->GetObjectId()), 1U);
    EXPECT_FALSE(partial->IsStale());

    // Showing it again brings nothing new.
    Front(*full);
    Front(*partial);
    EXPECT_EQ(partial->partialUpdates.size(), partialBefore + 1);
}

// The change waits while the view is hidden. Once shown, the view refuses the partial update, so
// it updates in full exactly once, and that clears its stale state.
TEST_F(ViewRefreshTest, AViewThatCannotUpdateInPartsUpdatesInFullWhenShown)
{
    auto [partial, full] = OpenBoth();
    Front(*partial);
    const int fullBefore = full->fullUpdates;
    InTransaction([&] { m_task->SetName("Fill 2"); });
    Idle();
    EXPECT_EQ(full->fullUpdates, fullBefore);
    Front(*full);
    EXPECT_EQ(full->fullUpdates, fullBefore + 1);
    EXPECT_FALSE(full->IsStale());
}

// Each round makes its own report, since the one before is destroyed along with its view. In the
// second round a Gantt view covers the view of the report.
TEST_F(ViewRefreshTest, AViewWhoseObjectIsDestroyedClosesInFrontOrBehind)
{
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "behind another view" : "in front");
        presentation::Report* report = nullptr;
        InTransaction([&] { report = &domain::test::Create<presentation::Report>(*GetSettings()); });
        Idle();
        QPointer<ChangeCountingView> view = &Open(report->GetObjectId());
        if (behind) {
            Open(GanttViewSettings::GetStaticClassId());
            Front(*m_window->FindViewDock(GanttViewSettings::GetStaticClassId()));
            ASSERT_FALSE(view->isVisible());
        }
        // Taken before the destruction, as the report cannot be asked for it afterwards.
        const ObjectIdType id = report->GetObjectId();
        InTransaction([&] { report->Destroy(); });
        Idle();
        // The view must be gone in three places: the object itself, the manager's views and the
        // dock widgets.
        EXPECT_TRUE(view.isNull());
        EXPECT_EQ(m_window->GetDocumentViewManager()->FindView(id), nullptr);
        EXPECT_EQ(dock::DockManager::GetInstance().FindDockWidget(ToString(id)), nullptr);
    }
}

TEST_F(ViewRefreshTest, ADestroyedSelectedObjectLeavesTheSelectionAndThePanes)
{
    auto [partial, full] = OpenBoth();
    domain::Task* other = nullptr;
    InTransaction([&] { other = &domain::test::CreateTopTask(*GetProject()); });
    Idle();
    partial->SetSelection({m_task, other});
    full->SetSelection({m_task, other});
    auto& quantities =
        dynamic_cast<QuantityWidget&>(*dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("quantityPane"))->GetWidget());
    // The view in front is the current one, and the pane shows its selection.
    ASSERT_EQ(m_window->GetCurrentView(), full);
    ASSERT_EQ(quantities.GetObjects(), (ObjectSet{m_task, other}));

    // From here on m_task points to a destroyed object, so the checks name the other task alone.
    InTransaction([&] { m_task->Destroy(); });
    Idle();
    // The view behind the other drops it as well, before it is shown again.
    EXPECT_EQ(partial->GetSelection(), ObjectSet{other});
    EXPECT_EQ(full->GetSelection(), ObjectSet{other});
    EXPECT_EQ(quantities.GetObjects(), ObjectSet{other});

    // The undo brings it back as another object: the selection follows the id no further.
    m_window->UndoSteps(1);
    Idle();
    EXPECT_EQ(full->GetSelection(), ObjectSet{other});
    EXPECT_EQ(quantities.GetObjects(), ObjectSet{other});
}

TEST_F(ViewRefreshTest, ThePropertiesPaneStartsAgainOnlyWhenASelectedObjectChanged)
{
    ChangeCountingView& view = Open(GanttViewSettings::GetStaticClassId());
    domain::Task* other = nullptr;
    InTransaction([&] { other = &domain::test::CreateTopTask(*GetProject()); });
    Idle();
    view.SetSelection({m_task});
    Idle();
    QWidget& pane = *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("propertyPane"))->GetWidget();
    // Finds the label that holds the name in bold; null when the pane shows no such object.
    const auto header = [&pane](const char* name) -> QLabel* {
        for (QLabel* label : pane.findChildren<QLabel*>()) {
            if (label->text().contains(QStringLiteral("<b>%1</b>").arg(QLatin1String(name)))) {
                return label;
            }
        }
        return nullptr;
    };
    // Tells a rebuilt pane from an untouched one: after a rebuild this pointer is null while
    // header returns the new label, so the two differ. A plain pointer could match by chance if
    // the new label got the old address.
    const QPointer<QLabel> shown = header("Cut 1");
    ASSERT_NE(shown, nullptr);

    InTransaction([&] { other->SetName("Elsewhere"); });
    Idle();
    EXPECT_EQ(header("Cut 1"), shown.data()) << "an edit of an object that is not selected rebuilt the pane";

    InTransaction([&] { m_task->SetName("Fill 2"); });
    Idle();
    EXPECT_NE(header("Fill 2"), nullptr) << "the pane does not show the edit of the selected object";
}

TEST_F(ViewRefreshTest, ReopenedViewsAreBuiltOnceWhenFirstShown)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("views.mwproj"));
    m_window->Save(path, QString());
    OpenBoth();
    // Leaves the window without views, so those found after Open are new ones whose counters began
    // at zero.
    m_window->MaybeSave(nullptr);
    ASSERT_TRUE(m_window->GetDocumentViewManager()->GetViews().empty());

    m_window->Open(path);
    Idle();
    auto* partial =
        dynamic_cast<ChangeCountingView*>(m_window->FindViewDock(GanttViewSettings::GetStaticClassId()));
    auto* full = dynamic_cast<ChangeCountingView*>(m_window->FindViewDock(MassCurveViewSettings::GetStaticClassId()));
    ASSERT_NE(partial, nullptr);
    ASSERT_NE(full, nullptr);
    // The one in front is built once; the one behind it when it comes to the front.
    ASSERT_TRUE(full->isVisible());
    ASSERT_FALSE(partial->isVisible());
    EXPECT_EQ(full->fullUpdates, 1);
    EXPECT_EQ(partial->fullUpdates, 0);

    // m_task belonged to the closed document, so the task is looked up in the reopened one.
    domain::Task* task = GetProject()->GetTasks(true).front();
    InTransaction([&] { task->SetName("Fill 2"); });
    Idle();
    EXPECT_EQ(partial->fullUpdates, 0);
    // The view has nothing yet that could be updated in parts, so its first build takes in the
    // rename made while it was hidden.
    Front(*partial);
    EXPECT_EQ(partial->fullUpdates, 1);
    EXPECT_TRUE(partial->partialUpdates.empty()) << "a view never built took a change instead of its first build";
}

TEST_F(ViewRefreshTest, ACommitRepaintsOfTheFrontSceneOnlyWhatChanged)
{
    dock::DockWidget* dockWidget = m_window->NewView(presentation::TimeLocationViewSettings::GetStaticClassId());
    ASSERT_NE(dockWidget, nullptr);
    Idle();
    auto& view = dynamic_cast<TimeLocationView&>(*dockWidget->GetWidget());
    ASSERT_TRUE(view.isVisible());
    SceneWidget& scene = view.GetSceneWidget();
    PaintRecorder recorder;
    scene.installEventFilter(&recorder);
    // The recorder sees a repaint of the whole scene.
    scene.update();
    Idle();
    // Proves that the recorder works; otherwise the loop at the end could pass just because
    // nothing was ever recorded.
    ASSERT_FALSE(recorder.areas.empty());
    EXPECT_EQ(recorder.areas.back(), scene.rect());

    // What the opening left for later (timers of the window and the dock) has run first.
    QTest::qWait(600);

    // The task has no place on the road, so the picture stays as it was; the view, its legend
    // and the window around it leave the scene's pixels alone.
    recorder.areas.clear();
    InTransaction([&] { m_task->SetName("Cut 2"); });
    Idle();
    // Smaller areas may be painted, and so may none; a paint of the whole scene rectangle is what
    // fails.
    for (const QRect& area : recorder.areas) {
        EXPECT_NE(area, scene.rect());
    }
}

}  // namespace
}  // namespace mw::gui
