/*
 * Runs the main window with the mass haul view inside it and checks what the view draws while
 * hauls are dragged, split, merged, undone and reloaded. Each test fills a new document inside a
 * transaction, opens the view, then sends mouse and key events to its scene widget or triggers
 * actions, and reads the result back from the scene's items and the document's undo text. Modal
 * dialogs block the call that opens them, so an answerer is set up before the input that brings
 * one up. Pictures are saved on the way where MW_SCREENSHOT_DIR is set, and do not affect the
 * checks.
 */
#include <algorithm>
#include <functional>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDialogButtonBox>
#include <QGraphicsEffect>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QToolButton>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "graphics/AddHaulDialogAnswer.h"
#include "graphics/FittedView.h"
#include "shell/ModalAnswerer.h"
#include "dock/DockWidget.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "gui/masshaul/MassHaulTask.h"
#include "gui/masshaul/MassHaulHaul.h"
#include "gui/masshaul/MassHaulView.h"
#include "gui/panels/hauls/AddHaulDialog.h"
#include "gui/services/ActionManager.h"
#include "gui/graphics/HaulInputHandler.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/SceneWidget.h"
#include "gui/panels/tasks/SplitByStationDialog.h"
#include "gui/panels/tasks/SplitInIntervalsDialog.h"
#include "gui/widgets/NumberEdit.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "ribbon/Ribbon.h"
#include "presentation/views/Settings.h"
#include "serialization/Color.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

using domain::test::Create;

/// A road with a ramp, cuts and fills, a task that needs no haul, a haul and actuals.
void BuildRoad(domain::Project& project)
{
    auto& road = domain::test::CreateStraightLocation(project, "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
    auto& ramp = domain::test::CreateStraightLocation(project, "Ramp", {0.0, 0.0, 0.0}, {300.0, 0.0, 300.0});
    Create<domain::Intersection>(road, 600.0, ramp, 0.0, 0.0, true);
    Create<domain::Intersection>(road, 610.0, ramp, 300.0, 0.0, false);
    auto& earth = Create<domain::Material>(project);
    earth.SetName("Earth");
    auto& embankment = Create<domain::Material>(project);
    embankment.SetName("Embankment");
    earth.AddOrUpdateDestination(embankment, 1.0);
    earth.SetProperty("color", serialization::Color(0xFFC08040u));
    embankment.SetProperty("color", serialization::Color(0xFF50A070u));
    // Each call makes one top task with a single station range, on the location passed in. The
    // returned reference lets the caller keep only the tasks that are changed or hauled further
    // down.
    const auto task = [&](const char* name, domain::Material& material, domain::Location& location, double from,
                          double to, double amount) -> domain::Task& {
        auto& made = domain::test::CreateTopTask(project);
        made.SetName(name);
        made.location.Set(&location);
        made.material.Set(&material);
        made.Add(from, to, amount, true);
        return made;
    };
    domain::Task& cutA = task("Cut A", earth, road, 100.0, 300.0, 5000.0);
    task("Cut B", earth, road, 150.0, 250.0, 2000.0);
    domain::Task& fillC = task("Fill C", embankment, road, 400.0, 700.0, 6000.0);
    domain::Task& spoil = task("Spoil", embankment, road, 750.0, 950.0, 3000.0);
    task("Ramp fill", embankment, ramp, 50.0, 250.0, 3000.0);
    // This is what makes the view draw the spoil as a marker and not as a band, so it drops out of
    // the band count.
    spoil.mustHaul.Set(false);
    // Takes 3000 of the cut's 5000 and of the fill's 6000, which leaves 2000 and 3000 unhauled. A
    // later drag onto Fill C therefore still finds room there.
    domain::test::CreateHaul(cutA, fillC, 3000.0);
    // The actuals cover only part of each range, 100 to 200 of 100 to 300 here and 400 to 500 of
    // 400 to 700 below, so the plan and actuals display modes have different things to draw.
    cutA.AddActual(100.0, 200.0, 2000.0, date::Date(2024, 1, 1), date::Date(2024, 1, 5));
    fillC.AddActual(400.0, 500.0, 1500.0, date::Date(2024, 1, 1), date::Date(2024, 1, 5));
    // The view shows one location at a time. With the road active, the task on the ramp gets no
    // band.
    presentation::FindSettings(project)->massHaulViewSettings()->activeLocation.Set(&road);
}

/// The quiet main window, active, on a new document with the road of BuildRoad, committed
/// as "Road".
std::unique_ptr<MainWindow> MakeRoadWindow()
{
    auto window = test::MakeQuietMainWindow();
    QApplication::setActiveWindow(window.get());
    window->NewDocument();
    // The document must exist before this line, as the transaction works on its state manager. The
    // text given to the commit becomes the undo text, which the drag test reads again to prove
    // that a cancelled dialog committed nothing.
    Transaction transaction(window->GetDocument()->GetStateManager().GetTransactionManager(), TransactionFlags::None);
    BuildRoad(*window->GetDocument()->GetProject());
    transaction.Commit(QStringLiteral("Road"));
    return window;
}

// Opens the view through the window as a user command would and counts the bands in its scene. The
// window is shown only when pictures are wanted, so the count itself works on a window that was
// never mapped.
TEST(MassHaulWindowTest, TheMainWindowOpensTheMassHaulView)
{
    auto window = MakeRoadWindow();
    domain::Project& project = *window->GetDocument()->GetProject();
    const ClassIdType kind = presentation::MassHaulViewSettings::GetStaticClassId();
    dock::DockWidget* pane = window->NewView(kind);
    ASSERT_NE(pane, nullptr);
    auto* view = dynamic_cast<MassHaulView*>(pane->GetWidget());
    ASSERT_NE(view, nullptr);
    // Items are told apart by their C++ type. Of the five tasks, Cut A, Cut B and Fill C qualify.
    int bands = 0;
    for (QGraphicsItem* item : view->GetScene().items()) {
        bands += dynamic_cast<MassHaulTask*>(item) != nullptr ? 1 : 0;
    }
    // The three hauled tasks on the road; the ramp is not shown and the spoil is a marker.
    EXPECT_EQ(bands, 3);
    // Asking a second time for the same kind of view must give back the open pane, not a second
    // one.
    EXPECT_EQ(window->NewView(kind), pane);

    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        window->resize(1200, 700);
        window->show();
        QApplication::processEvents();
        // Indexed by the display mode itself, so this order relies on PLAN, ACTUALS and
        // PLAN_AND_ACTUALS having the values 0, 1 and 2. A change to that enum would mislabel the
        // pictures or read past the array.
        const char* names[] = {"plan", "actuals", "plan-and-actuals"};
        for (const auto mode : {presentation::ViewSettings::PLAN, presentation::ViewSettings::ACTUALS,
                                presentation::ViewSettings::PLAN_AND_ACTUALS}) {
            Transaction transaction(window->GetDocument()->GetStateManager().GetTransactionManager(),
                                    TransactionFlags::None);
            presentation::FindSettings(project)->massHaulViewSettings()->displayMode.Set(mode);
            transaction.Commit(QStringLiteral("test"));
            // The contents rectangle is read after the refresh, so that each picture is framed on
            // what the mode just set draws.
            view->Refresh();
            view->GetSceneWidget().SetViewRect(view->GetContentsRect());
            QApplication::processEvents();
            window->grab().save(
                QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("masshaul-%1.png").arg(names[mode])));
        }
    }
    // The window goes first, while the contexts its views belong to are still registered. The
    // deferred deletions are then delivered by hand, because no event loop runs after the test to
    // do it.
    window.reset();
    for (const char* name : {"Document", "Object", "View", "DocumentView", "GraphicalView", "MassHaulView"}) {
        ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// The names of the objects whose items the view draws faded (an opacity effect below 1).
std::set<std::string> FadedObjects(const MassHaulView& view)
{
    // A set, so an object drawn with several faded items counts once. An effect that is disabled
    // or at full opacity does not count as fading. Items without an object still leave an entry,
    // so comparing with the empty set also catches those.
    std::set<std::string> faded;
    for (QGraphicsItem* item : view.GetScene().items()) {
        const auto* effect = dynamic_cast<const QGraphicsOpacityEffect*>(item->graphicsEffect());
        if (effect != nullptr && effect->isEnabled() && effect->opacity() < 1.0) {
            const domain::Object* object = view.FindObjectOfItem(item);
            faded.insert(object != nullptr ? object->GetName() : "(no object)");
        }
    }
    return faded;
}

int CountArcs(const MassHaulView& view)
{
    // Counts hidden arcs too, unlike ShownArcDistances, which skips items that are not visible.
    const QList<QGraphicsItem*> items = view.GetScene().items();
    return static_cast<int>(std::count_if(items.begin(), items.end(), [](const QGraphicsItem* item) {
        return dynamic_cast<const MassHaulHaul*>(item) != nullptr;
    }));
}

/// A pixel of the scene widget where the band of the task on that side is the topmost item.
QPoint PixelOnBand(MassHaulView& view, const domain::Task& task, bool source)
{
    // The side matters because the view looks up items by task and side: true for the band as a
    // source, false as a destination. A missing band is reported with EXPECT and an explicit
    // return, since ASSERT cannot be used in a function that returns a value.
    const auto* band = dynamic_cast<const MassHaulTask*>(view.GetItem(&task, source));
    EXPECT_NE(band, nullptr) << task.GetName();
    if (band == nullptr) {
        return {};
    }
    SceneWidget& widget = view.GetSceneWidget();
    // The centre of the band would not do, as another item can lie over it: Cut B, 150 to 250,
    // sits within the stations of Cut A, 100 to 300. So the band's pixels are tried row by row
    // from the top left until one is found where a click would reach the band.
    const QRect pixels = widget.MapFromScene(band->sceneBoundingRect()).boundingRect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QList<QGraphicsItem*> under = view.GetScene().items(widget.MapToScene(QPoint(x, y)),
                                                                      Qt::IntersectsItemShape, Qt::DescendingOrder);
            // Descending order puts the topmost item first, so only the front of the list decides.
            if (!under.isEmpty() && under.front() == band) {
                return {x, y};
            }
        }
    }
    ADD_FAILURE() << "no pixel on the band of " << task.GetName();
    return {};
}

/// The task of that name in the window's project; null without one.
domain::Task* FindRoadTask(MainWindow& window, const char* name)
{
    // Returns the first match. The task belongs to the project that is open now, so the pointer
    // must not be used once another project has been opened in the window.
    for (domain::Task* task : window.GetDocument()->GetProject()->GetTasks(true)) {
        if (task->GetName() == name) {
            return task;
        }
    }
    return nullptr;
}

// Fading marks what cannot take part while a haul is being inserted. The test checks it at each
// stage of the drag, then checks that every way out of the mode, and every way of opening the view
// afresh, leaves all items opaque.
TEST(MassHaulWindowTest, AHaulDraggedOntoAFillLeavesNothingFaded)
{
    // The dialogs that the views open, as the program's start installs them.
    const test::ScopedDialogHooks hooks;
    // Created after the hooks and so destroyed before them, also when an ASSERT leaves the test
    // early.
    auto window = MakeRoadWindow();
    domain::Task* cutB = FindRoadTask(*window, "Cut B");
    domain::Task* fillC = FindRoadTask(*window, "Fill C");
    ASSERT_TRUE(cutB != nullptr && fillC != nullptr);
    const ClassIdType kind = presentation::MassHaulViewSettings::GetStaticClassId();
    window->resize(1200, 700);
    window->show();
    // The pixels for the mouse come from the widget's real size and view, so the window has to be
    // on the screen before the view is fitted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto open = [&] { return test::OpenFittedView<MassHaulView>(*window, kind); };
    MassHaulView* view = open();
    ASSERT_NE(view, nullptr);
    // The road's haul is not shown in the view: no arc yet.
    EXPECT_EQ(CountArcs(*view), 0);
    EXPECT_EQ(FadedObjects(*view), std::set<std::string>());
    const QString pictures = QString::fromLocal8Bit(qgetenv("MW_SCREENSHOT_DIR"));

    // Insert > Haul and a drag from the cut onto the fill, answered Cancel, then OK.
    for (const QDialogButtonBox::StandardButton answer : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
        // Cancel has to come first: it must leave no arc and the undo text "Road". After OK the
        // document would already hold a new haul and neither could be told.
        const bool made = answer == QDialogButtonBox::Ok;
        SCOPED_TRACE(made ? "OK" : "Cancel");
        int dialogs = 0;
        // Must exist before the mouse is released, since the release opens the dialog and does not
        // return until it is answered. The counter then shows that exactly one dialog came up.
        test::ModalAnswerer answerer(test::AnswerAddHaulDialog(answer, dialogs));
        ActionManager::GetInstance()->GetAction(QStringLiteral("InsertHaul"))->trigger();
        ASSERT_NE(dynamic_cast<HaulInputHandler*>(view->GetInputHandler()), nullptr);
        // While the mode lasts, what can send stays opaque and the fills fade.
        std::set<std::string> faded = FadedObjects(*view);
        EXPECT_TRUE(faded.contains("Fill C") && !faded.contains("Cut A") && !faded.contains("Cut B"));
        SceneWidget& widget = view->GetSceneWidget();
        const QPoint from = PixelOnBand(*view, *cutB, true);
        const QPoint to = PixelOnBand(*view, *fillC, false);
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, from);
        // Then the cut and what can take from it: the other cut fades.
        faded = FadedObjects(*view);
        EXPECT_TRUE(faded.contains("Cut A") && !faded.contains("Cut B") && !faded.contains("Fill C"));
        for (int step = 1; step <= 4; ++step) {
            // Moves in quarters, so the view sees a drag and not a jump. From x 100 to 500 the
            // moves go to 200, 300, 400 and 500, and the last one lands exactly on the release
            // point.
            QTest::mouseMove(&widget, from + (to - from) * step / 4);
        }
        if (made && !pictures.isEmpty()) {
            window->grab().save(QDir(pictures).filePath(QStringLiteral("masshaul-haul-drag.png")));
        }
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, to);
        QApplication::processEvents();
        EXPECT_EQ(dialogs, 1);
        // The undo text names the last committed transaction, so "Road" after Cancel means that
        // the drag added nothing to the history.
        EXPECT_EQ(window->GetDocument()->GetUndoText(), made ? QStringLiteral("New haul") : QStringLiteral("Road"));
        EXPECT_EQ(view->GetMode(), GraphicalView::InputMode::Select);
        EXPECT_EQ(CountArcs(*view), made ? 1 : 0);
        EXPECT_EQ(FadedObjects(*view), std::set<std::string>());
    }
    if (!pictures.isEmpty()) {
        window->grab().save(QDir(pictures).filePath(QStringLiteral("masshaul-haul-made.png")));
    }

    // Escape, Home > Select, the view closed and opened again, the project saved and opened.
    QTest::keyClick(&view->GetSceneWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(FadedObjects(*view), std::set<std::string>());
    ActionManager::GetInstance()->GetAction(QStringLiteral("SelectMode"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(FadedObjects(*view), std::set<std::string>());
    // Turns null when the view is destroyed, whereas the plain pointer dangles from then on until
    // the view is opened again below.
    QPointer<MassHaulView> closed = view;
    view->close();
    // processEvents alone does not deliver deferred deletions, so they are sent explicitly. One
    // deletion can post further ones, hence up to three rounds, ending as soon as the view is
    // gone.
    for (int i = 0; i < 3 && !closed.isNull(); ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    EXPECT_TRUE(closed.isNull());
    view = open();
    ASSERT_NE(view, nullptr);
    // The project now holds two hauls, the one from BuildRoad and the one just made, yet only the
    // latter has an arc. That choice must outlast the view and, further down, saving and opening.
    EXPECT_EQ(CountArcs(*view), 1);
    EXPECT_EQ(FadedObjects(*view), std::set<std::string>());
    // Removes itself with its contents when it goes out of scope, which is after the window that
    // has the file open is closed.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("road.mwproj"));
    window->GetDocument()->Save(path);
    window->Open(path);
    QApplication::processEvents();
    view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(CountArcs(*view), 1);
    EXPECT_EQ(FadedObjects(*view), std::set<std::string>());
    test::CloseQuietMainWindow(window);
}

// Opens the same dialog in two ways, by a drag and by a command on the selection. Each time the
// remembered place is off the screen, and the dialog must still be a child of the main window with
// its whole frame visible.
TEST(MassHaulWindowTest, TheNewHaulDialogOpensOverTheMainWindowAndWhollyOnTheScreen)
{
    const test::ScopedDialogHooks hooks;
    auto window = MakeRoadWindow();
    domain::Task* cutB = FindRoadTask(*window, "Cut B");
    domain::Task* fillC = FindRoadTask(*window, "Fill C");
    ASSERT_TRUE(cutB != nullptr && fillC != nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window->setGeometry(screen.adjusted(40, 40, -40, -40));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    MassHaulView* view = test::OpenFittedView<MassHaulView>(*window, presentation::MassHaulViewSettings::GetStaticClassId());
    ASSERT_NE(view, nullptr);
    // The place the dialog had last: mostly past the screen's right and bottom edges.
    const auto rememberOffScreen = [&screen] {
        // A throwaway widget produces the bytes, so they have the format that restoring a geometry
        // expects. On a screen of 1920 by 1080 at the origin it sits at 1859, 1039, with only 61
        // by 41 of its 500 by 400 pixels on the screen.
        QWidget place;
        place.setGeometry(QRect(screen.bottomRight() - QPoint(60, 40), QSize(500, 400)));
        QSettings().setValue(QStringLiteral("AddHaulDialog/geometry"), place.saveGeometry());
    };
    // Copied out while the dialog is still open, as its parent and frame cannot be relied on once
    // it is closed.
    struct Seen {
        QWidget* parent = nullptr;
        QRect frame;
    };
    const auto cancelAndKeep = [](Seen& seen) {
        // Holds a reference to the caller's Seen, which must therefore be declared before the
        // answerer that keeps this function. Returning false passes over a modal that is not the
        // haul dialog, so it does not count as answered.
        return [&seen](QWidget& modal) {
            auto* dialog = qobject_cast<AddHaulDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            // After its own checks ran, which list the problems below the fields.
            QTest::qWait(100);
            seen = {dialog->parentWidget(), dialog->frameGeometry()};
            dialog->reject();
            return true;
        };
    };
    const auto expectOverTheWindowOnTheScreen = [&](const Seen& seen) {
        EXPECT_EQ(seen.parent, window.get());
        // Uses the frame geometry, so the title bar and borders must fit as well. The rectangle
        // test holds only if the whole frame lies inside.
        EXPECT_TRUE(screen.contains(seen.frame)) << seen.frame.x() << "," << seen.frame.y() << " "
                                                 << seen.frame.width() << "x" << seen.frame.height();
    };

    {
        SCOPED_TRACE("dragged from a cut onto a fill in Insert > Haul");
        rememberOffScreen();
        Seen seen;
        test::ModalAnswerer answerer(cancelAndKeep(seen));
        ActionManager::GetInstance()->GetAction(QStringLiteral("InsertHaul"))->trigger();
        SceneWidget& widget = view->GetSceneWidget();
        const QPoint from = PixelOnBand(*view, *cutB, true);
        const QPoint to = PixelOnBand(*view, *fillC, false);
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(&widget, from + (to - from) * step / 4);
        }
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, to);
        QApplication::processEvents();
        ASSERT_EQ(answerer.answered, 1);
        expectOverTheWindowOnTheScreen(seen);
    }
    {
        SCOPED_TRACE("the New haul command of the views' context menus");
        {
            // Cut B's whole amount hauled already: the dialog lists problems, which grows it.
            Transaction transaction(window->GetDocument()->GetStateManager().GetTransactionManager(),
                                    TransactionFlags::None);
            domain::test::CreateHaul(*cutB, *fillC, 2000.0);
            transaction.Commit(QStringLiteral("Haul"));
        }
        // Written again before the second case, so that it starts from the same bad place whatever
        // the first dialog left in the settings.
        rememberOffScreen();
        Seen seen;
        test::ModalAnswerer answerer(cancelAndKeep(seen));
        // The command has no drag to tell it the two ends, so the cut and the fill are given
        // through the selection.
        view->SetSelection({cutB, fillC});
        ActionManager::GetInstance()->GetAction(QStringLiteral("NewHaul"))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(answerer.answered, 1);
        expectOverTheWindowOnTheScreen(seen);
    }
    // Removes every key in the dialog's group, so that later tests do not start from the place off
    // the screen.
    QSettings().remove(QStringLiteral("AddHaulDialog"));
    test::CloseQuietMainWindow(window);
}

/// The distances of the hauls of every arc the view draws and shows, one text per arc.
std::multiset<std::string> ShownArcDistances(const MassHaulView& view)
{
    // Multisets at both levels: two arcs of equal length stay two entries, and an arc's own
    // distances come out sorted, whatever the order of its hauls. An arc with hauls of 1400 and
    // 1100 gives "1100 1400". Rounding to whole units keeps floating point noise out of the
    // comparison.
    std::multiset<std::string> arcs;
    for (QGraphicsItem* item : view.GetScene().items()) {
        const auto* arc = dynamic_cast<const MassHaulHaul*>(item);
        if (arc == nullptr || !arc->isVisible()) {
            continue;
        }
        std::multiset<long> distances;
        for (const domain::Haul* haul : arc->GetHauls()) {
            distances.insert(std::lround(haul->distance()));
        }
        std::string text;
        for (const long distance : distances) {
            text += (text.empty() ? "" : " ") + std::to_string(distance);
        }
        arcs.insert(text);
    }
    return arcs;
}

// A haul's distance runs between the centres of its two tasks, so the set of arc distances shows
// which parts each haul connects. The steps build on one another: each undo restores the state
// that the next step's numbers assume.
TEST(MassHaulWindowTest, TheHaulsOfASplitTaskRunFromTheirOwnCentresAndStayDrawnAlsoWhenMergedAgain)
{
    const test::ScopedDialogHooks hooks;
    auto window = test::MakeQuietMainWindow();
    QApplication::setActiveWindow(window.get());
    window->NewDocument();
    domain::Project& project = *window->GetDocument()->GetProject();
    domain::Task* cutA = nullptr;
    domain::Task* fillB = nullptr;
    {
        Transaction transaction(window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        auto& road = domain::test::CreateStraightLocation(project, "Road", {0.0, 0.0, 0.0}, {2000.0, 2000.0, 0.0});
        auto& earth = Create<domain::Material>(project);
        earth.SetName("Earth");
        auto& embankment = Create<domain::Material>(project);
        embankment.SetName("Embankment");
        earth.AddOrUpdateDestination(embankment, 1.0);
        const auto task = [&](const char* name, domain::Material& material, double from, double to) {
            auto& made = domain::test::CreateTopTask(project);
            made.SetName(name);
            made.location.Set(&road);
            made.material.Set(&material);
            // Both tasks get the same amount, so one haul can use up the cut and fill the fill.
            made.Add(from, to, 6000.0, true);
            return &made;
        };
        cutA = task("Cut A", earth, 0.0, 500.0);
        fillB = task("Fill B", embankment, 1200.0, 1800.0);
        presentation::FindSettings(project)->massHaulViewSettings()->activeLocation.Set(&road);
        transaction.Commit(QStringLiteral("Road"));
    }
    window->resize(1200, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    MassHaulView* view =
        test::OpenFittedView<MassHaulView>(*window, presentation::MassHaulViewSettings::GetStaticClassId());
    ASSERT_NE(view, nullptr);
    SceneWidget& widget = view->GetSceneWidget();
    const QString pictures = QString::fromLocal8Bit(qgetenv("MW_SCREENSHOT_DIR"));
    const auto picture = [&](const char* name) {
        if (!pictures.isEmpty()) {
            window->grab().save(QDir(pictures).filePath(QStringLiteral("masshaul-split-%1.png").arg(name)));
        }
    };

    // Insert > Haul, a drag from the cut onto the fill, OK: centres 250 and 1500.
    {
        int dialogs = 0;
        test::ModalAnswerer answerer(test::AnswerAddHaulDialog(QDialogButtonBox::Ok, dialogs));
        ActionManager::GetInstance()->GetAction(QStringLiteral("InsertHaul"))->trigger();
        const QPoint from = PixelOnBand(*view, *cutA, true);
        const QPoint to = PixelOnBand(*view, *fillB, false);
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(&widget, from + (to - from) * step / 4);
        }
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, to);
        QApplication::processEvents();
        ASSERT_EQ(dialogs, 1);
    }
    ASSERT_EQ(window->GetDocument()->GetUndoText(), QStringLiteral("New haul"));
    // From centre 250 to centre 1500 is 1250.
    EXPECT_EQ(ShownArcDistances(*view), std::multiset<std::string>{"1250"});
    picture("before");

    // A click on a task's band selects it; a Project command's ribbon button then opens its
    // dialog, which `fill` fills in before OK.
    const auto select = [&](const domain::Task& task, bool source) {
        // A dialog closed just before may have been the active window, so the main window is made
        // active again before the click.
        QApplication::setActiveWindow(window.get());
        QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, PixelOnBand(*view, task, source));
        QApplication::processEvents();
        EXPECT_EQ(view->GetSelection(), ObjectSet{const_cast<domain::Task*>(&task)});
    };
    // If `fill` does not recognise the dialog, OK is not clicked and the count stays at 0, which
    // fails the check at the end. The button is clicked with the mouse, so its ribbon tab has to
    // be the current one.
    const auto run = [&](const char* id, const std::function<bool(QWidget&)>& fill) {
        test::ModalAnswerer answerer([&fill](QWidget& modal) {
            if (!fill(modal)) {
                return false;
            }
            modal.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return true;
        });
        QToolButton* button = test::FindCommandButton(*window, QString::fromUtf8(id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(answerer.answered, 1) << id;
    };
    // With a null station the dialog keeps the value it offers. Otherwise the whole text is
    // selected first, so that typing replaces it.
    const auto atStation = [](const char* station) {
        return [station](QWidget& modal) {
            auto* dialog = qobject_cast<SplitByStationDialog*>(&modal);
            if (dialog != nullptr && station != nullptr) {
                QLineEdit* edit = dialog->GetStationEdit().lineEdit();
                edit->selectAll();
                QTest::keyClicks(edit, QString::fromUtf8(station));
            }
            return dialog != nullptr;
        };
    };
    // Serves redo as well: Ctrl+Z with Key_Z, Ctrl+Y with Key_Y.
    const auto undo = [&](Qt::Key key) {
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(&widget, key, Qt::ControlModifier);
        QApplication::processEvents();
    };

    // Project > Split tasks by station on the fill, at 1500 typed in.
    QTest::keyClick(&widget, Qt::Key_Escape);
    select(*fillB, false);
    auto* ribbon = window->findChild<ribbon::Ribbon*>();
    ASSERT_NE(ribbon, nullptr);
    ribbon->setCurrentWidget(window->findChild<ribbon::RibbonTab*>(QStringLiteral("project")));
    QApplication::processEvents();
    run("SplitTasksByStation", atStation("1500"));
    ASSERT_EQ(window->GetDocument()->GetUndoText(), QStringLiteral("Split tasks by station"));
    // Centres 1350 and 1650: each part has its own arc, shown as the haul was.
    const std::multiset<std::string> parts{"1100", "1400"};
    EXPECT_EQ(ShownArcDistances(*view), parts);
    picture("fill");

    undo(Qt::Key_Z);
    EXPECT_EQ(window->GetDocument()->GetUndoText(), QStringLiteral("New haul"));
    EXPECT_EQ(ShownArcDistances(*view), std::multiset<std::string>{"1250"});
    undo(Qt::Key_Y);
    EXPECT_EQ(ShownArcDistances(*view), parts);

    // Both parts of the fill selected, a click and a Ctrl+click on their bands, then Project >
    // Merge tasks: the one fill receives both hauls, each still over its own distance, and
    // the view draws them both.
    {
        domain::Task* upper = nullptr;
        // The split keeps the original task as one part and adds another. The material tells that
        // other part from the cut, and skipping fillB leaves just the new one.
        for (domain::Task* task : project.GetTasks(true)) {
            if (task != fillB && task->GetMaterial() == fillB->GetMaterial()) {
                upper = task;
            }
        }
        ASSERT_NE(upper, nullptr);
        select(*fillB, false);
        QTest::mouseClick(&widget, Qt::LeftButton, Qt::ControlModifier, PixelOnBand(*view, *upper, false));
        QApplication::processEvents();
        ASSERT_EQ(view->GetSelection(), (ObjectSet{fillB, upper}));
        QToolButton* merge = test::FindCommandButton(*window, QStringLiteral("MergeTasks"));
        ASSERT_NE(merge, nullptr);
        QTest::mouseClick(merge, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(window->GetDocument()->GetUndoText(), QStringLiteral("Merge tasks"));
        std::size_t hauls = 0;
        for (const domain::Task* task : project.GetTasks(true)) {
            for (const domain::Haul* haul : task->incomingHauls.Get()) {
                ++hauls;
                // The default of false makes a haul that lost the property in the merge fail here,
                // and not only through a missing arc.
                EXPECT_EQ(haul->GetPropertyValue("MassHaulView/visible", false), true) << haul->distance();
            }
        }
        EXPECT_EQ(hauls, 2u);
        // Measured to the merged fill's centre, 1500, both would be 1250. They must keep the
        // distances they had before the merge.
        EXPECT_EQ(ShownArcDistances(*view), parts);
        picture("merged");
        // Back to two fill parts, which the splits of the cut below count on.
        undo(Qt::Key_Z);
        EXPECT_EQ(ShownArcDistances(*view), parts);
    }

    // The cut split at its centre, 250, as the dialog offers: its parts' centres are 125 and 375.
    select(*cutA, true);
    run("SplitTasksByStation", atStation(nullptr));
    // Two cut parts times two fill parts make four arcs: 1350 - 125 = 1225, 1650 - 125 = 1525,
    // 1350 - 375 = 975 and 1650 - 375 = 1275.
    EXPECT_EQ(ShownArcDistances(*view), (std::multiset<std::string>{"1225", "1525", "975", "1275"}));
    picture("cut");

    // Undone, then Project > Split tasks into intervals of 100 on the cut: centres 50 to 450.
    undo(Qt::Key_Z);
    EXPECT_EQ(ShownArcDistances(*view), parts);
    select(*cutA, true);
    // Nothing is typed in, so OK accepts the interval that the dialog offers.
    run("SplitTasksInIntervals",
        [](QWidget& modal) { return qobject_cast<SplitInIntervalsDialog*>(&modal) != nullptr; });
    // Five cut parts times two fill parts make ten arcs. To 1350 they run from 1350 - 50 = 1300
    // down to 1350 - 450 = 900, and to 1650 from 1600 down to 1200. So 1200 and 1300 occur twice,
    // which a plain set would hide.
    EXPECT_EQ(ShownArcDistances(*view), (std::multiset<std::string>{"1300", "1200", "1100", "1000", "900", "1600",
                                                                     "1500", "1400", "1300", "1200"}));
    picture("intervals");
    test::CloseQuietMainWindow(window);
}

}  // namespace
}  // namespace mw::gui
