/*
 * Drives the program's main window and checks where its panes and document views end up when they
 * are opened, closed, floated, docked back or restored. The base fixture builds a window with a
 * new document and registers factories for counting views, so the shell and docking code run
 * without the program's own views. The dock manager, the contexts and the factories are shared by
 * the whole process, so each test has to leave them empty. Arrangements pass from one window to
 * the next through QSettings or the project, so the restart tests destroy the old window before
 * they make a new one. Two derived fixtures repeat the floating-window checks on an X server,
 * alone and under a window manager, where the real stacking order can be queried.
 */
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "views/TestDocumentView.h"
#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "dock/CentralDropArea.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"
#include "dock/TitleBar.h"
#include "domain/TaskTestUtils.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/StartupDialog.h"
#include "shell/ModalAnswerer.h"
#include "gui/panels/panes/QuantityWidget.h"
#include "gui/reports/ReportWidget.h"
#include "gui/views/DocumentView.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/shell/ViewFactories.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/reports/Report.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/HistoryManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"

namespace mw::gui {
namespace {

using presentation::GanttViewSettings;
using presentation::MassCurveViewSettings;

/// A document view under any id that counts its refreshes.
class CountingView : public test::TestDocumentView {
public:
    CountingView(DocumentViewManager& manager, const ViewIdType& id) : TestDocumentView(manager, id) {}

    // Counts the call before any work is done, so a refresh that throws is counted too. It goes
    // straight to DocumentView::Update and so bypasses any override in TestDocumentView.
    bool Update() override
    {
        ++updates;
        return DocumentView::Update();
    }

    int updates = 0;
};

/// The program's window with a new document, and view factories for the Gantt and
/// mass-curve kinds, the object grids and the reports.
class DockPanesTest : public ::testing::Test {
protected:
    // The window is made in the constructor, so it exists before SetUp of any derived fixture
    // runs. The factories come first, since the window needs them as soon as a view is opened.
    DockPanesTest()
    {
        for (const ClassIdType& kind : {GanttViewSettings::GetStaticClassId(), MassCurveViewSettings::GetStaticClassId()}) {
            // The kind is captured by value: the loop's reference points into a temporary list
            // that is gone once the loop ends, while the factory is called much later.
            SetGenericViewFactory(kind, [kind](DocumentViewManager& manager) -> DocumentView* {
                return new CountingView(manager, kind);
            });
        }
        // The view takes the class id as its own id, so asking for the same class twice leads to
        // the same view. The integer argument plays no part here.
        SetClassViewFactory([](DocumentViewManager& manager, const ClassIdType& classId, int) -> DocumentView* {
            return new CountingView(manager, classId);
        });
        // A report's view is known by the report's object id, not by a class id, so two reports
        // can be open side by side.
        SetReportViewFactory([](DocumentViewManager& manager, presentation::Report& report) -> DocumentView* {
            return new CountingView(manager, report.GetObjectId());
        });
        m_window = test::MakeQuietMainWindow();
        // Makes the window Qt's active one directly, without relying on the platform to activate a
        // window that may not even be shown.
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
    }
    ~DockPanesTest() override
    {
        // The window has to go first, and its deferred deletes have to run, or the dock manager
        // would still hold entries when it is checked below.
        m_window.reset();
        FlushDeletes();
        // Panes, views, frames and the central area all go with the window.
        EXPECT_TRUE(dock::DockManager::GetInstance().IsEmpty());
        // The factories outlive the fixture, as they are registered for the whole process. Empty
        // ones replace them so that the next test does not start with this one's.
        for (const ClassIdType& kind : {GanttViewSettings::GetStaticClassId(), MassCurveViewSettings::GetStaticClassId()}) {
            SetGenericViewFactory(kind, {});
        }
        SetClassViewFactory({});
        SetReportViewFactory({});
        // Contexts are kept by a singleton, so those a test's window or views activated would
        // otherwise still be active in the next test.
        for (const char* name : {"Document", "Object", "View", "DocumentView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
    }

    // Valid only while m_window is set: a test that resets the pointer must make a new window
    // before it calls this or the helpers built on it.
    MainWindow& Window() { return *m_window; }
    // Needs an open document. After MaybeSave(nullptr) or a plain restart there is none, and the
    // tests ask the window for the pointer instead.
    Document& Doc() { return *m_window->GetDocument(); }
    DocumentViewManager& Views() { return *m_window->GetDocumentViewManager(); }
    // Looks the pane up by object name at each call, because a restart replaces all panes and a
    // reference kept across it would dangle. An unknown name throws, which GoogleTest reports as a
    // failure with that name as its text.
    static dock::DockWidget& Pane(const char* name)
    {
        dock::DockWidget* pane = dock::DockManager::GetInstance().FindDockWidget(QLatin1String(name));
        if (pane == nullptr) {
            throw std::runtime_error(name);
        }
        return *pane;
    }
    // The cast is to a reference, so a dock widget that holds some other kind of widget throws
    // std::bad_cast instead of giving a null pointer.
    static CountingView& ViewIn(dock::DockWidget* dockWidget) { return dynamic_cast<CountingView&>(*dockWidget->GetWidget()); }
    template <class F>
    void InTransaction(F&& change, const QString& message = QStringLiteral("test"))
    {
        // The transaction ends with this function. If the change throws, Commit is never reached.
        // The message becomes the text of the undo step, which the mass-curve test reads back.
        Transaction transaction(Doc().GetStateManager().GetTransactionManager(), TransactionFlags::None);
        change();
        transaction.Commit(message);
    }
    presentation::Report& AddReport()
    {
        presentation::Report* report = nullptr;
        InTransaction([&] { report = &domain::test::Create<presentation::Report>(*GetSettings()); });
        return *report;
    }
    static void FlushDeletes()
    {
        // processEvents() does not handle deferred deletes when no event loop is running, so they
        // are sent explicitly. Three rounds are made because a destroyed object, or an event
        // handled in between, can post further deletes.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    /// Picks `entry` in the menu of the pane's title bar, as the user does.
    static void PickInTitleMenu(const char* name, const QString& entry)
    {
        // An ASSERT in this helper leaves the helper only, and the test goes on. Callers therefore
        // check the pane's state themselves afterwards.
        dock::TitleBar* bar = Pane(name).GetFrame()->GetTitleBar();
        ASSERT_NE(bar, nullptr);
        // The click and the handler for the menu are passed together, so that the handler is in
        // place before the menu pops up.
        ASSERT_TRUE(test::InNextPopupMenu([bar] { QTest::mouseClick(bar->GetMenuButton(), Qt::LeftButton); },
                                          [&entry](QMenu& menu) {
                                              // The text must match exactly. When no entry
                                              // matches, nothing is clicked and the pane stays as
                                              // it was, which the caller's next check brings to
                                              // light.
                                              for (QAction* action : menu.actions()) {
                                                  if (action->text() == entry) {
                                                      // Clicks the middle of the entry rather than
                                                      // triggering the action, so the menu handles a real
                                                      // mouse click and closes itself.
                                                      QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier,
                                                                        menu.actionGeometry(action).center());
                                                      return;
                                                  }
                                              }
                                          }));
        // Floating or docking moves the pane to another frame. What the move left for later
        // deletion goes now, before the caller looks at frames and windows.
        FlushDeletes();
    }
    /// Floats the pane as the user does: its title bar's menu button, then "Float" in the menu.
    static void FloatByTitleMenu(const char* name)
    {
        PickInTitleMenu(name, QStringLiteral("Float"));
        ASSERT_TRUE(Pane(name).IsFloating());
    }
    /// The pane's frame in the main window's coordinates.
    QRect FrameRect(const char* name)
    {
        // mapTo() needs the window to be an ancestor of the frame, so this is for docked panes
        // only; a floating pane's frame lives in another top-level window.
        const dock::Frame& frame = *Pane(name).GetFrame();
        return QRect(frame.mapTo(&Window(), QPoint(0, 0)), frame.size());
    }
    /// Quits and starts the program again, which restores the arrangement it saved.
    void StartAgain()
    {
        // Closing is what saves the arrangement. The reset and the flush must come before the new
        // window is made: assigning straight to m_window would build the second window while the
        // first still had its panes in the shared dock manager.
        Window().close();
        m_window.reset();
        FlushDeletes();
        StartOptions options;
        // Without the start dialog the new window comes up with no document, so a test has to open
        // one before it calls Doc().
        options.noDialog = true;
        options.noConfirm = true;
        m_window = std::make_unique<MainWindow>(options);
    }
    void StartAgainShown()
    {
        StartAgain();
        // The same size the callers gave the window before the restart, so that frame rectangles
        // from before and after can be compared.
        Window().resize(1200, 800);
        Window().show();
        FlushDeletes();
        // Layouts settle over several events, so a short wait follows before anything is measured.
        QTest::qWait(50);
    }

    /// The settings and preferences the tests change come back as they were, however a test ends.
    test::ScopedSettingsRestore m_settings;
    // Declared after the settings guard and so destroyed before it: whatever a window writes on
    // its way out is still undone. It is null between a reset and the next start.
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(DockPanesTest, ANewViewIsTheCurrentLastTabOfTheCentralFrameAndRefreshedOnce)
{
    // A grid is opened first so that there is a tab already and "last" and "current" mean
    // something for the Gantt view.
    dock::DockWidget* first = Window().NewView(presentation::Settings::GetGridViewClassIds().front());
    dock::DockWidget* gantt = Window().NewView(GanttViewSettings::GetStaticClassId());
    ASSERT_NE(gantt, nullptr);
    // The dock widget is named after the id of its view, which is how a saved arrangement can
    // refer to it.
    EXPECT_EQ(gantt->objectName(), ToString(GanttViewSettings::GetStaticClassId()));
    dock::Frame* central = dock::DockManager::GetInstance().GetCentralDropArea()->GetCentralFrame();
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(gantt->GetFrame(), central);
    EXPECT_EQ(first->GetFrame(), central);
    EXPECT_EQ(central->GetDockWidgetCount(), 2);
    EXPECT_EQ(central->GetCurrentDockWidget(), gantt);
    CountingView& view = ViewIn(gantt);
    EXPECT_EQ(Window().GetActiveView(), &view);
    EXPECT_EQ(Window().GetActiveDocumentView(), &view);
    // Opening creates the view, adds its tab and makes it current. However many of these steps ask
    // for a refresh, one must be all that happens.
    EXPECT_EQ(view.updates, 1);
    EXPECT_EQ(Window().FindViewDock(GanttViewSettings::GetStaticClassId()), &view);
    // Searching for a view that is not open gives null and does not create it.
    EXPECT_EQ(Window().FindViewDock(MassCurveViewSettings::GetStaticClassId()), nullptr);
}

TEST_F(DockPanesTest, OpeningAViewAgainActivatesTheOneThereIs)
{
    dock::DockWidget* gantt = Window().NewView(GanttViewSettings::GetStaticClassId());
    Window().NewView(presentation::Settings::GetGridViewClassIds().front());
    // A precondition: if the Gantt view were still current here, the checks below would hold even
    // if the second call did nothing.
    ASSERT_NE(Window().GetActiveDocumentView(), &ViewIn(gantt));

    EXPECT_EQ(Window().NewView(GanttViewSettings::GetStaticClassId()), gantt);
    // Still two views, the Gantt and the grid: the second request for the Gantt added none.
    EXPECT_EQ(Views().GetViews().size(), 2U);
    EXPECT_EQ(Window().GetActiveDocumentView(), &ViewIn(gantt));
    EXPECT_EQ(gantt->GetFrame()->GetCurrentDockWidget(), gantt);
}

TEST_F(DockPanesTest, EachReportHasAViewOfItsOwn)
{
    presentation::Report& first = AddReport();
    presentation::Report& second = AddReport();
    dock::DockWidget* firstView = Window().NewView(first.GetObjectId());
    ASSERT_NE(firstView, nullptr);
    EXPECT_EQ(firstView->objectName(), ToString(first.GetObjectId()));
    dock::DockWidget* secondView = Window().NewView(second.GetObjectId());
    ASSERT_NE(secondView, nullptr);
    EXPECT_NE(secondView, firstView);
    // Asking for the first report again, after the second was opened, has to find the view by its
    // id and bring it to the front.
    EXPECT_EQ(Window().NewView(first.GetObjectId()), firstView);
    EXPECT_EQ(Window().GetActiveDocumentView(), &ViewIn(firstView));
}

TEST_F(DockPanesTest, AMassCurveSwitchesTheOneMassCurveViewInOneUndoStep)
{
    presentation::MassCurve* shown = nullptr;
    presentation::MassCurve* curve = nullptr;
    InTransaction([&] {
        shown = &domain::test::Create<presentation::MassCurve>(*GetSettings());
        curve = &domain::test::Create<presentation::MassCurve>(*GetSettings());
    });
    // Gives the undo stack a known top entry. After a single Undo its text must be back, which
    // proves that the switch below took exactly one step.
    InTransaction([&] { GetSettings()->massCurveViewSettings()->massCurve.Set(shown); }, QStringLiteral("before"));
    dock::DockWidget* open = Window().NewView(MassCurveViewSettings::GetStaticClassId());

    // The id is that of a curve, not of a view. The window answers by pointing the open mass-curve
    // view at that curve, so the same dock widget comes back and the number of views stays at one.
    EXPECT_EQ(Window().NewView(curve->GetObjectId()), open);
    EXPECT_EQ(Views().GetViews().size(), 1U);
    EXPECT_EQ(GetSettings()->massCurveViewSettings()->massCurve(), curve);
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Set view mass curve"));
    Doc().Undo();
    EXPECT_EQ(GetSettings()->massCurveViewSettings()->massCurve(), shown);
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("before"));
}

TEST_F(DockPanesTest, IdsThatNameNothingToShowOpenNothing)
{
    domain::Task* task = nullptr;
    InTransaction([&] { task = &domain::test::CreateTopTask(*GetProject()); });
    // Three ids that lead nowhere, each for another reason: a null id, an existing object that has
    // no view of its own, and an id that no object has.
    EXPECT_EQ(Window().NewView(ViewIdType()), nullptr);
    EXPECT_EQ(Window().NewView(task->GetObjectId()), nullptr);
    EXPECT_EQ(Window().NewView(ToUuid(QStringLiteral("0f5c2a44-5b8d-4c3e-9a43-7d2b8c9e1f00"))), nullptr);
    EXPECT_TRUE(Views().GetViews().empty());

    // Leaves the window without a document. The Gantt kind, which opens in other tests, must now
    // give null as well instead of reaching for a project that is gone.
    Window().MaybeSave(nullptr);
    EXPECT_EQ(Window().NewView(GanttViewSettings::GetStaticClassId()), nullptr);
    EXPECT_TRUE(Views().GetViews().empty());
}

TEST_F(DockPanesTest, AFactoryThatMakesAnotherViewFailsTheCheck)
{
    // Registered for the Gantt kind but makes a view with the mass-curve id, so the id asked for
    // and the id delivered differ. The fixture's destructor clears this factory along with its
    // own.
    SetGenericViewFactory(GanttViewSettings::GetStaticClassId(), [](DocumentViewManager& manager) -> DocumentView* {
        return new CountingView(manager, MassCurveViewSettings::GetStaticClassId());
    });
    try {
        Window().NewView(GanttViewSettings::GetStaticClassId());
        // Reached only if NewView returns normally.
        FAIL() << "no internal check";
    } catch (const std::exception& error) {
        // The text searched for is the checked expression itself, so renaming a variable in that
        // check changes what this test has to look for.
        EXPECT_NE(std::string(error.what()).find("id == view->GetId()"), std::string::npos) << error.what();
    }
    // The rejected view must not stay behind in the list, where later code would find it under the
    // wrong id.
    EXPECT_TRUE(Views().GetViews().empty());
}

TEST_F(DockPanesTest, TheProjectViewSettingsNameTheExplorerAndLeaveItAsItIs)
{
    dock::DockWidget& explorer = Pane("projectExplorer");
    EXPECT_EQ(Window().NewView(presentation::ProjectViewSettings::GetStaticClassId()), &explorer);
    explorer.close();
    // The explorer is still named as the answer after it was closed, but the call does not reopen
    // it, unlike a request for a document view, which shows and activates it.
    EXPECT_EQ(Window().NewView(presentation::ProjectViewSettings::GetStaticClassId()), &explorer);
    EXPECT_TRUE(explorer.IsClosed());
}

TEST_F(DockPanesTest, ClosingTheCurrentViewLeavesNoCurrentViewClosingAnotherKeepsIt)
{
    dock::DockWidget* grid = Window().NewView(presentation::Settings::GetGridViewClassIds().front());
    dock::DockWidget* gantt = Window().NewView(GanttViewSettings::GetStaticClassId());
    // A guarded pointer, which turns null when the view is destroyed. That way the test can tell a
    // deleted view from one that is merely hidden.
    QPointer<QWidget> gridView = grid->GetWidget();
    gridView->close();
    FlushDeletes();
    EXPECT_TRUE(gridView.isNull());
    // The grid was not current when it closed, so the Gantt view must keep its place.
    EXPECT_EQ(Window().GetActiveView(), gantt->GetWidget());

    gantt->GetWidget()->close();
    FlushDeletes();
    // With no view left the window must report null, not a pointer to the view just deleted.
    EXPECT_EQ(Window().GetActiveView(), nullptr);
}

TEST_F(DockPanesTest, TheCurrentViewsSelectionFeedsThePanes)
{
    domain::Task* task = nullptr;
    InTransaction([&] {
        task = &domain::test::CreateTopTask(*GetProject());
        task->SetName("Cut 1");
    });
    dock::DockWidget* gantt = Window().NewView(GanttViewSettings::GetStaticClassId());
    auto& quantities = dynamic_cast<QuantityWidget&>(*Pane("quantityPane").GetWidget());
    ViewIn(gantt).SetSelection({task});
    // Checked before any events run, so the Quantities pane has to receive the selection within
    // the call itself. The Properties pane is given a round of events first.
    EXPECT_EQ(quantities.GetObjects(), ObjectSet{task});
    QCoreApplication::processEvents();
    const auto propertyHeaders = Pane("propertyPane").GetWidget()->findChildren<QLabel*>();
    // The pane's header shows the name of the selected object in bold, so the markup is part of
    // the text to look for.
    EXPECT_TRUE(std::any_of(propertyHeaders.begin(), propertyHeaders.end(), [](const QLabel* label) {
        return label->text().contains(QStringLiteral("<b>Cut 1</b>"));
    })) << "the Properties pane does not show the selected task";
    EXPECT_TRUE(ContextManager::Instance().GetActiveContexts().count(QStringLiteral("Object")));

    // Another view's selection does not reach the panes while it is not current.
    dock::DockWidget* grid = Window().NewView(presentation::Settings::GetGridViewClassIds().front());
    ASSERT_EQ(Window().GetActiveView(), grid->GetWidget());
    // Emptied first, so that selecting the task again is a real change that the view could pass
    // on. The panes must ignore it because the grid is now the current view.
    ViewIn(gantt).SetSelection({});
    EXPECT_TRUE(quantities.GetObjects().empty());
    ViewIn(gantt).SetSelection({task});
    EXPECT_TRUE(quantities.GetObjects().empty());
}

TEST_F(DockPanesTest, ResetOpensTheExplorerAndPropertiesAndClosesTheRest)
{
    // Opens two panes that the default layout keeps closed, and a view, so that the reset has
    // something to undo.
    Pane("findPane").show();
    Pane("quantityPane").show();
    Window().NewView(GanttViewSettings::GetStaticClassId());

    Window().ResetWindowLayout();
    FlushDeletes();
    EXPECT_TRUE(Views().GetViews().empty());
    for (const char* open : {"projectExplorer", "propertyPane"}) {
        EXPECT_FALSE(Pane(open).IsClosed()) << open;
    }
    for (const char* closed : {"quantityPane", "haulPane", "graphicsPane", "analysisPane", "findPane", "reportPane"}) {
        EXPECT_TRUE(Pane(closed).IsClosed()) << closed;
    }
    // The Find pane has no place in the default layout: the frame name it remembers is empty,
    // unlike the two closed panes tried next.
    EXPECT_TRUE(Pane("findPane").GetDockedPosition().frameName.isEmpty());
    // The closed panes keep their places: Hauls comes back as a tab beside Quantities.
    Pane("quantityPane").show();
    Pane("haulPane").show();
    EXPECT_EQ(Pane("haulPane").GetFrame(), Pane("quantityPane").GetFrame());
}

TEST_F(DockPanesTest, APanesCheckBoxFollowsAndControlsThePane)
{
    // Keyed by the visible text, so two boxes with the same text would count once and the size
    // check below would notice.
    std::map<QString, QCheckBox*> boxes;
    for (QCheckBox* candidate : Window().findChildren<QCheckBox*>()) {
        // The report editor's options are check boxes of a pane, not of the ribbon.
        bool inReportEditor = false;
        // Walks up all parents, as the editor's boxes can sit several layouts or group boxes deep
        // inside the report widget.
        for (QObject* ancestor = candidate->parent(); ancestor != nullptr; ancestor = ancestor->parent()) {
            inReportEditor = inReportEditor || qobject_cast<ReportWidget*>(ancestor) != nullptr;
        }
        if (!inReportEditor) {
            boxes[candidate->text()] = candidate;
        }
    }
    // One box for each pane: the two that the default layout opens and the six it keeps closed.
    ASSERT_EQ(boxes.size(), 8U);
    // The default arrangement: the two open panes are ticked, the others not.
    for (const auto& [text, candidate] : boxes) {
        EXPECT_EQ(candidate->isChecked(), text == "Project Explorer" || text == "Properties") << text.toStdString();
    }
    dock::DockWidget& quantities = Pane("quantityPane");
    // The subscript inserts a null pointer when no box has this text, hence the check that
    // follows.
    QCheckBox* box = boxes[QStringLiteral("Quantities")];
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_FALSE(quantities.IsClosed());
    EXPECT_TRUE(box->isChecked());
    // The pane is closed directly, not through its box, to show that the box follows the pane as
    // well as leading it.
    quantities.close();
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_FALSE(quantities.IsClosed());
    // Reopened by its box, the pane must be back in the frame it remembers, not in some new one.
    EXPECT_EQ(quantities.GetFrame()->objectName(), quantities.GetDockedPosition().frameName);
}

TEST_F(DockPanesTest, AProjectsViewsComeBackWhenItIsOpenedAgainWithoutTheOnesThatAreGone)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("road.mwproj"));
    presentation::Report& report = AddReport();
    // Copied, because the report object does not outlive the document that is closed below.
    const ViewIdType reportId = report.GetObjectId();
    // Saved before any view is open, so the views that come back on opening must have been
    // recorded after this call.
    Window().Save(path, QString());
    Window().NewView(GanttViewSettings::GetStaticClassId());
    Window().NewView(reportId);
    Window().MaybeSave(nullptr);
    ASSERT_TRUE(Views().GetViews().empty());

    Window().Open(path);
    ASSERT_NE(Window().GetDocument(), nullptr);
    EXPECT_NE(Views().FindView(GanttViewSettings::GetStaticClassId()), nullptr);
    EXPECT_NE(Views().FindView(reportId), nullptr);
    Window().MaybeSave(nullptr);

    // The saved arrangement names a report that the project no longer has.
    {
        // The document is opened on its own, without the window, and the braces end its life
        // before the window opens the same path again.
        Document document(path, true);
        const QString state = GetDefaultPropertyValue(*document.GetProject(), QStringLiteral("dockState"), QVariant())
                                  .toString();
        // replace() changes nothing when the id is absent, and the test would then no longer be
        // about a lost report. This check rules that out.
        ASSERT_TRUE(state.contains(ToString(reportId)));
        QString edited = state;
        edited.replace(ToString(reportId), QStringLiteral("0f5c2a44-5b8d-4c3e-9a43-7d2b8c9e1f00"));
        SetDefaultPropertyValue(*document.GetProject(), QStringLiteral("dockState"), edited);
    }
    Window().Open(path);
    EXPECT_NE(Views().FindView(GanttViewSettings::GetStaticClassId()), nullptr);
    // Two views were saved. The one with the unknown id is skipped without stopping the other,
    // which leaves one.
    EXPECT_EQ(Views().GetViews().size(), 1U);
}

TEST_F(DockPanesTest, PanesOpenAtASizeThatShowsTheirContent)
{
    // A property column that takes less than half of the pane needs a wider pane.
    QSettings().setValue(QStringLiteral("PropertyWidget/columnCoefficient"), 0.3);
    Window().resize(1280, 1000);
    Window().show();
    // The layout is laid out again once the events run, with the pane's content in place.
    Window().ResetWindowLayout();
    auto& properties = dynamic_cast<PropertyWidget&>(*Pane("propertyPane").GetWidget());
    // Gives the pane rows to measure without a view or a selection: the settings object itself is
    // shown.
    properties.SetObjects(nullptr, {GetSettings()});
    FlushDeletes();
    QTest::qWait(50);

    // Every property name of the pane shows in full in its column.
    auto* tree = properties.findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    ASSERT_GT(tree->topLevelItemCount(), 0);
    // The cast is needed because sizeHintForColumn() is public in QAbstractItemView but protected
    // in QTreeView. The hint is the width of the widest name, so a narrower section would cut a
    // name off.
    EXPECT_GE(tree->header()->sectionSize(0), static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(0));

    // The Analysis pane comes out of its closed slot with room for its findings.
    Pane("analysisPane").show();
    FlushDeletes();
    QTest::qWait(50);
    const QWidget& analysis = *Pane("analysisPane").GetWidget();
    // Measured in lines of the pane's own font, so it holds for any font size: at a line spacing
    // of 16 pixels the pane must be at least 64 high.
    EXPECT_GE(analysis.height(), analysis.fontMetrics().lineSpacing() * 4);
    QSettings().remove(QStringLiteral("PropertyWidget/columnCoefficient"));
}

TEST_F(DockPanesTest, APaneSizeTheUserChoseComesBackAtTheNextStart)
{
    Window().resize(1280, 1000);
    Window().show();
    FlushDeletes();
    dock::Frame& frame = *Pane("propertyPane").GetFrame();
    // The width can be changed the way a user drags it only if the frame lies directly in a
    // splitter.
    auto* splitter = qobject_cast<QSplitter*>(frame.parentWidget());
    ASSERT_NE(splitter, nullptr);
    QList<int> sizes = splitter->sizes();
    const int index = splitter->indexOf(&frame);
    // Narrower than the pane asks for: the user's width wins over the content's.
    const int chosen = sizes[index] - 80;
    // What the pane loses its left neighbour gains, so the total stays the same: 900 and 300
    // become 980 and 220. The pane must not be the first in its splitter, or there would be no
    // neighbour at index - 1.
    sizes[index - 1] += 80;
    sizes[index] = chosen;
    splitter->setSizes(sizes);
    Window().close();
    m_window.reset();

    StartOptions options;
    options.noDialog = true;
    options.noConfirm = true;
    // No resize follows here, unlike in StartAgainShown: the window's own size has to come back
    // too, since another width would make the splitter share out the space anew.
    m_window = std::make_unique<MainWindow>(options);
    Window().show();
    FlushDeletes();
    QTest::qWait(50);
    EXPECT_EQ(Pane("propertyPane").GetFrame()->width(), chosen);
    QSettings().remove(QStringLiteral("dockState"));
    QSettings().remove(QStringLiteral("geometry"));
}

TEST_F(DockPanesTest, TheWindowsArrangementIsSavedAtCloseAndRestoredAtStart)
{
    // Both panes are put in the opposite of their default state, so a window that merely comes up
    // with the default layout fails the checks at the end.
    Pane("quantityPane").show();
    Pane("propertyPane").close();
    Window().close();
    // Read before the window is destroyed: the saving belongs to close(), not to the destructor.
    const QString saved = QSettings().value(QStringLiteral("dockState")).toString();
    EXPECT_TRUE(saved.contains(QStringLiteral("quantityPane")));
    m_window.reset();

    StartOptions options;
    options.noDialog = true;
    options.noConfirm = true;
    m_window = std::make_unique<MainWindow>(options);
    EXPECT_FALSE(Pane("quantityPane").IsClosed());
    EXPECT_TRUE(Pane("propertyPane").IsClosed());
    QSettings().remove(QStringLiteral("dockState"));
}

TEST_F(DockPanesTest, AFloatedPaneBelongsToTheMainWindowAlsoWhenTheLayoutComesBackAtStart)
{
    Window().resize(1200, 800);
    Window().show();
    FlushDeletes();
    FloatByTitleMenu("propertyPane");
    // A window manager keeps a window above its owner only when the window names one and is of
    // a kind that has one (X11 writes the owner of a tool window, not of a plain window).
    const auto expectOwnedByTheMainWindow = [this](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(Pane("propertyPane").IsFloating());
        dock::FloatingWindow* floating = Pane("propertyPane").GetFrame()->GetFloatingWindow();
        ASSERT_NE(floating, nullptr);
        EXPECT_TRUE(floating->isVisible());
        // Both halves matter: the window must be of the tool kind, and its native window must name
        // the main window as its owner, which the last check of this lambda reads.
        EXPECT_EQ(floating->windowType(), Qt::Tool);
        ASSERT_NE(floating->windowHandle(), nullptr);
        ASSERT_NE(Window().windowHandle(), nullptr);
        EXPECT_EQ(floating->windowHandle()->transientParent(), Window().windowHandle());
    };
    expectOwnedByTheMainWindow("floated by its menu");

    // Closed with the pane floating, started again: the layout comes back before the window shows.
    StartAgain();
    // StartAgain does not call show(), so the start itself has to leave the floating window
    // visible and the main window with a native handle.
    FlushDeletes();
    expectOwnedByTheMainWindow("restored at start");
    QSettings().remove(QStringLiteral("dockState"));
    QSettings().remove(QStringLiteral("geometry"));
}

TEST_F(DockPanesTest, AFloatingPaneRestoredAtStartDocksBackAtItsSide)
{
    struct Case {
        const char* pane;
        // Shown beside it first, so that its frame stays when it floats; or none.
        const char* sharing;
    };
    for (const Case& c : {Case{"propertyPane", nullptr}, Case{"projectExplorer", nullptr},
                          Case{"haulPane", "quantityPane"}}) {
        SCOPED_TRACE(c.pane);
        // Each case begins from the default layout, since the case before leaves its pane
        // arrangement in the window.
        Window().ResetWindowLayout();
        Window().resize(1200, 800);
        Window().show();
        if (c.sharing != nullptr) {
            Pane(c.sharing).show();
            Pane(c.pane).show();
        }
        FlushDeletes();
        QTest::qWait(50);
        // Taken while the pane is still docked; it is the place the pane must find again after the
        // restart.
        const QRect docked = FrameRect(c.pane);
        FloatByTitleMenu(c.pane);

        StartAgainShown();
        ASSERT_TRUE(Pane(c.pane).IsFloating());
        PickInTitleMenu(c.pane, QStringLiteral("Dock"));
        QTest::qWait(50);
        ASSERT_TRUE(Pane(c.pane).IsDocked());
        // The central frame is for document views. A pane that had lost its place and was put
        // there would count as docked, so this is ruled out separately.
        EXPECT_NE(Pane(c.pane).GetFrame(), dock::DockManager::GetInstance().GetCentralDropArea()->GetCentralFrame());
        // Only the middle of the new frame has to lie in the old rectangle, which allows for a
        // slightly different size. A frame from x 910 to 1199 has its middle at 1054, well inside
        // an old one from 900 to 1199.
        EXPECT_TRUE(docked.contains(FrameRect(c.pane).center())) << "docked at " << FrameRect(c.pane).x() << ","
                                                                 << FrameRect(c.pane).y() << " not in "
                                                                 << docked.x() << "," << docked.y() << " "
                                                                 << docked.width() << "x" << docked.height();
        // The pane left its neighbour behind in the shared frame, so docking must make it a tab
        // there again, not open a second frame beside it.
        if (c.sharing != nullptr) {
            EXPECT_EQ(Pane(c.pane).GetFrame(), Pane(c.sharing).GetFrame());
        }
        // Pictures are written only when the environment variable names a folder; an ordinary run
        // skips this.
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            Window().grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("docked-back-%1.png").arg(QLatin1String(c.pane))));
        }
    }
    QSettings().remove(QStringLiteral("dockState"));
    QSettings().remove(QStringLiteral("geometry"));
}

TEST_F(DockPanesTest, APaneArrangedAfterARestartStaysSoWhenItsProjectIsOpened)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("road.mwproj"));
    // The settings group that belongs to this project, made from its object id. It has to be
    // removed by name, as the id is new in every run.
    const QString projectKey =
        QStringLiteral("Properties/%1").arg(ToString(Doc().GetProject()->GetObjectId()));
    // Removes the keys in its destructor, so they go even when an ASSERT leaves the test halfway.
    struct SettingsReset {
        QString project;
        ~SettingsReset()
        {
            for (const QString& key : {project, QStringLiteral("dockState"), QStringLiteral("geometry")}) {
                QSettings().remove(key);
            }
        }
    } reset{projectKey};
    Window().Save(path, QString());
    // The box is searched for at each call because the restart has replaced the window and all its
    // boxes.
    const auto clickHaulsBox = [this] {
        for (QCheckBox* box : Window().findChildren<QCheckBox*>()) {
            if (box->text() == QStringLiteral("Hauls")) {
                box->click();
                return;
            }
        }
        ADD_FAILURE() << "no Hauls box";
    };
    const QRect floatingPlace(QPoint(70, 90), QSize(300, 260));
    enum class Place { Docked, Floating, Closed };
    // Every case gives the pane one state with the project open and another after the restart with
    // none open. Opening the project afterwards must keep the later state, not bring back the one
    // from its last use.
    const struct {
        const char* what;
        std::function<void()> withTheProject;
        std::function<void()> afterTheRestart;
        Place expected;
    } cases[] = {
        {"floated with the project open, docked after the restart", [] { FloatByTitleMenu("haulPane"); },
         [] { PickInTitleMenu("haulPane", QStringLiteral("Dock")); }, Place::Docked},
        {"docked with the project open, floated after the restart", [] {},
         [&] {
             FloatByTitleMenu("haulPane");
             Pane("haulPane").GetFrame()->GetFloatingWindow()->setGeometry(floatingPlace);
         },
         Place::Floating},
        {"open with the project, closed after the restart", [] {}, clickHaulsBox, Place::Closed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (Window().GetDocument() == nullptr) {
            Window().Open(path);
        }
        Window().ResetWindowLayout();
        Window().resize(1200, 800);
        Window().show();
        Pane("quantityPane").show();
        Pane("haulPane").show();
        FlushDeletes();
        QTest::qWait(50);
        c.withTheProject();
        StartAgainShown();
        // The cases depend on this: the change after the restart has to be made while no project
        // is open.
        ASSERT_EQ(Window().GetDocument(), nullptr);
        c.afterTheRestart();
        FlushDeletes();
        QTest::qWait(50);
        // Measured only when the pane is expected to be docked, as FrameRect cannot map the frame
        // of a floating or closed pane to the main window.
        const QRect docked = c.expected == Place::Docked ? FrameRect("haulPane") : QRect();

        Window().Open(path);
        FlushDeletes();
        QTest::qWait(50);
        ASSERT_NE(Window().GetDocument(), nullptr);
        dock::DockWidget& hauls = Pane("haulPane");
        switch (c.expected) {
        case Place::Docked:
            EXPECT_TRUE(hauls.IsDocked());
            // A failed EXPECT does not stop the test, so the state is asked again before the frame
            // is used in a way that suits a docked pane only.
            if (hauls.IsDocked()) {
                EXPECT_EQ(FrameRect("haulPane"), docked);
                EXPECT_EQ(hauls.GetFrame(), Pane("quantityPane").GetFrame());
            }
            break;
        case Place::Floating:
            EXPECT_TRUE(hauls.IsFloating());
            // A pane that is not floating has no floating window to ask for its geometry.
            if (hauls.IsFloating()) {
                EXPECT_EQ(hauls.GetFrame()->GetFloatingWindow()->geometry(), floatingPlace);
            }
            break;
        case Place::Closed: EXPECT_TRUE(hauls.IsClosed()); break;
        }
    }
}

TEST_F(DockPanesTest, QuittingWithFloatingPanesTakesTheirWindowsAlong)
{
    // Each floating window owns a drop indicator, itself a top-level window: quitting
    // must not reach an indicator that went with its window. The windows' order among the
    // top-level widgets differs from run to run, hence several rounds per case.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("floating.mwproj"));
    // Floats the pane just for the save and docks it again afterwards, so the project's layout and
    // the current one differ. In the last case the floating window can then come only from opening
    // the project.
    Pane("quantityPane").show();
    Pane("quantityPane").Float();
    ASSERT_TRUE(Pane("quantityPane").IsFloating());
    Window().Save(path, QString());
    Pane("quantityPane").Dock();

    const auto floatPane = [](const char* name) {
        Pane(name).show();
        Pane(name).Float();
    };
    const struct {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"three floating panes",
         [&] {
             for (const char* name : {"quantityPane", "haulPane", "findPane"}) {
                 floatPane(name);
             }
         }},
        {"a pane floated twice",
         [&] {
             floatPane("haulPane");
             Pane("haulPane").Dock();
             Pane("haulPane").Float();
         }},
        {"a pane restored floating from the project's layout", [&] { Window().Open(path); }},
    };
    constexpr int kRounds = 4;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        for (int round = 0; round < kRounds; ++round) {
            // Every round destroys the window, so all but the very first have to make their own.
            // The helpers used by the cases look at m_window when they are called and thus find
            // the new one.
            if (!m_window) {
                m_window = test::MakeQuietMainWindow();
                m_window->NewDocument();
            }
            testCase.arrange();
            const auto floating = [] {
                int count = 0;
                // Counts the floating windows of the whole process, so a window that outlived its
                // main window would still be found.
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    count += qobject_cast<dock::FloatingWindow*>(widget) != nullptr ? 1 : 0;
                }
                return count;
            };
            // Makes sure the arrangement really floated something; otherwise the count of zero
            // below would prove nothing.
            ASSERT_GT(floating(), 0);
            // Destroyed without close(), so no orderly shutdown puts the floating windows away
            // first.
            m_window.reset();
            FlushDeletes();
            EXPECT_EQ(floating(), 0);
            EXPECT_TRUE(dock::DockManager::GetInstance().IsEmpty());
        }
    }
}

/// The same window on a real X server, whose stacking of top-level windows can be seen.
class RealXDockPanesTest : public DockPanesTest {
protected:
    // GTEST_SKIP leaves this function and keeps the test body from running. The base constructor
    // has already made its window by then, on whatever platform is in use.
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs an X server";
        }
    }
    ~RealXDockPanesTest() override
    {
        for (const char* key : {"dockState", "geometry", "windowState"}) {
            QSettings().remove(QString::fromUtf8(key));
        }
    }

    /// Floats Properties over the main window, maximised or not, quits and starts again through
    /// the start dialog, its Cancel and a new project: the pane stays above the main window.
    /// `raiseAtStart`: raise the new main window as a window manager stacks a window it maps
    /// (an X server alone leaves it where it was made).
    void ExpectAFloatingPaneAboveTheMainWindowAtTheNextStart(bool raiseAtStart)
    {
        for (const bool maximized : {true, false}) {
            SCOPED_TRACE(maximized ? "maximised" : "normal");
            // The main window covers the floating pane's place in either state.
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            // Even in the normal state the window spans all but 40 pixels of the screen each way:
            // on a 1280 by 1024 screen it is 1240 by 984 and covers the pane, whose far corner
            // lies 320 by 480 from the screen's.
            Window().setGeometry(screen.adjusted(0, 0, -40, -40));
            maximized ? Window().showMaximized() : Window().showNormal();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
            // A window manager may grant the new state with a delay, so it is waited for rather
            // than assumed.
            ASSERT_TRUE(QTest::qWaitFor([&] { return Window().isMaximized() == maximized; }, 5000));
            FloatByTitleMenu("propertyPane");
            dock::FloatingWindow* floating = Pane("propertyPane").GetFrame()->GetFloatingWindow();
            ASSERT_NE(floating, nullptr);
            // In a corner, clear of the start dialog in the middle.
            floating->setGeometry(QRect(screen.topLeft() + QPoint(60, 160), QSize(260, 320)));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(floating));
            const QRect paneRect(screen.topLeft() + QPoint(60, 160), QSize(260, 320));
            // With the screen's corner at (0, 0) this is the point (189, 319), which both the pane
            // and the main window cover. Whichever is stacked higher is the one found there.
            const QPoint inPane = paneRect.center();
            const auto isOnTop = [&] {
                // Looked up afresh each time, as the restart replaces the pane. Pane() would throw
                // when there is none, whereas a wait needs a plain false so that it can try again.
                dock::DockWidget* pane = dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("propertyPane"));
                QWidget* restored = pane != nullptr && pane->IsFloating() ? pane->GetFrame()->GetFloatingWindow() : nullptr;
                // The X server's answer: the topmost window at the point.
                return restored != nullptr && restored->isVisible() && QApplication::topLevelAt(inPane) == restored;
            };
            const auto expectOnTop = [&](const char* when) {
                SCOPED_TRACE(when);
                // A window manager stacks what it maps in its own time: the pane must come (and
                // stay) on top, never the main window over it.
                EXPECT_TRUE(QTest::qWaitFor(isOnTop, 2000));
                // Being on top once is not enough: the main window could still be raised a moment
                // later, so the order is checked again after a pause.
                QTest::qWait(200);
                EXPECT_TRUE(isOnTop());
            };
            expectOnTop("floated");

            // Quit, then start again with the start dialog, answered with Cancel.
            Window().close();
            m_window.reset();
            FlushDeletes();
            // The dialog has to be switched on here and the noDialog option left unset below, or
            // the start would pass over the stage this test is about.
            GetPreferences().showStartupDialog = true;
            bool asked = false;
            // Set up before the window is made, so it is ready whenever the dialog appears. It
            // leaves other modal windows alone and answers the dialog once; the stacking is
            // checked while the dialog is still open.
            test::ModalAnswerer answerer([&](QWidget& modal) {
                auto* dialog = qobject_cast<StartupDialog*>(&modal);
                if (dialog == nullptr || asked) {
                    return false;
                }
                asked = true;
                expectOnTop("under the start dialog");
                dialog->reject();
                return true;
            });
            StartOptions options;
            options.noUpdate = true;
            options.noConfirm = true;
            m_window = std::make_unique<MainWindow>(options);
            if (raiseAtStart) {
                Window().raise();
            }
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
            // The dialog may come up only after the window is exposed. Without this wait the
            // checks for the time after Cancel could run before it was answered.
            ASSERT_TRUE(QTest::qWaitFor([&] { return asked; }, 5000));
            expectOnTop("after Cancel");
            // A new project may bring the window to rearrange its panes, so the floating pane is
            // checked once more afterwards.
            Window().NewDocument();
            expectOnTop("with a new project");
            EXPECT_EQ(Window().isMaximized(), maximized);
            if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                // Grabs the whole screen, not one window, so that the picture shows which window
                // lies over the other.
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    QString::fromLocal8Bit(folder) + QStringLiteral("/floating-%1-%2.png")
                                                         .arg(raiseAtStart ? QStringLiteral("x") : QStringLiteral("wm"),
                                                              maximized ? QStringLiteral("maximised")
                                                                        : QStringLiteral("normal")));
            }
            // The next case starts from the default layout.
            m_window.reset();
            FlushDeletes();
            for (const char* key : {"dockState", "geometry", "windowState"}) {
                QSettings().remove(QString::fromUtf8(key));
            }
            m_window = test::MakeQuietMainWindow();
            Window().NewDocument();
        }
    }
};

TEST_F(RealXDockPanesTest, AFloatingPaneRestoredAtStartIsAboveTheMainWindowWhateverItsState)
{
    // With no window manager at work, the test itself raises the main window to stand in for one.
    ExpectAFloatingPaneAboveTheMainWindowAtTheNextStart(true);
}

/// The same under a real window manager, openbox, which the test starts on its X server.
class WindowManagerDockPanesTest : public RealXDockPanesTest {
protected:
    void SetUp() override
    {
        RealXDockPanesTest::SetUp();
        // The skip in the base SetUp returns from that function only, so this one has to ask for
        // it and stop as well.
        if (IsSkipped()) {
            return;
        }
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty()) {
            GTEST_SKIP() << "openbox is not installed";
        }
        // Openbox runs its start-up command once it manages the screen.
        const QString ready = m_folder.filePath(QStringLiteral("ready"));
        m_windowManager.setProgram(openbox);
        m_windowManager.setArguments({QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                      QStringLiteral("touch %1").arg(ready)});
        // Messages the window manager writes to its error output appear among the test's own,
        // which helps when it does not come up.
        m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_windowManager.start();
        ASSERT_TRUE(m_windowManager.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(ready); }, 10000));
    }
    void TearDown() override
    {
        // The window is destroyed while the window manager is still running, so it never has to
        // live through the manager's exit.
        m_window.reset();
        FlushDeletes();
        // GoogleTest calls TearDown after a skipped or failed SetUp too, so the process may never
        // have been started.
        if (m_windowManager.state() != QProcess::NotRunning) {
            // Asks the process to end and kills it only if it has not done so within five seconds.
            // Waiting after the kill as well keeps the QProcess from being destroyed while its
            // program still runs.
            m_windowManager.terminate();
            if (!m_windowManager.waitForFinished(5000)) {
                m_windowManager.kill();
                m_windowManager.waitForFinished(5000);
            }
        }
    }

    // Holds the signal file and is deleted with the fixture, so a file from an earlier test can
    // never be taken for this one's.
    QTemporaryDir m_folder;
    QProcess m_windowManager;
};

TEST_F(WindowManagerDockPanesTest, AFloatingPaneRestoredAtStartIsAboveTheMainWindowUnderOpenbox)
{
    // No raise by the test here: the window manager stacks the windows it maps itself, and its own
    // order is what is being checked.
    ExpectAFloatingPaneAboveTheMainWindowAtTheNextStart(false);
}

}  // namespace
}  // namespace mw::gui
