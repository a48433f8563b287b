/*
 * Drives the real main window with simulated clicks and keys, and checks that the ribbon's mode
 * and selection commands act on the view in front. The fixture opens a quiet window, fills a new
 * document with a small road project inside one transaction, and closes the window when the test
 * ends. A test opens a view through its ribbon button, gives a command by button or by key, then
 * compares the view's mode, visible rectangle or selection with the state of the application's
 * actions. Tests walk two tables, of mode commands and of view kinds, and pick some entries by
 * position, so the order of both tables matters. A modal dialog that opens during a click is
 * answered from a timer.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <tuple>
#include <typeinfo>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QGraphicsItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "dock/DockWidget.h"
#include "domain/TaskTestUtils.h"
#include "graphics/FittedView.h"
#include "domain/scheduling/Resource.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ViewTypes.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/masshaul/MassHaulView.h"
#include "gui/panels/tasks/SplitByStationDialog.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/schedule/TimeLocationView.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/SceneWidget.h"
#include "presentation/charts/Chart.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/views/ChartViewSettings.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/ResourceGraphViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"

namespace mw::gui {
namespace {

using Mode = GraphicalView::InputMode;
using domain::test::Create;

/// A Home > Mode command: its id, the mode it sets and its key.
struct ModeCommand {
    // Looks up both the action in ActionManager and the command's button in the ribbon, so the two
    // must share it.
    const char* id;
    Mode mode;
    QKeySequence key;
};

// Tests take entries by index: 0 is Select, 1 Pan, 2 Zoom and 3 Split. Add new modes at the end,
// or the tests will give the wrong command. The modes must differ from each other, as a command is
// also looked up by its mode.
const ModeCommand kModeCommands[] = {
    {"SelectMode", Mode::Select, QKeySequence(Qt::Key_Escape)},
    {"PanMode", Mode::Pan, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)},
    {"ZoomMode", Mode::Zoom, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
    {"SplitMode", Mode::Split, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
};

/// A graphical view of Home > Views, by its command, and whether it offers the split mode.
struct ViewKind {
    const char* command;
    ClassIdType kind;
    // When false, the split command must be disabled while this view is in front, and its key must
    // leave the mode as it was.
    bool split;
};

// The order is part of the contract: tests take 0 as the mass haul view, 2 as the time-location
// view and 3 as the Gantt view. The split test uses 0 and 2, which must both keep the split flag.
std::vector<ViewKind> GraphicalViewKinds()
{
    return {
        {"MassHaulView", presentation::MassHaulViewSettings::GetStaticClassId(), true},
        {"MassCurveView", presentation::MassCurveViewSettings::GetStaticClassId(), false},
        {"TimeLocationView", presentation::TimeLocationViewSettings::GetStaticClassId(), true},
        {"GanttView", presentation::GanttViewSettings::GetStaticClassId(), false},
        {"ResourceGraphView", presentation::ResourceGraphViewSettings::GetStaticClassId(), false},
        {"MapView", presentation::MapViewSettings::GetStaticClassId(), false},
        {"ChartView", presentation::ChartViewSettings::GetStaticClassId(), false},
    };
}

/// A cut and a fill on one road in January 2024, with a crew, a chart and a mass curve, so
/// that every graphical view draws something.
void BuildRoad(domain::Project& project)
{
    // The two tasks below each take one unit of the same crew and overlap from 8 to 12 January, so
    // levelling is switched off before they are made.
    project.autoLevelResources.Set(false);
    project.startTime.Set(date::Date(2024, 1, 1));
    // A diagonal road, so that it has extent in both x and y. It is about 1414 long, which leaves
    // room for the task stations between 100 and 900.
    domain::Location& road =
        domain::test::CreateStraightLocation(project, "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
    auto& earth = Create<domain::Material>(project);
    earth.SetName("Earth");
    auto& embankment = Create<domain::Material>(project);
    embankment.SetName("Embankment");
    earth.AddOrUpdateDestination(embankment, 1.0);
    auto& crew = Create<domain::Resource>(project);
    crew.SetName("Excavator");
    // Dereferenced at once, so the project must already have its presentation settings, as it does
    // after NewDocument.
    presentation::Settings& settings = *presentation::FindSettings(project);
    auto& chart = Create<presentation::Chart>(settings);
    chart.SetName("Earthworks");
    chart.SetMaterialCoefficient(&earth, 1.0);
    auto& curve = Create<presentation::MassCurve>(settings);
    curve.SetName("Balance");
    curve.SetMaterialCoefficient(&earth, 1.0);
    curve.SetMaterialCoefficient(&embankment, 1.0);
    // Adds one hauled task under the root task, between the stations `from` and `to`, with `first`
    // and `last` as days of January 2024. The tests find the tasks again by `name`.
    const auto task = [&](const char* name, domain::Material& material, double from, double to, int first,
                          int last) {
        auto& made = Create<domain::Task>(*project.rootTask(), &material, &road, from, to, 5000.0);
        made.SetName(name);
        made.mustHaul.Set(true);
        made.startTime.Set(date::Date(2024, 1, first));
        made.finishTime.Set(date::Date(2024, 1, last));
        made.SetResourceUnits(&crew, 1.0);
    };
    // The cut covers stations 100 to 400 and the fill 500 to 900, so they do not overlap along the
    // road. The split test relies on the cut having a start and an end station.
    task("Cut", earth, 100.0, 400.0, 2, 12);
    task("Fill", embankment, 500.0, 900.0, 8, 20);
    // These three views are each given the road as their active location; the settings of the
    // other view kinds are left as they are.
    settings.massHaulViewSettings()->activeLocation.Set(&road);
    settings.massCurveViewSettings()->activeLocation.Set(&road);
    settings.timeLocationViewSettings()->activeLocation.Set(&road);
}

// Gives each test its own window and document, so no mode, selection or undo step carries over
// through them. The actions are reached through a singleton instead, so their checked and enabled
// state is read only after a view is in front.
class ModeCommandsTest : public ::testing::Test {
protected:
    // Shows and activates the window before the document is made, because window shortcuts work
    // only in the active window. The check is an EXPECT, since GoogleTest's fatal assertions
    // cannot be used in a constructor.
    ModeCommandsTest()
    {
        m_window = test::MakeQuietMainWindow();
        m_window->resize(1400, 900);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
        // The whole road is built in one transaction, which has to be open before the first change
        // to the project and is committed only when the last object is in place.
        Transaction transaction(m_window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        BuildRoad(*m_window->GetDocument()->GetProject());
        transaction.Commit(QStringLiteral("Road"));
    }
    ~ModeCommandsTest() override { test::CloseQuietMainWindow(m_window); }

    /// The view of Home > Views' command, clicked as the user does, showing all it draws,
    /// with the keyboard focus in its picture.
    GraphicalView* OpenView(const ViewKind& kind)
    {
        // Returns null after recording a failure, as a function with a return value cannot use
        // ASSERT. Callers therefore assert on the result before they use it.
        QToolButton* button = test::FindCommandButton(*m_window, QString::fromLatin1(kind.command));
        EXPECT_NE(button, nullptr) << kind.command;
        if (button == nullptr) {
            return nullptr;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        // Lets the events posted by the click run before the active view is asked for.
        QApplication::processEvents();
        auto* view = qobject_cast<GraphicalView*>(m_window->GetActiveDocumentView());
        EXPECT_NE(view, nullptr) << kind.command;
        if (view == nullptr || !view->HasScene()) {
            ADD_FAILURE() << kind.command << " has no picture";
            return nullptr;
        }
        // Puts the view back to its full contents, so a zoom or pan left by an earlier visit to
        // the same view does not shift the pixels that a test is about to click.
        view->GetSceneWidget().SetViewRect(view->GetContentsRect());
        // Back in the window, as after a dialog the view opened.
        QApplication::setActiveWindow(m_window.get());
        // Clicking the ribbon may leave the focus elsewhere; the picture takes it here so that
        // commands which follow the focus act on this view.
        view->GetSceneWidget().setFocus();
        QApplication::processEvents();
        return view;
    }

    // The actions belong to the application and not to a view, so what is read here reflects
    // whichever view is in front at that moment.
    static QAction* Action(const char* id)
    {
        return ActionManager::GetInstance()->GetAction(QString::fromLatin1(id));
    }

    /// The mode commands' checked ones, by id.
    static std::vector<std::string> CheckedModeCommands()
    {
        // Collects the ids in table order. Tests compare the whole list, so two commands checked
        // at once fail just as none does; an empty list is the expected result for a sheet or
        // during an insertion.
        std::vector<std::string> checked;
        for (const ModeCommand& command : kModeCommands) {
            if (Action(command.id)->isChecked()) {
                checked.emplace_back(command.id);
            }
        }
        return checked;
    }

    /// Saves the window as `name` into the folder MW_SCREENSHOT_DIR names, when it names one.
    void Picture(const char* name) const
    {
        // An unset variable and an empty one both skip the picture. The result of the save is not
        // checked, so a picture that cannot be written does not fail the test.
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            m_window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
        }
    }

    /// Gives the command as the user does: a click on its ribbon button, its tab picked first,
    /// or its key in `target`, the widget with the keyboard focus.
    void Give(const char* id, const QKeySequence& key, bool byButton, QWidget& target)
    {
        // The ribbon tab is brought forward first, as a click needs a visible button. The ASSERT
        // leaves only this helper, not the calling test, so callers go on to check the mode or the
        // triggered command themselves.
        if (byButton) {
            QToolButton* button = test::ShowCommandButton(*m_window, QString::fromLatin1(id));
            ASSERT_NE(button, nullptr) << id;
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            QTest::keySequence(&target, key);
        }
        // Runs the events that the command posted, so the caller sees the view and the actions
        // after their update.
        QApplication::processEvents();
    }
    void Give(const ModeCommand& command, bool byButton, SceneWidget& scene)
    {
        Give(command.id, command.key, byButton, scene);
    }

    // Returns the first task with this name, or null when there is none. The pointer belongs to
    // the project.
    domain::Task* FindTask(const char* name) const
    {
        for (domain::Task* task : m_window->GetDocument()->GetProject()->GetTasks(true)) {
            if (task->GetName() == name) {
                return task;
            }
        }
        return nullptr;
    }

    // Handed to CloseQuietMainWindow in the destructor, so the window is closed there and not
    // merely dropped with the fixture.
    std::unique_ptr<MainWindow> m_window;
};


/// A scene rect's edges, for messages.
std::string Text(const QRectF& rect)
{
    return "(" + std::to_string(rect.left()) + ", " + std::to_string(rect.top()) + ") - (" +
           std::to_string(rect.right()) + ", " + std::to_string(rect.bottom()) + ")";
}

/// A left press at `from` and a move in four steps to `to`, the button held.
void PressAndMove(SceneWidget& scene, const QPoint& from, const QPoint& to)
{
    // Leaves the button down so that a test can look at the picture during the drag; the caller
    // must send the release. For a drag of (60, 40) the moves reach (15, 10), (30, 20), (45, 30)
    // and (60, 40), so the last one lands exactly on `to`.
    QTest::mousePress(&scene, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(&scene, from + (to - from) * step / 4);
    }
}

/// The plain rectangle items of the view's scene, as a rubber band is.
int CountRectItems(const GraphicalView& view)
{
    // Compares the exact type, so items of classes derived from QGraphicsRectItem are not counted.
    // The scene may hold plain rectangles of its own, which is why tests compare counts before,
    // during and after a drag.
    const QList<QGraphicsItem*> items = view.GetScene().items();
    return static_cast<int>(std::count_if(items.begin(), items.end(), [](const QGraphicsItem* item) {
        return typeid(*item) == typeid(QGraphicsRectItem);
    }));
}

/// Equal within a thousandth of the larger extent.
void ExpectNear(double actual, double expected, double extent, const std::string& what)
{
    // The tolerance scales with the view: an extent of 1300 allows a difference of 1.3. The
    // absolute value keeps it positive when an extent is negative.
    EXPECT_NEAR(actual, expected, std::abs(extent) * 1e-3) << what;
}

/// A click zoomed `start` in to `in` about the scene point under the pointer (`point` before,
/// `underIn` after), and a right click there zoomed out again to `out`, by one step each
/// along the axes that zoom.
void ExpectZoomedAbout(const SceneWidget& scene, const QRectF& start, const QRectF& in, const QRectF& out,
                       const QPointF& point, const QPointF& underIn)
{
    // Must match the zoom step of the scene widget. With a view from 0 to 1300 and the pointer at
    // 390, zooming in shows 90 to 1090, a width of 1300 / 1.3 = 1000 with 390 still under the
    // pointer. Zooming out there gives 0 to 1300 again.
    constexpr double kStep = 1.3;
    const bool across = scene.m_horizontallyZoomable;
    const bool down = scene.m_verticallyZoomable;
    ExpectNear(in.width(), across ? start.width() / kStep : start.width(), start.width(), "width in");
    ExpectNear(in.height(), down ? start.height() / kStep : start.height(), start.height(), "height in");
    // The point under the pointer stays there.
    ExpectNear(underIn.x(), point.x(), start.width(), "x in");
    // An axis that does not zoom passes too, since its scene coordinate under the same pixel has
    // not moved.
    ExpectNear(underIn.y(), point.y(), start.height(), "y in");
    // The four edges fix both size and place, so a zoom out by the right factor about the wrong
    // point fails here.
    for (const auto& [actual, expected, extent, what] :
         {std::tuple{out.left(), start.left(), start.width(), "left out"},
          std::tuple{out.right(), start.right(), start.width(), "right out"},
          std::tuple{out.top(), start.top(), start.height(), "top out"},
          std::tuple{out.bottom(), start.bottom(), start.height(), "bottom out"}}) {
        ExpectNear(actual, expected, extent, what);
    }
}

// Runs the mode commands in each view kind, first by button and then by key. Besides the mode
// itself, it checks that the action, its ribbon button and the checked state agree after each
// command.
TEST_F(ModeCommandsTest, EachModeCommandSetsTheModeOfTheViewInFrontByButtonAndByKey)
{
    for (const ViewKind& kind : GraphicalViewKinds()) {
        SCOPED_TRACE(kind.command);
        GraphicalView* view = OpenView(kind);
        ASSERT_NE(view, nullptr);
        SceneWidget& scene = view->GetSceneWidget();
        for (const bool byButton : {true, false}) {
            SCOPED_TRACE(byButton ? "button" : "key");
            Mode expected = Mode::Select;
            // Pan comes a second time after Split, so that leaving the split mode, or a refused
            // split, is covered, and Select closes the round.
            for (const ModeCommand& command :
                 {kModeCommands[1], kModeCommands[2], kModeCommands[3], kModeCommands[1], kModeCommands[0]}) {
                SCOPED_TRACE(command.id);
                const bool offered = command.mode != Mode::Split || kind.split;
                EXPECT_EQ(Action(command.id)->isEnabled(), offered);
                EXPECT_EQ(test::FindCommandButton(*m_window, QString::fromLatin1(command.id))->isEnabled(), offered);
                // A disabled button is not clicked, but the key is still sent, as a user can press
                // it at any time; it must then change nothing.
                if (offered || !byButton) {
                    Give(command, byButton, scene);
                }
                // In a view without a split mode the expected mode stays Zoom, set by the command
                // before, until Pan follows.
                if (offered) {
                    expected = command.mode;
                }
                EXPECT_EQ(view->GetMode(), expected);
                // The search finds an entry because `expected` holds only modes from the table, so
                // the dereference below is valid.
                const auto checked = std::find_if(std::begin(kModeCommands), std::end(kModeCommands),
                                                  [&](const ModeCommand& c) { return c.mode == expected; });
                EXPECT_EQ(CheckedModeCommands(), std::vector<std::string>{checked->id});
            }
            // Escape in the picture ends a mode as the Select command does.
            Give(kModeCommands[2], byButton, scene);
            ASSERT_EQ(view->GetMode(), Mode::Zoom);
            // Sent straight to the picture, and not through Give, so the key's effect is tested
            // there even after a button click.
            QTest::keyClick(&scene, Qt::Key_Escape);
            EXPECT_EQ(view->GetMode(), Mode::Select);
            EXPECT_EQ(CheckedModeCommands(), std::vector<std::string>{"SelectMode"});
        }
    }
}

// Shows that the mode is kept per view while the buttons are shared: they must follow the view in
// front, including when it has no mode of the table or no picture at all.
TEST_F(ModeCommandsTest, TheButtonsShowTheModeOfTheViewInFrontAndOfferOnlyItsModes)
{
    const std::vector<ViewKind> kinds = GraphicalViewKinds();
    GraphicalView* massHaul = OpenView(kinds[0]);
    ASSERT_NE(massHaul, nullptr);
    Give(kModeCommands[1], true, massHaul->GetSceneWidget());
    ASSERT_EQ(massHaul->GetMode(), Mode::Pan);
    Picture("mode-pan-masshaul.png");
    // A view of its own mode, and one that does not split.
    GraphicalView* gantt = OpenView(kinds[3]);
    ASSERT_NE(gantt, nullptr);
    // The mass haul view is still in Pan, yet the Gantt view starts in Select, so the mode was not
    // carried across.
    EXPECT_EQ(CheckedModeCommands(), std::vector<std::string>{"SelectMode"});
    EXPECT_FALSE(Action("SplitMode")->isEnabled());
    EXPECT_FALSE(test::FindCommandButton(*m_window, QStringLiteral("SplitMode"))->isEnabled());
    EXPECT_TRUE(Action("ZoomMode")->isEnabled());
    Picture("mode-select-gantt.png");
    // The command brings back the view that is already open, and with it the Pan mode set earlier.
    EXPECT_EQ(OpenView(kinds[0]), massHaul);
    EXPECT_EQ(massHaul->GetMode(), Mode::Pan);
    EXPECT_EQ(CheckedModeCommands(), std::vector<std::string>{"PanMode"});
    EXPECT_TRUE(Action("SplitMode")->isEnabled());

    // An insertion holds none of the modes; Escape there comes back to Select.
    Action("InsertHaul")->trigger();
    QApplication::processEvents();
    // None is not in the table of commands, so no button may stay checked while the insertion
    // waits.
    EXPECT_EQ(massHaul->GetMode(), Mode::None);
    EXPECT_EQ(CheckedModeCommands(), std::vector<std::string>());
    QTest::keyClick(&massHaul->GetSceneWidget(), Qt::Key_Escape);
    EXPECT_EQ(massHaul->GetMode(), Mode::Select);
    EXPECT_EQ(CheckedModeCommands(), std::vector<std::string>{"SelectMode"});

    // A sheet has no picture: no mode at all.
    Action("TaskView")->trigger();
    QApplication::processEvents();
    for (const ModeCommand& command : kModeCommands) {
        EXPECT_FALSE(Action(command.id)->isEnabled()) << command.id;
    }
    EXPECT_EQ(CheckedModeCommands(), std::vector<std::string>());
    Picture("mode-sheet.png");
}

// Drags the picture by (60, 40) pixels in each view kind and compares the scene points under the
// pointer before and after. Views differ in which axes pan, so each axis gets its own expectation.
TEST_F(ModeCommandsTest, InPanModeALeftDragMovesThePicture)
{
    for (const ViewKind& kind : GraphicalViewKinds()) {
        SCOPED_TRACE(kind.command);
        GraphicalView* view = OpenView(kind);
        ASSERT_NE(view, nullptr);
        SceneWidget& scene = view->GetSceneWidget();
        // Half of the picture in sight, so that it has room to move, where the view may zoom.
        const QRectF contents = view->GetContentsRect();
        const QSizeF minimum = view->GetMinimumViewSize();
        QRectF half = contents;
        // An axis is halved only if the half is not below the view's minimum size. With a width of
        // 1000 and a minimum of 600, the half of 500 is too small and the full width stays.
        if (scene.m_horizontallyZoomable && contents.width() / 2.0 >= minimum.width()) {
            half.setWidth(contents.width() / 2.0);
        }
        if (scene.m_verticallyZoomable && contents.height() / 2.0 >= minimum.height()) {
            half.setHeight(contents.height() / 2.0);
        }
        half.moveCenter(contents.center());
        scene.SetViewRect(half);
        // Read back from the widget, so the comparisons below use what it really shows and not
        // what was asked for.
        const QRectF before = scene.GetViewRect();
        const QRectF limit = view->GetViewLimitRect();
        Give(kModeCommands[1], false, scene);
        ASSERT_EQ(view->GetMode(), Mode::Pan);
        const QPoint from = scene.rect().center();
        const QPoint to = from + QPoint(60, 40);
        // Both points are taken before the drag. If pixel 500 shows x = 1000 and pixel 560 shows x
        // = 1120, then pixel 560 must show 1000 after a pan, but still 1120 on an axis that cannot
        // move.
        const QPointF grabbed = scene.MapToScene(from);
        const QPointF left = scene.MapToScene(to);
        PressAndMove(scene, from, to);
        QTest::mouseRelease(&scene, Qt::LeftButton, Qt::NoModifier, to);
        QApplication::processEvents();
        const QRectF after = scene.GetViewRect();
        // At least one axis must have room to move in each view kind; otherwise the test would
        // pass without any pan.
        EXPECT_NE(after, before) << Text(before);
        // The grabbed point stays under the pointer along the axes that pan and have room to;
        // along the others the picture stays.
        const bool across = scene.m_horizontallyPannable && before.width() < limit.width();
        const bool down = scene.m_verticallyPannable && before.height() < limit.height();
        const QPointF under = scene.MapToScene(to);
        ExpectNear(under.x(), across ? grabbed.x() : left.x(), before.width(), "x");
        ExpectNear(under.y(), down ? grabbed.y() : left.y(), before.height(), "y");
        // Panning moves the rectangle without scaling it, and so the sizes are compared exactly.
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(view->GetMode(), Mode::Pan);
        EXPECT_TRUE(view->GetSelection().empty());
    }
}

// Covers the three gestures of the zoom mode in turn. Each starts from the view the one before
// left, so the rectangle's expectations for axes that do not zoom refer to the view after the
// right click.
TEST_F(ModeCommandsTest, InZoomModeAClickZoomsInARightClickOutAndARectangleZoomsToIt)
{
    for (const ViewKind& kind : GraphicalViewKinds()) {
        SCOPED_TRACE(kind.command);
        GraphicalView* view = OpenView(kind);
        ASSERT_NE(view, nullptr);
        SceneWidget& scene = view->GetSceneWidget();
        const bool across = scene.m_horizontallyZoomable;
        const bool down = scene.m_verticallyZoomable;
        ASSERT_TRUE(across || down);
        Give(kModeCommands[2], true, scene);
        ASSERT_EQ(view->GetMode(), Mode::Zoom);

        const QRectF start = scene.GetViewRect();
        // Off the centre on purpose: at the centre, a zoom about the middle of the picture could
        // not be told from one about the pointer.
        const QPoint pixel = scene.rect().center() + QPoint(-80, 50);
        const QPointF point = scene.MapToScene(pixel);
        QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, pixel);
        const QRectF in = scene.GetViewRect();
        const QPointF underIn = scene.MapToScene(pixel);
        // The width must shrink in each view kind, so this asks more than the assertion above,
        // which is content with either axis.
        EXPECT_LT(in.width(), start.width());
        QTest::mouseClick(&scene, Qt::RightButton, Qt::NoModifier, pixel);
        const QRectF out = scene.GetViewRect();
        EXPECT_GT(out.width(), in.width());
        ExpectZoomedAbout(scene, start, in, out, point, underIn);

        // A rectangle dragged over the tasks zooms to it and selects nothing.
        const QPoint corner = scene.rect().center() - QPoint(150, 80);
        const QPoint opposite = scene.rect().center() + QPoint(150, 80);
        // The scene may run against the screen along an axis, which would give a negative width or
        // height; normalizing makes the edges comparable.
        const QRectF band = QRectF(scene.MapToScene(corner), scene.MapToScene(opposite)).normalized();
        const int rects = CountRectItems(*view);
        PressAndMove(scene, corner, opposite);
        // The button is still held here, so the rubber band must be in the scene as exactly one
        // more plain rectangle.
        EXPECT_EQ(CountRectItems(*view), rects + 1);
        QTest::mouseRelease(&scene, Qt::LeftButton, Qt::NoModifier, opposite);
        QApplication::processEvents();
        const QRectF zoomed = scene.GetViewRect();
        // A view that keeps its proportions cannot take the band's shape, so its centre and
        // diagonal are compared instead. In scene units equal to pixels, the band is 300 by 160
        // with a diagonal of 340; a 4:3 picture would then show 272 by 204, which has the same
        // diagonal.
        if (scene.GetKeepAspectRatio()) {
            // The band's centre and diagonal in the picture's proportions.
            ExpectNear(zoomed.center().x(), band.center().x(), band.width(), "centre x");
            ExpectNear(zoomed.center().y(), band.center().y(), band.height(), "centre y");
            ExpectNear(std::hypot(zoomed.width(), zoomed.height()), std::hypot(band.width(), band.height()),
                       band.width(), "diagonal");
        } else {
            // An axis that does not zoom must keep the edges it had before the band was drawn,
            // which are those of `out`.
            ExpectNear(zoomed.left(), across ? band.left() : out.left(), out.width(), "left");
            ExpectNear(zoomed.right(), across ? band.right() : out.right(), out.width(), "right");
            ExpectNear(zoomed.top(), down ? band.top() : out.top(), out.height(), "top");
            ExpectNear(zoomed.bottom(), down ? band.bottom() : out.bottom(), out.height(), "bottom");
        }
        EXPECT_TRUE(view->GetSelection().empty());
        EXPECT_EQ(view->GetMode(), Mode::Zoom);
        // The band went with the release.
        EXPECT_EQ(CountRectItems(*view), rects);
    }
}

// Splits the same cut in two views, once by button and once by key. Each round undoes its split,
// so the second one starts again from the whole cut.
TEST_F(ModeCommandsTest, InSplitModeAClickSplitsTheTaskAtThatStation)
{
    const std::vector<ViewKind> kinds = GraphicalViewKinds();
    const test::ScopedDialogHooks hooks;
    for (const auto& [kind, byButton] : {std::pair{kinds[0], true}, std::pair{kinds[2], false}}) {
        SCOPED_TRACE(kind.command);
        GraphicalView* view = OpenView(kind);
        ASSERT_NE(view, nullptr);
        SceneWidget& scene = view->GetSceneWidget();
        domain::Task* cut = FindTask("Cut");
        ASSERT_NE(cut, nullptr);
        const std::optional<double> end = cut->GetEndStation();
        ASSERT_TRUE(end.has_value());
        // The cut picked, then split where the view shows the station halfway along it.
        const QPoint onCut = test::PixelOnTask(*view, *cut);
        QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, onCut);
        // A click in the Select mode must pick the cut alone before the split mode is turned on,
        // because the split that follows is meant for this one task.
        ASSERT_EQ(view->GetSelection(), ObjectSet{cut});
        Give(kModeCommands[3], byButton, scene);
        ASSERT_EQ(view->GetMode(), Mode::Split);
        Picture(byButton ? "mode-split-masshaul.png" : "mode-split-timelocation.png");
        auto* axis = dynamic_cast<LocationAxis*>(view->GetHorizontalAxis());
        ASSERT_NE(axis, nullptr);
        // The cut runs from 100 to 400, so the click aims at station 250.
        const double station = (*cut->GetStartStation() + *end) / 2.0;
        const std::optional<double> x = axis->GetCoordinate(*cut->location.Get(), station, false, nullptr, true);
        ASSERT_TRUE(x.has_value());
        // Only the x of the mapped point is used, so its scene y of 0 has no effect. The y comes
        // from the pixel already known to lie on the cut.
        const QPoint pixel(scene.MapFromScene(QPointF(*x, 0.0)).x(), onCut.y());
        const std::size_t tasks = m_window->GetDocument()->GetProject()->GetTasks(true).size();
        // Has to exist before the click: a dialog run in a modal loop holds mouseClick until it
        // closes, and the answerer's timer fires inside that loop to press OK.
        test::ModalAnswerer answerer(test::ClickOk<SplitByStationDialog>());
        QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, pixel);
        QApplication::processEvents();
        // One answer means that the dialog opened, and that it did not open again after being
        // accepted.
        EXPECT_EQ(answerer.answered, 1);
        EXPECT_EQ(m_window->GetDocument()->GetUndoText(), QStringLiteral("Split tasks by station"));
        EXPECT_EQ(m_window->GetDocument()->GetProject()->GetTasks(true).size(), tasks + 1);
        // Within a pixel's stations of the click.
        ASSERT_TRUE(cut->GetEndStation().has_value());
        // The clicked pixel is a whole number while the station is not tied to one, so an end
        // between 247 and 253 is accepted for station 250.
        EXPECT_NEAR(*cut->GetEndStation(), station, 3.0);
        // The mode stays for further splits, its button pressed, through the views' refresh.
        EXPECT_EQ(view->GetMode(), Mode::Split);
        EXPECT_EQ(CheckedModeCommands(), std::vector<std::string>{"SplitMode"});
        // Joins the two parts again, so the next view finds one cut with its middle at station
        // 250.
        m_window->GetDocument()->Undo();
        QApplication::processEvents();
        Give(kModeCommands[0], byButton, scene);
        ASSERT_EQ(view->GetMode(), Mode::Select);
    }
}

/// Home > Editing's selection commands, by button and by key, in the views of the window.
class SelectionCommandsTest : public ModeCommandsTest {
protected:
    /// Gives Select all or Deselect as the user does; the command ran exactly once.
    void Select(bool all, bool byButton, QWidget& target)
    {
        const char* id = all ? "SelectAll" : "Deselect";
        // The spy must be made before the command is given, as it records only signals sent after
        // that. The count matters in a grid: Qt's item views handle the select-all key themselves,
        // so a right selection alone would not prove that the command ran.
        QSignalSpy triggered(ActionManager::GetInstance(), &ActionManager::Triggered);
        Give(id, all ? QKeySequence(QKeySequence::SelectAll) : QKeySequence(Qt::CTRL | Qt::Key_D), byButton, target);
        ASSERT_EQ(triggered.count(), 1) << id;
        // The signal's first argument is the id of the command, which tells Select all from
        // another command that took the same key.
        EXPECT_EQ(triggered.front().front().toString(), QString::fromLatin1(id));
    }
};

/// The objects that the scene's items draw, or that its selected items draw.
ObjectSet DrawnObjects(const GraphicalView& view, bool selectedOnly)
{
    // A set, so an object drawn by several items counts once. Items without an object are skipped.
    // With `selectedOnly`, one selected item is enough for its object to be included.
    ObjectSet objects;
    for (QGraphicsItem* item : view.GetScene().items()) {
        domain::Object* object = view.FindObjectOfItem(item);
        if (object != nullptr && (!selectedOnly || item->isSelected())) {
            objects.insert(object);
        }
    }
    return objects;
}

// Compares the selection with what the scene itself draws, so it holds for views that show tasks
// and for those that show other objects. Deselect empties the selection before the round by key
// begins.
TEST_F(SelectionCommandsTest, SelectAllSelectsEveryItemOfAGraphicalViewAndDeselectClearsIt)
{
    const ObjectSet tasks{FindTask("Cut"), FindTask("Fill")};
    // Guards against an empty comparison: in these views both tasks must be drawn, or Select all
    // could pass by selecting nothing where nothing is shown.
    const std::set<std::string> drawingTasks{"MassHaulView", "TimeLocationView", "GanttView"};
    for (const ViewKind& kind : GraphicalViewKinds()) {
        SCOPED_TRACE(kind.command);
        GraphicalView* view = OpenView(kind);
        ASSERT_NE(view, nullptr);
        SceneWidget& scene = view->GetSceneWidget();
        const ObjectSet drawn = DrawnObjects(*view, false);
        if (drawingTasks.count(kind.command) != 0) {
            for (domain::Object* task : tasks) {
                EXPECT_EQ(drawn.count(task), 1u) << task->GetName();
            }
        }
        for (const bool byButton : {true, false}) {
            SCOPED_TRACE(byButton ? "button" : "key");
            Select(true, byButton, scene);
            EXPECT_EQ(view->GetSelection(), drawn);
            // The view's selection and the selected items of its scene are separate states, so
            // both must name the same objects.
            EXPECT_EQ(DrawnObjects(*view, true), drawn);
            if (byButton) {
                // Saved in the button round only, because the round by key would write the same
                // file name again.
                Picture((std::string("select-all-") + kind.command + ".png").c_str());
            }
            Select(false, byButton, scene);
            EXPECT_TRUE(view->GetSelection().empty());
            EXPECT_TRUE(scene.GetSelectedItems().empty());
        }
    }
}

// Checks that the grid with the keyboard focus gets the commands, and that in the Gantt view the
// picture beside it follows the grid's selection.
TEST_F(SelectionCommandsTest, InAGridSelectAllSelectsEveryRowAndDeselectClearsThem)
{
    const ObjectSet tasks{FindTask("Cut"), FindTask("Fill")};
    // A sheet, and the Gantt view's grid beside its picture.
    for (const char* command : {"TaskView", "GanttView"}) {
        SCOPED_TRACE(command);
        QToolButton* open = test::ShowCommandButton(*m_window, QString::fromLatin1(command));
        ASSERT_NE(open, nullptr);
        QTest::mouseClick(open, Qt::LeftButton);
        QApplication::processEvents();
        auto* view = qobject_cast<ObjectGridView*>(m_window->GetActiveDocumentView());
        ASSERT_NE(view, nullptr);
        GraphicalView::Table& grid = *view->GetGrid();
        QApplication::setActiveWindow(m_window.get());
        // If no row shows the cut, the search ends at the row count. The index made from it is
        // then invalid, and the assertion on the cell stops the test.
        int cutRow = 0;
        while (cutRow < grid.model()->rowCount() && view->GetObjectOfRow(cutRow) != FindTask("Cut")) {
            ++cutRow;
        }
        for (const bool byButton : {true, false}) {
            SCOPED_TRACE(byButton ? "button" : "key");
            // One cell picked first, as the user starts.
            const QModelIndex cell = grid.model()->index(cutRow, 0);
            ASSERT_TRUE(cell.isValid());
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(cell).center());
            QApplication::processEvents();
            // The focus must be in the grid and not in the picture or the ribbon, or the rest
            // would not test the command's effect on a grid.
            ASSERT_EQ(QApplication::focusWidget(), &grid);
            ASSERT_EQ(view->GetSelection(), ObjectSet{FindTask("Cut")});

            Select(true, byButton, grid);
            // Goes through each row of the model, since comparing the objects alone would miss a
            // row that was left unselected without changing the set.
            for (int row = 0; row < grid.model()->rowCount(); ++row) {
                EXPECT_TRUE(grid.selectionModel()->isRowSelected(row, QModelIndex())) << row;
            }
            EXPECT_EQ(view->GetSelection(), tasks);
            // Only a view with a picture has scene items to compare; the plain sheet skips this.
            if (view->HasScene()) {
                EXPECT_EQ(DrawnObjects(*view, true), tasks);
            }
            if (byButton) {
                Picture((std::string("select-all-grid-") + command + ".png").c_str());
            }
            Select(false, byButton, grid);
            EXPECT_TRUE(grid.selectionModel()->selectedIndexes().isEmpty());
            EXPECT_TRUE(view->GetSelection().empty());
            if (view->HasScene()) {
                EXPECT_TRUE(view->GetSceneWidget().GetSelectedItems().empty());
            }
        }
    }
}

}  // namespace
}  // namespace mw::gui
