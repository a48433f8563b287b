/*
 * Runs the main window and checks that what it says about its views and document (status message,
 * analysis counts, zoom label, selection summary) keeps up with opening, editing, undoing and
 * closing. One fixture saves a small project to a temporary folder and lets a test start a window
 * on it, more than once if needed; the other builds a road project in the window's own new
 * document. Model edits are made in a transaction that is committed, and pending events are
 * processed before the texts are read. Both fixtures close their window through the same helper.
 */
#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"
#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "dock/DockWidget.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/ModelWorkGuard.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/graphics/TaskItem.h"
#include "gui/map/MapView.h"
#include "gui/masshaul/MassHaulItem.h"
#include "gui/masshaul/MassHaulView.h"
#include "gui/graphics/ZoomIndicatorWidget.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/tasks/SplitByStationDialog.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "gui/views/SceneWidget.h"
#include "gui/views/View.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

/// The program's window with its dialog hooks, and a saved project of one task.
class StatusBarTest : public ::testing::Test {
protected:
    StatusBarTest()
    {
        // This document lives only inside the constructor, so a window started later gets the
        // project from the file alone. The inner block ends the committed transaction before Save
        // writes the file.
        Document document{QString()};
        {
            Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
            auto* task = new domain::Task(*document.GetProject()->rootTask());
            task->NotifyCreated();
            task->name.Set("Cut");
            transaction.Commit(QStringLiteral("Plan"));
        }
        document.Save(m_path);
    }
    ~StatusBarTest() override
    {
        // Null when a test never called Start.
        if (m_window) {
            test::CloseQuietMainWindow(m_window);
        }
    }

    // Close an earlier window before calling this again: make_unique builds the new window before
    // the assignment destroys the old one, so two main windows would exist at once. The options
    // are filled in first because the constructor takes them.
    void Start(const QString& file = QString())
    {
        StartOptions options;
        options.noDialog = true;
        options.noUpdate = true;
        options.noConfirm = true;
        options.file = file;
        m_window = std::make_unique<MainWindow>(options);
        QApplication::setActiveWindow(m_window.get());
        QCoreApplication::processEvents();
    }

    QString Message() const { return m_window->statusBar()->currentMessage(); }
    /// The texts of the status bar's two count buttons, warnings first.
    QStringList Counts() const
    {
        QStringList texts;
        // The count buttons are recognised by their text alone: "0" or "12" converts to an integer
        // and is kept, while an empty text or a word fails the conversion and is skipped.
        for (const QToolButton* button : m_window->statusBar()->findChildren<QToolButton*>()) {
            bool number = false;
            button->text().toInt(&number);
            if (number) {
                texts.append(button->text());
            }
        }
        return texts;
    }

    // The order of these members matters. The path's initialiser uses the folder, so the folder
    // comes first. Members are destroyed in reverse, so the window goes before the hooks and
    // before the folder, which deletes its files.
    QTemporaryDir m_folder;
    const QString m_path = m_folder.filePath(QStringLiteral("Plan.mwproj"));
    test::ScopedDialogHooks m_hooks;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(StatusBarTest, AFileOpenedFromTheCommandLineOrFileOpenLeavesNothingToUndo)
{
    Start(m_path);
    ASSERT_NE(m_window->GetDocument(), nullptr);
    EXPECT_EQ(m_window->GetDocument()->GetFileName(), m_path);
    // Opening a file must not count as a step, so the message is empty until the document is
    // changed.
    EXPECT_EQ(Message(), QString());

    m_window->MaybeSave(nullptr);
    // The answer is set up before the action is triggered, because the file dialog comes up during
    // the trigger.
    test::AnswerNextFileDialog([this](QFileDialog& dialog) { test::ChooseFile(dialog, m_path); });
    ActionManager::GetInstance()->GetAction(QStringLiteral("Open"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_NE(m_window->GetDocument(), nullptr);
    EXPECT_EQ(Message(), QString());
    // The first change is the step the status bar names.
    {
        Transaction transaction(m_window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        m_window->GetDocument()->GetProject()->SetName("Ring road");
        transaction.Commit(QStringLiteral("Rename project"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Message(), QStringLiteral("Rename project"));
    // Without the variable no picture is taken, and this test then never shows its window.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_window->resize(1000, 700);
        m_window->show();
        QCoreApplication::processEvents();
        m_window->statusBar()->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("status.png")));
    }
}

TEST_F(StatusBarTest, TheZoomLabelReadsTheZoomOfAMapReopenedBehindAnotherView)
{
    // A map zoomed in, then put behind a Gantt view of the same area, saved and closed.
    Start(m_path);
    m_window->resize(1400, 800);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    dock::DockWidget* mapPane = m_window->NewView(presentation::MapViewSettings::GetStaticClassId());
    ASSERT_NE(mapPane, nullptr);
    auto* map = dynamic_cast<GraphicalView*>(mapPane->GetWidget());
    ASSERT_NE(map, nullptr);
    QCoreApplication::processEvents();
    SceneWidget& scene = map->GetSceneWidget();
    scene.setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < 10; ++i) {
        ActionManager::GetInstance()->GetAction(QStringLiteral("ZoomIn"))->trigger();
    }
    QCoreApplication::processEvents();
    const double zoomed = scene.GetZoom();
    // Shows that the ten steps really took the zoom far in, so the comparison after the reopen is
    // made against a value that the zooming produced.
    ASSERT_GT(zoomed, 10.0);
    ASSERT_NE(m_window->NewView(presentation::GanttViewSettings::GetStaticClassId()), nullptr);
    QCoreApplication::processEvents();
    // The map has to be hidden when the file is saved, or the reopened window would not start with
    // it behind another view.
    ASSERT_FALSE(map->isVisible());
    ActionManager::GetInstance()->GetAction(QStringLiteral("Save"))->trigger();
    QCoreApplication::processEvents();
    test::CloseQuietMainWindow(m_window);

    Start(m_path);
    m_window->resize(1400, 800);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    QCoreApplication::processEvents();
    // The old pointer belonged to the closed window. Clearing it means the check further down
    // passes only if a map view is found in the new window.
    map = nullptr;
    QTabBar* tabs = nullptr;
    int tab = -1;
    // The window can have several tab bars, so each visible one is searched for a tab with "Map"
    // in its text. The bar and the index are kept together, as the click needs both.
    for (QTabBar* bar : m_window->findChildren<QTabBar*>()) {
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->isVisible() && bar->tabText(i).contains(QStringLiteral("Map"))) {
                tabs = bar;
                tab = i;
            }
        }
    }
    ASSERT_NE(tabs, nullptr);
    // If the map's tab were already current, the click would change nothing and the case under
    // test would not arise.
    ASSERT_NE(tabs->currentIndex(), tab);
    // The user brings the map to the front by its tab.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
    for (GraphicalView* view : m_window->findChildren<GraphicalView*>()) {
        if (view->isVisible() && dynamic_cast<MapView*>(view) != nullptr) {
            map = view;
        }
    }
    ASSERT_NE(map, nullptr);
    // The scene may get its extent only after the tab is shown, so the wait runs the event loop
    // until the rectangle is valid. The extra rounds that follow handle events which were posted
    // while others were being handled.
    ASSERT_TRUE(QTest::qWaitFor([map] { return map->GetSceneWidget().GetSceneRect().isValid(); }));
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(m_window->GetCurrentView(), map);
    const QString label = m_window->findChild<ZoomIndicatorWidget*>()->GetLabel()->text();
    // The tolerance is relative: for a zoom of 50 it is 0.00005, enough for rounding on the way
    // through the file. The label is compared with the view's present zoom, not with the
    // remembered one, so such rounding can't upset it.
    EXPECT_NEAR(map->GetSceneWidget().GetZoom(), zoomed, zoomed * 1e-6);
    EXPECT_EQ(label, ToPercentage(map->GetSceneWidget().GetZoom()));
}

TEST_F(StatusBarTest, AfterAReopenTheViewButtonPropertiesAndZoomNameTheViewInFront)
{
    // A Gantt view in front of a map and a mass-haul view opened after it, saved and closed.
    Start(m_path);
    m_window->resize(1400, 800);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    // The Gantt kind stands first and last in the list, so a Gantt view is in front when the file
    // is saved, although the other two kinds were opened after the first request for it.
    for (const ClassIdType& kind :
         {presentation::GanttViewSettings::GetStaticClassId(), presentation::MapViewSettings::GetStaticClassId(),
          presentation::MassHaulViewSettings::GetStaticClassId(), presentation::GanttViewSettings::GetStaticClassId()}) {
        ASSERT_NE(m_window->NewView(kind), nullptr);
        QCoreApplication::processEvents();
    }
    // The Gantt view zoomed in, which the file keeps.
    auto* gantt = qobject_cast<GraphicalView*>(m_window->GetCurrentView());
    ASSERT_NE(gantt, nullptr);
    gantt->GetSceneWidget().setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < 3; ++i) {
        ActionManager::GetInstance()->GetAction(QStringLiteral("ZoomIn"))->trigger();
    }
    QCoreApplication::processEvents();
    ActionManager::GetInstance()->GetAction(QStringLiteral("Save"))->trigger();
    QCoreApplication::processEvents();
    test::CloseQuietMainWindow(m_window);

    // The order of the two rounds matters. The first starts a new window on the file, and the
    // second opens the same file again in that window; the other way round, the second way of
    // opening would have no running window to work in.
    for (const bool byFileOpen : {false, true}) {
        SCOPED_TRACE(byFileOpen ? "File > Open" : "start");
        if (byFileOpen) {
            m_window->MaybeSave(nullptr);
            test::AnswerNextFileDialog([this](QFileDialog& dialog) { test::ChooseFile(dialog, m_path); });
            ActionManager::GetInstance()->GetAction(QStringLiteral("Open"))->trigger();
        } else {
            Start(m_path);
            m_window->resize(1400, 800);
            m_window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        }
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
        GraphicalView* front = nullptr;
        for (GraphicalView* view : m_window->findChildren<GraphicalView*>()) {
            if (view->isVisible()) {
                // The checks below compare everything with one view in front, so a second visible
                // view ends the test here instead of silently replacing the first.
                ASSERT_EQ(front, nullptr) << "two views in sight";
                front = view;
            }
        }
        ASSERT_NE(front, nullptr);
        ASSERT_EQ(front->GetViewSettings()->GetClassId(), presentation::GanttViewSettings::GetStaticClassId());
        EXPECT_EQ(m_window->GetCurrentView(), front);
        for (GraphicalView* view : m_window->findChildren<GraphicalView*>()) {
            // A view's name is also the id of its action. The comparison works both ways: the
            // front view's action must be checked and that of each other view unchecked.
            const QAction* button = ActionManager::GetInstance()->GetAction(view->GetViewName());
            ASSERT_NE(button, nullptr) << view->GetViewName().toStdString();
            EXPECT_EQ(button->isChecked(), view == front) << view->GetViewName().toStdString();
        }
        // Properties heads the settings of the view in front with their kind.
        QStringList heading;
        // The panel's labels are joined into one text, so the check does not depend on which label
        // carries the heading, just on "Gantt" appearing in one of them.
        for (const QLabel* label : m_window->findChild<PropertyWidget*>()->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                heading.append(label->text());
            }
        }
        EXPECT_TRUE(heading.join(u' ').contains(QStringLiteral("Gantt"))) << heading.join(u' ').toStdString();
        const QString label = m_window->findChild<ZoomIndicatorWidget*>()->GetLabel()->text();
        EXPECT_EQ(label, ToPercentage(front->GetSceneWidget().GetZoom()));
    }
}

TEST_F(StatusBarTest, ADialogsOpenStepIsNotShownAndCloseDropsTheAnalysisCounts)
{
    Start(m_path);
    ASSERT_NE(m_window->GetDocument(), nullptr);
    {
        // A quantity without a material is a finding of the analysis.
        Transaction transaction(m_window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        // The two null arguments are the material and the location; the task runs from 0 to 100
        // with a quantity of 50.
        auto* task = new domain::Task(*m_window->GetDocument()->GetProject()->rootTask(), nullptr, nullptr, 0.0,
                                      100.0, 50.0);
        task->NotifyCreated();
        transaction.Commit(QStringLiteral("Add quantity"));
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(Message(), QStringLiteral("Add quantity"));

    // The object dialog holds its transaction open while the window refreshes.
    domain::Task* task = m_window->GetDocument()->GetProject()->rootTask()->GetTasks().front();
    m_window->GetCurrentView()->SetSelection({task});
    // A start value that no status bar text matches: if the dialog were never answered, the
    // comparison below would fail instead of passing on an empty string.
    QString shown = QStringLiteral("unread");
    // Returning false leaves a modal widget that is not the object dialog unanswered. The renaming
    // below happens inside the dialog's open transaction, so the message read there must still be
    // that of the last committed step, "Add quantity". Rejecting the dialog ends its modal run and
    // lets the trigger return.
    test::ModalAnswerer answerer([this, task, &shown](QWidget& modal) {
        auto* dialog = dynamic_cast<ObjectDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        task->name.Set("Trench");
        // Work run from the dialog behind a progress dialog ends with a refresh of the window.
        { const ModelWorkGuard worker(dialog); }
        QCoreApplication::processEvents();
        shown = Message();
        dialog->reject();
        return true;
    });
    // QAction::trigger does nothing on a disabled action, so the action is enabled by hand in case
    // the window has not yet done so for the new selection.
    ActionManager::GetInstance()->GetAction(QStringLiteral("Properties"))->setEnabled(true);
    ActionManager::GetInstance()->GetAction(QStringLiteral("Properties"))->trigger();
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(shown, QStringLiteral("Add quantity"));

    ActionManager::GetInstance()->GetAction(QStringLiteral("Analyze"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(Counts().size(), 2);
    // At least one count must differ from zero before the close; otherwise the zeros expected
    // afterwards would prove nothing.
    EXPECT_NE(Counts(), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    ActionManager::GetInstance()->GetAction(QStringLiteral("Close"))->trigger();
    QCoreApplication::processEvents();
    // The message and the counts are read with no document open, the state in which nothing from
    // the closed project may linger.
    ASSERT_EQ(m_window->GetDocument(), nullptr);
    EXPECT_EQ(Counts(), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(Message(), QString());
}

/// The shown main window on a road with a cut of earth, "Cut A" (100 to 300, 5000 m3), of which
/// a haul takes 3000 m3 to the fill "Fill C" (400 to 700, 6000 m3) of embankment.
class StatusFollowsTest : public ::testing::Test {
protected:
    StatusFollowsTest()
    {
        // The window already exists here, made by its member initialiser. The transaction below
        // stays open through the whole setup, so the road, the materials, the tasks and the haul
        // are committed together as one step.
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
        domain::Project& project = *m_window->GetDocument()->GetProject();
        Transaction transaction(m_window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        // The road runs diagonally and is about 1414 long, so the stations used below, up to 700,
        // all lie on it.
        auto& road = domain::test::CreateStraightLocation(project, "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
        domain::Material& earth = domain::test::Create<domain::Material>(project);
        earth.SetName("Earth");
        earth.SetUnit("m3");
        cutMaterial = &earth;
        auto& embankment = domain::test::Create<domain::Material>(project);
        embankment.SetName("Embankment");
        embankment.SetUnit("m3");
        earth.AddOrUpdateDestination(embankment, 1.0);
        // Makes a top-level task on the road with one quantity between two stations. Both tasks
        // get the same start and finish.
        const auto task = [&](const char* name, domain::Material& material, double from, double to,
                              double amount) -> domain::Task& {
            auto& made = domain::test::CreateTopTask(project);
            made.SetName(name);
            made.location.Set(&road);
            made.material.Set(&material);
            made.Add(from, to, amount, true);
            made.startTime.Set(date::Date(2024, 3, 4));
            made.finishTime.Set(date::Date(2024, 3, 8));
            return made;
        };
        cut = &task("Cut A", earth, 100.0, 300.0, 5000.0);
        domain::Task& fill = task("Fill C", embankment, 400.0, 700.0, 6000.0);
        // Of the cut's 5000, 2000 stay unhauled, and the fill still lacks 3000 of its 6000.
        domain::test::CreateHaul(*cut, fill, 3000.0);
        // The mass-haul view gets its active location from the settings, so the road is set there
        // before a test opens that view.
        presentation::FindSettings(project)->massHaulViewSettings()->activeLocation.Set(&road);
        transaction.Commit(QStringLiteral("Road"));
        m_window->resize(1400, 800);
        m_window->show();
        // GoogleTest's ASSERT macros return from the function they stand in and can't be used in a
        // constructor, hence EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    ~StatusFollowsTest() override { test::CloseQuietMainWindow(m_window); }

    GraphicalView* OpenView(const ClassIdType& kind) { return test::OpenViewAndClickScene(*m_window, kind); }

    /// Picks the ribbon tab that holds the command's button and clicks the button.
    void ClickRibbonButton(const char* id)
    {
        QToolButton* button = test::ShowCommandButton(*m_window, QString::fromLatin1(id));
        // A failed ASSERT leaves just this helper, not the test that called it. Tests therefore
        // check the effect of the click themselves.
        ASSERT_NE(button, nullptr) << "no ribbon button for " << id;
        ASSERT_TRUE(button->isVisible()) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    /// Presses the command's first key where the focus is.
    static void PressKeys(const char* id)
    {
        QAction* action = ActionManager::GetInstance()->GetAction(QString::fromLatin1(id));
        ASSERT_NE(action, nullptr) << id;
        ASSERT_FALSE(action->shortcuts().isEmpty()) << id;
        // The keys go to the focused widget instead of triggering the action directly, so this
        // also covers the way from the focus to the shortcut. The caller must have left the focus
        // inside the window.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keySequence(focus, action->shortcuts().front());
        QCoreApplication::processEvents();
    }

    QString ZoomLabel() const { return m_window->findChild<ZoomIndicatorWidget*>()->GetLabel()->text(); }

    /// Saves the window's picture under the name when MW_SCREENSHOT_DIR names a folder.
    void SavePicture(const QString& name) const
    {
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            m_window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
        }
    }

    // The destructor's body closes the window while the hooks are still alive, since members are
    // destroyed only after the body has run.
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
    test::ScopedDialogHooks m_hooks;
    domain::Task* cut = nullptr;
    domain::Material* cutMaterial = nullptr;
};

TEST_F(StatusFollowsTest, TheZoomLabelFollowsEveryZoomOfTheGanttAndTheMassHaulView)
{
    const struct {
        const char* name;
        ClassIdType kind;
    } views[] = {
        {"Gantt", presentation::GanttViewSettings::GetStaticClassId()},
        {"mass haul", presentation::MassHaulViewSettings::GetStaticClassId()},
    };
    for (const auto& [name, kind] : views) {
        SCOPED_TRACE(name);
        GraphicalView* view = OpenView(kind);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(m_window->GetCurrentView(), view);
        SceneWidget& scene = view->GetSceneWidget();
        // The steps share one scene and build on each other: three zoom in, then two zoom out, by
        // ribbon, keys and wheel.
        const std::function<void()> steps[] = {
            [this] { ClickRibbonButton("ZoomIn"); },
            [] { PressKeys("ZoomIn"); },
            // Control and one notch of the wheel over the scene, away from the user: one step in.
            [&scene] {
                const QPointF at(scene.width() / 2.0, scene.height() / 2.0);
                // Qt gives the wheel's angle in eighths of a degree, so 120 is 15 degrees, one
                // notch of a common mouse. The pixel delta is left empty, which makes the angle
                // the only measure of the turn.
                QWheelEvent wheel(at, scene.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                                  Qt::ControlModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(&scene, &wheel);
            },
            [this] { ClickRibbonButton("ZoomOut"); },
            [] { PressKeys("ZoomOut"); },
        };
        int step = 0;
        for (const auto& zoom : steps) {
            SCOPED_TRACE(step++);
            const double before = scene.GetZoom();
            zoom();
            // Each step must really change the zoom, because a label that was right before a step
            // without effect would still be right after it.
            ASSERT_NE(scene.GetZoom(), before);
            EXPECT_EQ(ZoomLabel(), ToPercentage(scene.GetZoom()));
        }
        SavePicture(QStringLiteral("zoom-%1").arg(QLatin1String(name)));
    }
}

TEST_F(StatusFollowsTest, TheZoomLabelReadsTheGanttsZoomAfterInsertTaskWidensThePlan)
{
    GraphicalView* view = OpenView(presentation::GanttViewSettings::GetStaticClassId());
    ASSERT_NE(view, nullptr);
    SceneWidget& scene = view->GetSceneWidget();
    ASSERT_EQ(ZoomLabel(), ToPercentage(scene.GetZoom()));
    // Insert > Task and a drag to the right end of the scene: the new task runs past the plan,
    // which the zoom is measured against, under the same view.
    {
        const int y = scene.height() / 2;
        ClickRibbonButton("InsertTask");
        // Read after the ribbon click and before the drag, so the difference checked below comes
        // from inserting the task and not from choosing the command.
        const double zoom = scene.GetZoom();
        // With a scene 1000 wide, the press is at 920, the moves go from 930 to 990 in tens, and
        // the release is at 998, still inside the widget.
        const int from = scene.width() - 80;
        QTest::mousePress(&scene, Qt::LeftButton, Qt::NoModifier, QPoint(from, y));
        for (int x = from + 10; x < scene.width(); x += 10) {
            QTest::mouseMove(&scene, QPoint(x, y));
        }
        QTest::mouseRelease(&scene, Qt::LeftButton, Qt::NoModifier, QPoint(scene.width() - 2, y));
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
        }
        EXPECT_NE(scene.GetZoom(), zoom);
        EXPECT_EQ(ZoomLabel(), ToPercentage(scene.GetZoom()));
    }
    // Cut A, Fill C and the task just drawn. This shows that the drag created one task and did not
    // merely scroll or zoom.
    EXPECT_EQ(m_window->GetDocument()->GetProject()->rootTask()->children().size(), 3U);
    SavePicture(QStringLiteral("zoom-gantt-new-tasks"));
}

/// Clicks the middle of the task's bar or band in the view's scene, as the user selects it there.
void ClickTaskItem(GraphicalView& view, const domain::Task& task)
{
    // The mass-haul view is asked through its own GetItem instead, whose result replaces the one
    // from the general lookup. The item's centre is in scene coordinates and has to be mapped to
    // the widget before the click.
    const GraphicsItem* item = view.GetTaskItem(&task);
    if (const auto* massHaul = dynamic_cast<const MassHaulView*>(&view)) {
        item = massHaul->GetItem(&task, true);
    }
    ASSERT_NE(item, nullptr);
    SceneWidget& scene = view.GetSceneWidget();
    QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, scene.MapFromScene(item->GetSceneRect().center()));
}

/// Clicks the header of the task's row in the grid, which selects the row's cells.
void ClickTaskRow(ObjectGridView& view, const domain::Task& task)
{
    GraphicalView::Table& grid = *view.GetGrid();
    int row = -1;
    for (int i = 0; i < grid.model()->rowCount(); ++i) {
        // Keeps the row found so far unless this one shows the task; a row of -1 after the loop
        // means that the grid does not list it.
        row = view.GetObjectOfRow(i) == &task ? i : row;
    }
    ASSERT_GE(row, 0);
    QHeaderView& rows = *grid.verticalHeader();
    // The position is relative to the header's viewport and takes scrolling into account. A row
    // that starts at 60 and is 20 high is clicked at 70.
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rows.width() / 2, rows.sectionViewportPosition(row) + rows.sectionSize(row) / 2));
}

/// Clicks the explorer's item of that name, its branches opened first.
void ClickExplorerItem(ProjectView& explorer, const QString& name)
{
    QTreeWidget& tree = *explorer.GetTree();
    // An item under a collapsed branch has no rectangle to click, so the branches are opened
    // first. The name must match exactly one item, and scrolling brings that item into the
    // viewport before its rectangle is read.
    tree.expandAll();
    const QList<QTreeWidgetItem*> found = tree.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    tree.scrollToItem(found.front());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(found.front()).center());
}

TEST_F(StatusFollowsTest, TheSelectionSummaryFollowsASplitItsUndoAndItsRedo)
{
    const ClassIdType gantt = presentation::GanttViewSettings::GetStaticClassId();
    const ClassIdType massHaul = presentation::MassHaulViewSettings::GetStaticClassId();
    const ClassIdType timeLocation = presentation::TimeLocationViewSettings::GetStaticClassId();
    enum class Where { Item, Row, Explorer };
    const struct {
        const char* name;
        ClassIdType kind;
        /// A grid's row gives the figures of its cells instead of the summary.
        Where where;
    } cases[] = {
        {"Gantt bar", gantt, Where::Item},
        {"Gantt row", gantt, Where::Row},
        {"mass-haul band", massHaul, Where::Item},
        {"time-location task", timeLocation, Where::Item},
        {"explorer", gantt, Where::Explorer},
    };
    const QLocale locale;
    // Neither figure contains the other, 5000 against 2500, so finding one and missing the other
    // tells the whole task from the split one. Both are formatted with the default locale, as
    // digit grouping depends on it.
    const QString whole = ToString(5000.0, locale, -1, false);
    const QString half = ToString(2500.0, locale, -1, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Held as a plain View, because the explorer case swaps it for the ProjectView, which is
        // not the graphical view that was opened.
        View* view = OpenView(c.kind);
        ASSERT_NE(view, nullptr);
        if (c.where == Where::Row) {
            auto* grid = dynamic_cast<ObjectGridView*>(view);
            ASSERT_NE(grid, nullptr);
            ClickTaskRow(*grid, *cut);
        } else if (c.where == Where::Item) {
            ClickTaskItem(static_cast<GraphicalView&>(*view), *cut);
        } else {
            view = m_window->findChild<ProjectView*>();
            ASSERT_NE(view, nullptr);
            ClickExplorerItem(static_cast<ProjectView&>(*view), QStringLiteral("Cut A"));
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(m_window->GetCurrentView(), view);
        ASSERT_EQ(view->GetSelection(), ObjectSet{cut});
        // What the view says of its selection as it is now.
        const auto expectFresh = [&](const QString& quantity, const QString& other) {
            const QString status = m_window->GetStatusText();
            EXPECT_TRUE(status.contains(quantity)) << status.toStdString();
            EXPECT_FALSE(status.contains(other)) << status.toStdString();
            if (c.where == Where::Row) {
                EXPECT_TRUE(status.startsWith(QStringLiteral("Average: "))) << status.toStdString();
            } else {
                EXPECT_EQ(status, view->MakeStatusInfo(view->GetSelection()));
            }
            return status;
        };
        const QString before = expectFresh(whole, half);

        // Split at the preset station, the middle of the task.
        test::ModalAnswerer answerer(test::ClickOk<SplitByStationDialog>());
        ClickRibbonButton("SplitTasksByStation");
        ASSERT_EQ(answerer.answered, 1);
        // Back to the window, as the window manager gives it back once the dialog is gone.
        QApplication::setActiveWindow(m_window.get());
        QCoreApplication::processEvents();
        ASSERT_EQ(cut->GetQuantity(), 2500.0);
        // The split adds a second task, but the selection must still be the original one alone, or
        // the summary would cover both halves.
        ASSERT_EQ(view->GetSelection(), ObjectSet{cut});
        const QString split = expectFresh(half, whole);
        SavePicture(QStringLiteral("split-%1").arg(QLatin1String(c.name)));

        PressKeys("Undo");
        ASSERT_EQ(cut->GetQuantity(), 5000.0);
        // Undo must restore the earlier text exactly, not just the quantity in it.
        EXPECT_EQ(expectFresh(whole, half), before);

        PressKeys("Redo");
        ASSERT_EQ(cut->GetQuantity(), 2500.0);
        EXPECT_EQ(expectFresh(half, whole), split);

        // Back to the whole task for the next round.
        PressKeys("Undo");
        // The rounds share one project, and the next one again expects to start from 5000.
        ASSERT_EQ(cut->GetQuantity(), 5000.0);
    }
}

TEST_F(StatusFollowsTest, TheSummaryFollowsAChangeOfTheSelectedTasksMaterialItsUndoAndItsRedo)
{
    auto* explorer = m_window->findChild<ProjectView*>();
    ASSERT_NE(explorer, nullptr);
    ClickExplorerItem(*explorer, QStringLiteral("Cut A"));
    QCoreApplication::processEvents();
    ASSERT_EQ(m_window->GetCurrentView(), explorer);
    ASSERT_EQ(explorer->GetSelection(), ObjectSet{cut});
    const QString before = m_window->GetStatusText();
    // The spaces around the unit make sure it stands as a word of its own. The check also confirms
    // that the summary shows the unit at all, without which the change below could not be seen in
    // it.
    ASSERT_TRUE(before.contains(QStringLiteral(" m3 "))) << before.toStdString();

    // The material changes, the selected task does not.
    {
        Transaction transaction(m_window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        cutMaterial->SetUnit("bcm");
        transaction.Commit(QStringLiteral("Change unit"));
    }
    QCoreApplication::processEvents();
    const QString changed = m_window->GetStatusText();
    EXPECT_TRUE(changed.contains(QStringLiteral(" bcm "))) << changed.toStdString();
    // The selection is the same as before, so a window that refreshed the summary only when the
    // selection or the task changed would still show the old unit here.
    EXPECT_EQ(changed, explorer->MakeStatusInfo(explorer->GetSelection()));

    PressKeys("Undo");
    EXPECT_EQ(m_window->GetStatusText(), before);
    PressKeys("Redo");
    EXPECT_EQ(m_window->GetStatusText(), changed);
}

TEST_F(StatusFollowsTest, InsertIntersectionsHintSaysToDragFromOneLocationToAnother)
{
    GraphicalView* view = OpenView(presentation::MapViewSettings::GetStaticClassId());
    ASSERT_NE(view, nullptr);
    // The hint is expected as soon as the command is chosen, before any click in the map.
    ClickRibbonButton("InsertIntersection");
    EXPECT_EQ(m_window->statusBar()->currentMessage(),
              QStringLiteral("Left click on a location and drag to another location to add an intersection. "
                             "Right click or Esc to cancel."));
}

}  // namespace
}  // namespace mw::gui
