/*
 * Drives the mode in which a user drags an arrow from one task to another to create a haul, first
 * in a small view made for the purpose and then in the main window's own views. Starting the mode
 * fades the items that cannot send, pressing on a source fades those that cannot receive from it,
 * and releasing on a suitable task opens the new-haul dialog. Ending the mode, however it happens,
 * must bring back the Select mode and full opacity. The geometry of the arrow's path is checked
 * separately, without a view. The last tests compare pictures of a view after the mode with those
 * of a refreshed one.
 */
#include <algorithm>
#include <memory>
#include <set>
#include <string_view>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QPushButton>
#include <QDir>
#include <QGraphicsEffect>
#include <QGraphicsScene>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalDialogWatcher.h"
#include "AddHaulDialogAnswer.h"
#include "FittedView.h"
#include "TestGraphicalView.h"
#include "domain/TaskTestUtils.h"
#include "gui/graphics/BasicInputHandlers.h"
#include "gui/graphics/HaulInputHandler.h"
#include "gui/graphics/HaulPath.h"
#include "gui/graphics/HaulTarget.h"
#include "gui/panels/hauls/AddHaulDialog.h"
#include "gui/services/ActionManager.h"
#include "gui/views/SceneWidget.h"
#include "QuietMainWindow.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "gui/shell/MainWindow.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "serialization/StateManager.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

using domain::Location;
using domain::Material;
using domain::Task;
using domain::test::Create;

/// A task's box; as a haul target its haul end is the middle of its top edge.
class TaskBox : public GraphicsItem, public HaulTarget {
public:
    // `target` decides where an arrow ends on this box, not whether the task may receive a haul;
    // that follows from the materials.
    TaskBox(SceneWidget* sceneWidget, const QRectF& rect, bool target)
        : GraphicsItem(sceneWidget, nullptr), m_rect(rect), m_target(target)
    {
        setFlag(ItemIsSelectable);
    }

    QPointF GetHaulEndPoint() const override
    {
        return m_target ? QPointF(m_rect.center().x(), m_rect.top()) : m_rect.center();
    }
    using GraphicsItem::UpdateGeometry;
    // The box is given in scene units and needs no change with the zoom. The using declaration
    // above keeps the base class's other overloads visible, which this override would otherwise
    // hide.
    void UpdateGeometry(const QTransform&) override {}
    QRectF GetRect() const override { return m_rect; }
    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addRect(m_rect);
        return path;
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->fillRect(m_rect, QColor(120, 160, 90));
    }
    /// Full opacity without an effect.
    double Opacity() const
    {
        // The cast gives null both without an effect and with an effect of another kind, and
        // either counts as fully opaque.
        const auto* effect = dynamic_cast<const QGraphicsOpacityEffect*>(graphicsEffect());
        return effect != nullptr ? effect->opacity() : 1.0;
    }

private:
    QRectF m_rect;
    bool m_target;
};

/// A view whose own content is a box per listed task, side by side; boxes of `targets` are
/// haul targets.
class HaulView : public test::TestGraphicalView {
public:
    HaulView() : TestGraphicalView(1) {}

    // The order sets the boxes' places from left to right and the order of the values in
    // Opacities(). A change shows after the next Refresh().
    std::vector<Task*> tasks;
    std::vector<Task*> targets;

    // Null when the task has no item in the view or its item is not a TaskBox.
    TaskBox* BoxOf(const Task* task) const { return dynamic_cast<TaskBox*>(GetObjectItem(task)); }
    QPoint Pixel(const QPointF& point) const { return GetSceneWidget().MapFromScene(point); }

protected:
    // Boxes are 14 wide at a pitch of 19, so five start at 5, 24, 43, 62 and 81 and the last ends
    // at 95, inside the 100 units shown. They cover y from 40 to 60, which leaves (50, 90) as
    // empty space for the tests. New boxes are made here each time, so tests ask BoxOf() again
    // after a refresh.
    void UpdateScene(QGraphicsScene& scene) override
    {
        double x = 5.0;
        for (Task* task : tasks) {
            const bool target = std::find(targets.begin(), targets.end(), task) != targets.end();
            auto* box = new TaskBox(&GetSceneWidget(), QRectF(x, 40.0, 14.0, 20.0), target);
            scene.addItem(box);
            AddObjectItem(box, task);
            x += 19.0;
        }
    }
};

/// Notes the tasks of every new-haul dialog that opens and closes it.
class DialogWatcher {
public:
    int count() const { return m_watcher.count; }

    // The tasks of the latest dialog; both stay null while none has opened.
    const Task* source = nullptr;
    const Task* destination = nullptr;

private:
    // The callback writes through `this`, so a watcher has to stay where it was constructed.
    test::ModalDialogWatcher<AddHaulDialog> m_watcher{[this](AddHaulDialog& dialog) {
                                                          source = dialog.GetSource();
                                                          destination = dialog.GetDestination();
                                                      },
                                                      QStringLiteral("add-haul.png")};
};

// Five tasks on one road, whose materials decide who may send to whom: the cut to the fill and the
// plant, the plant to the base, and nobody to the clay fill, which needs rock.
class HaulInputHandlerTest : public test::GuiTest {
    /// The dialogs that the views and their items open, as in the program.
    test::ScopedDialogHooks m_dialogHooks;

protected:
    HaulInputHandlerTest()
    {
        InTransaction([&] {
            Location& road = Create<Location>(Project());
            road.SetCenterlinePoint(0.0, 0.0, 0.0);
            road.SetCenterlinePoint(2000.0, 0.0, 0.0);
            Material& earth = Create<Material>(Project());
            earth.SetName("Earth");
            Material& sand = Create<Material>(Project());
            sand.SetName("Sand");
            // Sand is made from earth, which is what lets the cut supply the fill although their
            // materials differ.
            sand.AddOrUpdateSource(earth, 1.0);
            Material& rock = Create<Material>(Project());
            rock.SetName("Rock");
            Material& clay = Create<Material>(Project());
            clay.SetName("Clay");
            clay.AddOrUpdateSource(rock, 1.0);
            Material& crushed = Create<Material>(Project());
            crushed.SetName("Crushed");
            Material& base = Create<Material>(Project());
            base.SetName("Base");
            base.AddOrUpdateSource(crushed, 1.0);
            // The plant takes in earth and gives out crushed material, so it is a destination for
            // the cut and a source for the base.
            Material& plant = domain::test::CreateFacility(Project(), earth, crushed);
            plant.SetName("Plant");
            // Tasks lie 200 apart and cover 100 each, so no two overlap on the road.
            const auto make = [&](const char* name, Material& material, double from) {
                Task& task = Create<Task>(*Project().rootTask(), &material, &road, from, from + 100.0, 100.0);
                task.SetName(name);
                return &task;
            };
            // The name contains markup on purpose: the tool tip has to show it as text.
            cut = make("<b>Cut</b>", earth, 0.0);
            fill = make("Fill", sand, 200.0);
            clayFill = make("Clay fill", clay, 400.0);
            facility = make("Plant", plant, 600.0);
            baseFill = make("Base", base, 800.0);
        });
        m_view.tasks = {cut, fill, clayFill, facility, baseFill};
        // Of all boxes just the fill's ends an arrow at the middle of its top edge; the others use
        // their centre.
        m_view.targets = {fill};
        m_view.resize(420, 300);
        m_view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.Refresh();
        Scene().SetMaximumRect(QRectF(-1000.0, -1000.0, 2000.0, 2000.0));
        Scene().SetViewRect(QRectF(0.0, 0.0, 100.0, 100.0));
    }

    SceneWidget& Scene() { return m_view.GetSceneWidget(); }
    // The handler is handed to the view. Tests use the returned pointer no further than the
    // release that ends the mode.
    HaulInputHandler* StartHaulMode()
    {
        auto* handler = new HaulInputHandler(m_view);
        m_view.SetInputHandler(handler);
        return handler;
    }
    QPoint Centre(const Task* task) { return m_view.Pixel(m_view.BoxOf(task)->GetRect().center()); }
    // Sends a move with the left button reported as held, as during a drag.
    void MoveTo(const QPoint& point)
    {
        QMouseEvent move(QEvent::MouseMove, point, Scene().mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&Scene(), &move);
    }
    // One value per task in the order of m_view.tasks: cut, fill, clay fill, plant, base. The
    // expected lists below are read that way.
    std::vector<double> Opacities()
    {
        std::vector<double> result;
        for (const Task* task : m_view.tasks) {
            result.push_back(m_view.BoxOf(task)->Opacity());
        }
        return result;
    }

    Task* cut = nullptr;
    Task* fill = nullptr;
    Task* clayFill = nullptr;
    Task* facility = nullptr;
    Task* baseFill = nullptr;
    HaulView m_view;
};

TEST_F(HaulInputHandlerTest, SourcesThenDestinationsStayOpaque)
{
    StartHaulMode();
    // Cuts and facilities can send.
    EXPECT_EQ(Opacities(), (std::vector<double>{1.0, 0.1, 0.1, 1.0, 0.1}));
    // The press picks the source and leaves the button held; the drag goes on until the release
    // further down.
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, Centre(cut));
    auto* handler = dynamic_cast<HaulInputHandler*>(m_view.GetInputHandler());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetSource(), cut);
    ASSERT_NE(handler->GetItem(), nullptr);
    // Earth suits the sand fill and the plant that takes it in; clay and base take other
    // materials.
    EXPECT_EQ(Opacities(), (std::vector<double>{1.0, 1.0, 0.1, 1.0, 0.1}));
    // The right button does not end the mode (Escape does).
    QTest::mouseClick(&Scene(), Qt::RightButton, Qt::NoModifier, Centre(clayFill));
    EXPECT_EQ(m_view.GetInputHandler(), handler);

    // Over the haul target the arrow ends at its haul point; beside it, at the pointer.
    MoveTo(Centre(fill));
    // The fill's box spans x 24 to 38 and y 40 to 60. The pointer is at its centre, about (31,
    // 50), yet the arrow must end at (31, 40).
    EXPECT_EQ(handler->GetItem()->GetStart(), m_view.BoxOf(cut)->GetRect().center());
    EXPECT_EQ(handler->GetItem()->GetEnd(), m_view.BoxOf(fill)->GetHaulEndPoint());
    // A picture is saved just when the variable names a folder; the checks do not depend on it.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_view.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("haul-mode.png")));
    }
    const HaulInputHandler::HaulEnd end{fill, QPointF()};
    // The angle brackets of the cut's name must come out as entities, or the rich text would turn
    // the name bold.
    EXPECT_EQ(handler->MakeToolTipText(end),
              QStringLiteral("<p><b>Create haul</b></p><p style='white-space: pre'>&lt;b&gt;Cut&lt;/b&gt; &rarr; "
                             "Fill</p>"));
    const QPoint beside = m_view.Pixel(QPointF(50.0, 90.0));
    MoveTo(beside);
    // Compared with the pixel mapped back to the scene, not with (50, 90) itself, because mapping
    // to a pixel rounds.
    EXPECT_EQ(handler->GetItem()->GetEnd(), Scene().MapToScene(beside));

    // Must exist before the release: the dialog is modal and would otherwise keep the release call
    // from returning.
    DialogWatcher watcher;
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, Centre(fill));
    EXPECT_EQ(watcher.count(), 1);
    EXPECT_EQ(watcher.source, cut);
    EXPECT_EQ(watcher.destination, fill);
    // One gesture ends the mode, and every item is opaque again.
    EXPECT_EQ(m_view.GetMode(), GraphicalView::InputMode::Select);
    EXPECT_EQ(Opacities(), (std::vector<double>(5, 1.0)));
}

TEST_F(HaulInputHandlerTest, ReleasesOverUnsuitableTasksOrEmptySpaceOpenNoDialog)
{
    DialogWatcher watcher;
    struct Case {
        Task* source;
        QPoint release;
    };
    // The second case releases on the source itself: a task is no destination of its own haul.
    const Case cases[] = {
        {cut, Centre(clayFill)},
        {cut, Centre(cut)},
        {cut, m_view.Pixel(QPointF(50.0, 90.0))},
        // A facility sends what it refines: base, not sand.
        {facility, Centre(fill)},
    };
    for (const Case& c : cases) {
        StartHaulMode();
        QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, Centre(c.source));
        MoveTo(c.release);
        QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, c.release);
        // A refused release still ends the mode, so every round has to start it anew.
        EXPECT_EQ(m_view.GetMode(), GraphicalView::InputMode::Select);
    }
    EXPECT_EQ(watcher.count(), 0);
    StartHaulMode();
    // The counterpart to the refused cases: the plant's crushed material suits the base, so the
    // same gesture opens exactly one dialog. This also shows that the watcher would have noticed
    // the others.
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, Centre(facility));
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, Centre(baseFill));
    EXPECT_EQ(watcher.count(), 1);
    EXPECT_EQ(watcher.destination, baseFill);
}

TEST_F(HaulInputHandlerTest, ARefreshWhileTheDialogRunsEndsTheModeSafely)
{
    DialogWatcher watcher;
    StartHaulMode();
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, Centre(cut));
    MoveTo(Centre(fill));
    // The rebuild runs from the dialog's event loop and replaces the handler under it.
    m_view.ScheduleRefresh();
    // The release does not return before the dialog has closed, so the checks below see the view
    // after both the refresh and the handler's own ending.
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, Centre(fill));
    EXPECT_EQ(watcher.count(), 1);
    EXPECT_EQ(m_view.GetMode(), GraphicalView::InputMode::Select);
    EXPECT_EQ(Opacities(), (std::vector<double>(5, 1.0)));
}

TEST_F(HaulInputHandlerTest, APressBesideEverySourceEndsTheMode)
{
    // One press hits a task that cannot send and the other hits no item at all; both end the mode
    // at once.
    for (const QPoint& press : {Centre(fill), m_view.Pixel(QPointF(50.0, 90.0))}) {
        StartHaulMode();
        QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, press);
        EXPECT_EQ(m_view.GetMode(), GraphicalView::InputMode::Select);
        EXPECT_EQ(Opacities(), (std::vector<double>(5, 1.0)));
        // QTest remembers pressed buttons across widgets: a press left held would make the
        // moves of every later test drags.
        QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, press);
    }
    // Without any task that can send, nothing fades.
    m_view.tasks = {fill, clayFill};
    // Both remaining tasks are fills. With no possible source, fading would dim the whole view and
    // point to nothing, so the boxes stay opaque.
    m_view.Refresh();
    StartHaulMode();
    EXPECT_EQ(m_view.BoxOf(fill)->Opacity(), 1.0);
    EXPECT_EQ(m_view.BoxOf(clayFill)->Opacity(), 1.0);
}

TEST_F(HaulInputHandlerTest, InsertingAHaulStartsTheModeWithItsActionChecked)
{
    QAction action(QStringLiteral("InsertHaul"));
    // Registered under the name by which the mode finds its action, so that the check mark can be
    // observed here.
    ActionManager::GetInstance()->Register(QStringLiteral("InsertHaul"), &action, QStringLiteral("Global"));
    ASSERT_TRUE(m_view.InsertObject(domain::Haul::GetStaticClassId()));
    EXPECT_NE(dynamic_cast<HaulInputHandler*>(m_view.GetInputHandler()), nullptr);
    // While the haul handler is active the view reports None; Select comes back when the insertion
    // is cancelled.
    EXPECT_EQ(m_view.GetMode(), GraphicalView::InputMode::None);
    EXPECT_TRUE(action.isChecked());
    EXPECT_TRUE(m_view.CancelInsertObject(domain::Haul::GetStaticClassId()));
    EXPECT_FALSE(action.isChecked());
    EXPECT_EQ(m_view.GetMode(), GraphicalView::InputMode::Select);

    // Without an item that stands for a task the view leaves the insertion alone.
    m_view.tasks.clear();
    m_view.Refresh();
    // Kept to show that a refused insertion leaves the very same handler in place, not merely one
    // of the same kind.
    InputHandler* select = m_view.GetInputHandler();
    EXPECT_FALSE(m_view.InsertObject(domain::Haul::GetStaticClassId()));
    EXPECT_EQ(m_view.GetInputHandler(), select);
    // The manager is shared by the whole program, while the action is local to this test, so the
    // entry must go before the action does.
    ActionManager::GetInstance()->Clear();
}

TEST_F(HaulInputHandlerTest, TheModeIsOfferedWhereAnItemStandsForATask)
{
    EXPECT_TRUE(HaulInputHandler::IsAvailable(m_view));
    // With no tasks listed, UpdateScene() makes no box, so no item stands for a task after the
    // refresh.
    m_view.tasks.clear();
    m_view.items.emplace_back(Project().rootLocation(), QRectF(10.0, 10.0, 5.0, 5.0));
    m_view.Refresh();
    EXPECT_FALSE(HaulInputHandler::IsAvailable(m_view));
    test::TestGraphicalView grid(2);
    EXPECT_FALSE(HaulInputHandler::IsAvailable(grid));
}

TEST_F(HaulInputHandlerTest, TheArrowKeepsItsPixelSizeWhenTheViewZooms)
{
    HaulInputHandler* handler = StartHaulMode();
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, Centre(cut));
    MoveTo(Centre(fill));
    ASSERT_NE(handler->GetItem(), nullptr);
    // At zoom 4 the view shows 25 by 25 units instead of 100 by 100, so a shape of fixed scene
    // size would appear four times as large.
    for (double zoom : {1.0, 4.0}) {
        Scene().SetViewRect(QRectF(0.0, 0.0, 100.0 / zoom, 100.0 / zoom));
        const HaulItem& item = *handler->GetItem();
        const QRectF dot = Scene().GetTransform().map(item.shape()).boundingRect();
        // An empty shape would also pass the check for a point outside the dot, so a width is
        // required first.
        EXPECT_GT(dot.width(), 0.0);
        // The dot is 8 pixels across at every zoom.
        const QPointF start = Scene().GetTransform().map(item.GetStart());
        // With a radius of 4 pixels around the start, 3.5 lies inside and 4.5 outside. The outer
        // point is taken on the left, away from the fill that the arrow runs to.
        EXPECT_TRUE(Scene().GetTransform().map(item.shape()).contains(start + QPointF(3.5, 0.0)));
        EXPECT_FALSE(Scene().GetTransform().map(item.shape()).contains(start + QPointF(-4.5, 0.0)));
    }
    // Let go over empty space, which ends the mode without a dialog and leaves no button held.
    Scene().SetViewRect(QRectF(0.0, 0.0, 100.0, 100.0));
    const QPoint empty = m_view.Pixel(QPointF(50.0, 90.0));
    MoveTo(empty);
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, empty);
    EXPECT_EQ(m_view.GetMode(), GraphicalView::InputMode::Select);
}

// A plain TEST, since the path is computed from two points and an optional height and needs no
// view.
TEST(HaulPathTest, LinesRunThroughTheHeightAndStepAsideWhenTheEndsAreStacked)
{
    // `corners` is the path with sharp corners. Without a height the crossing runs halfway between
    // the ends: for y 0 and 50 that is 25.
    struct Case {
        QPointF start;
        QPointF end;
        std::optional<double> height;
        std::vector<QPointF> corners;
    };
    const Case cases[] = {
        {QPointF(0, 0), QPointF(100, 50), std::nullopt, {QPointF(0, 0), QPointF(0, 25), QPointF(100, 25), QPointF(100, 50)}},
        {QPointF(0, 0), QPointF(100, 50), -30.0, {QPointF(0, 0), QPointF(0, -30), QPointF(100, -30), QPointF(100, 50)}},
        // Beyond both ends with the ends 3 pixels apart: ten pixels to the left first.
        {QPointF(50, 0), QPointF(53, 40), 80.0,
         {QPointF(50, 0), QPointF(40, 0), QPointF(40, 80), QPointF(53, 80), QPointF(53, 40)}},
        // 5 pixels apart is enough to go straight.
        {QPointF(50, 0), QPointF(55, 40), 80.0, {QPointF(50, 0), QPointF(50, 80), QPointF(55, 80), QPointF(55, 40)}},
    };
    for (const Case& c : cases) {
        const HaulPaths paths = MakeHaulPath(c.start, c.end, c.height);
        EXPECT_EQ(QPointF(paths.line.elementAt(0)), c.start);
        EXPECT_EQ(paths.line.currentPosition(), c.end);
        // The rounded corners stay inside the polyline's bounds and reach its extremes.
        double left = c.start.x();
        double right = c.start.x();
        double top = c.start.y();
        double bottom = c.start.y();
        for (const QPointF& corner : c.corners) {
            left = std::min(left, corner.x());
            right = std::max(right, corner.x());
            top = std::min(top, corner.y());
            bottom = std::max(bottom, corner.y());
        }
        const QRectF bounds = paths.line.boundingRect();
        EXPECT_NEAR(bounds.left(), left, 1e-9);
        EXPECT_NEAR(bounds.right(), right, 1e-9);
        EXPECT_NEAR(bounds.top(), top, 1e-9);
        EXPECT_NEAR(bounds.bottom(), bottom, 1e-9);
        EXPECT_EQ(paths.dot.boundingRect(), QRectF(c.start - QPointF(4, 4), QSizeF(8, 8)));
        // The head's tip is the end, its base 5 pixels back along the last (vertical) segment.
        const QRectF head = paths.arrowHead.boundingRect();
        // The last segment is vertical in every case, so the head's length is its height, and its
        // width of 10 is 5 to either side of the end point.
        EXPECT_NEAR(head.height(), 5.0, 1e-6);
        EXPECT_NEAR(head.width(), 10.0, 1e-6);
        EXPECT_NEAR(head.center().x(), c.end.x(), 1e-6);
    }
}


/// Two cuts of earth, a fill that takes earth, and a cut and a fill of rock, all planned in
/// March 2024 on one road: pressed on a cut of earth, the rock's tasks and the other cut are
/// no destinations.
void BuildHaulModePlan(domain::Project& project)
{
    // The tasks get separate stretches of this road, from 100 to 950, so that a pointer position
    // stands for one task where the view shows locations.
    auto& road = domain::test::CreateStraightLocation(project, "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
    auto& earth = domain::test::Create<domain::Material>(project);
    earth.SetName("Earth");
    auto& embankment = domain::test::Create<domain::Material>(project);
    embankment.SetName("Embankment");
    // Earth goes into embankment and rock into riprap, with no link between the pairs. That is
    // what makes a release from Cut A on the rock fill a refused one.
    earth.AddOrUpdateDestination(embankment, 1.0);
    auto& rock = domain::test::Create<domain::Material>(project);
    rock.SetName("Rock");
    auto& riprap = domain::test::Create<domain::Material>(project);
    riprap.SetName("Riprap");
    rock.AddOrUpdateDestination(riprap, 1.0);
    // Advanced by two with each call, so the order of the calls sets the dates: the first task
    // runs from 4 to 8 March, the second from 6 to 10, and the fifth from 12 to 16. All days stay
    // within the month.
    int day = 4;
    const auto task = [&](const char* name, domain::Material& material, double from, double to) {
        auto& made = domain::test::CreateTopTask(project);
        made.SetName(name);
        made.location.Set(&road);
        made.material.Set(&material);
        made.Add(from, to, 2000.0, true);
        made.startTime.Set(date::Date(2024, 3, day));
        made.finishTime.Set(date::Date(2024, 3, day + 4));
        day += 2;
    };
    task("Cut A", earth, 100.0, 300.0);
    task("Cut B", earth, 320.0, 380.0);
    task("Fill C", embankment, 400.0, 700.0);
    task("Rock cut", rock, 720.0, 800.0);
    task("Rock fill", riprap, 820.0, 950.0);
    project.startTime.Set(date::Date(2024, 3, 1));
    presentation::Settings* settings = presentation::FindSettings(project);
    // The mass haul and time-location views show one chosen location, so both are pointed at the
    // road that holds the tasks.
    settings->massHaulViewSettings()->activeLocation.Set(&road);
    settings->timeLocationViewSettings()->activeLocation.Set(&road);
}

// The ways a started mode can end: by Escape before, twice before or during the drag, by a release
// on a task that cannot take the material, or by the dialog's Cancel or Ok.
enum class HaulModeEnding { Escape, EscapeTwice, EscapeWhileDragging, Refused, Cancel, Ok };

// These names become part of the test names, where GoogleTest accepts letters, digits and
// underscores, and of the picture file names.
const char* EndingName(HaulModeEnding ending)
{
    switch (ending) {
    case HaulModeEnding::Escape:
        return "Escape";
    case HaulModeEnding::EscapeTwice:
        return "EscapeTwice";
    case HaulModeEnding::EscapeWhileDragging:
        return "EscapeWhileDragging";
    case HaulModeEnding::Refused:
        return "Refused";
    case HaulModeEnding::Cancel:
        return "Cancel";
    case HaulModeEnding::Ok:
        return "Ok";
    }
    // Reached just for a value outside the enumerators; the switch returns for each of them.
    return "?";
}

// Runs the mode in the real main window, once for each pair of view kind and ending.
class HaulModeWindowTest : public ::testing::TestWithParam<std::tuple<const char*, HaulModeEnding>> {
protected:
    // The work is done in SetUp() and not in a constructor, so that a window that never appears
    // can stop the test with ASSERT.
    void SetUp() override
    {
        m_window = test::MakeQuietMainWindow();
        // Key presses are sent to the application's focus widget, which Qt provides for the active
        // window.
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
        Transaction transaction(m_window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        BuildHaulModePlan(*m_window->GetDocument()->GetProject());
        // The step's name is used again later: while the undo text is still "Plan", the mode has
        // added nothing to the history.
        transaction.Commit(QStringLiteral("Plan"));
        m_window->resize(1200, 700);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void TearDown() override { test::CloseQuietMainWindow(m_window); }

    // Any name other than the two tested gives the mass haul view.
    static ClassIdType Kind(const std::string& name)
    {
        if (name == "Gantt") {
            return presentation::GanttViewSettings::GetStaticClassId();
        }
        if (name == "TimeLocation") {
            return presentation::TimeLocationViewSettings::GetStaticClassId();
        }
        return presentation::MassHaulViewSettings::GetStaticClassId();
    }

    // The first task of that name, or null, which callers must check before they dereference it.
    domain::Task* Named(const char* name) const
    {
        for (domain::Task* task : m_window->GetDocument()->GetProject()->GetTasks(true)) {
            if (task->GetName() == name) {
                return task;
            }
        }
        return nullptr;
    }

    std::unique_ptr<MainWindow> m_window;
};

/// The names of the objects whose items are faded (an opacity effect below 1) or hidden.
std::set<std::string> FadedOrHiddenObjects(const GraphicalView& view)
{
    std::set<std::string> names;
    for (QGraphicsItem* item : view.GetScene().items()) {
        // Items that stand for no object are skipped, since there is no name to report for them.
        const domain::Object* object = view.FindObjectOfItem(item);
        if (object == nullptr) {
            continue;
        }
        // Effect and item opacity are tested apart because effectiveOpacity() takes in the
        // parents' opacity but no graphics effect. An object can therefore be listed twice, once
        // with each ending.
        const auto* effect = dynamic_cast<const QGraphicsOpacityEffect*>(item->graphicsEffect());
        if (effect != nullptr && effect->isEnabled() && effect->opacity() < 1.0) {
            names.insert(object->GetName() + " faded");
        }
        if (!item->isVisible() || item->effectiveOpacity() < 1.0) {
            names.insert(object->GetName() + " hidden");
        }
    }
    return names;
}

QImage ScenePicture(GraphicalView& view)
{
    // Pending refreshes and repaints run first, so that the picture shows the settled state.
    QApplication::processEvents();
    return view.GetSceneWidget().grab().toImage();
}

/// Whether the task's items leave any pixel in the view's picture: hidden for a moment, they
/// change it.
bool IsDrawn(GraphicalView& view, const domain::Task& task)
{
    const QImage with = ScenePicture(view);
    std::vector<QGraphicsItem*> hidden;
    for (QGraphicsItem* item : view.GetScene().items()) {
        // Items that are hidden already are left out, so the loop that shows them again reveals
        // nothing that was hidden before. Hiding a parent hides its children too; they are then
        // skipped here and come back with the parent.
        if (item->isVisible() && view.FindObjectOfItem(item) == &task) {
            item->hide();
            hidden.push_back(item);
        }
    }
    const QImage without = ScenePicture(view);
    for (QGraphicsItem* item : hidden) {
        item->show();
    }
    // Both parts are needed: with nothing hidden the pictures say nothing about the task, and with
    // equal pictures its items left no visible trace.
    return !hidden.empty() && with != without;
}

void SaveScenePicture(const QImage& image, const QString& name)
{
    // Does nothing unless the variable names a folder, so ordinary runs write no files.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
    }
}

TEST_P(HaulModeWindowTest, TheModeEndsWithEveryItemDrawnAsARebuildDrawsIt)
{
    const test::ScopedDialogHooks hooks;
    const auto [kindName, ending] = GetParam();
    GraphicalView* view = test::OpenFittedView(*m_window, Kind(kindName));
    ASSERT_NE(view, nullptr);
    SceneWidget& widget = view->GetSceneWidget();
    // Where a user had clicked into the view before: the keys go to it.
    widget.setFocus();
    // Nothing may be faded beforehand, or the same check after the mode would prove nothing.
    ASSERT_EQ(FadedOrHiddenObjects(*view), std::set<std::string>());
    const QString stem =
        QStringLiteral("haulmode-%1-%2").arg(QString::fromUtf8(kindName), QString::fromUtf8(EndingName(ending)));

    int dialogs = 0;
    // In place before any release, because the modal dialog has to be answered from within its own
    // event loop. `dialogs` counts the ones that open.
    test::ModalAnswerer answerer(test::AnswerAddHaulDialog(
        ending == HaulModeEnding::Ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel, dialogs));

    // Starts the mode through the registered action, as a menu or tool bar would, and not by
    // setting a handler directly.
    ActionManager::GetInstance()->GetAction(QStringLiteral("InsertHaul"))->trigger();
    QApplication::processEvents();
    ASSERT_NE(dynamic_cast<HaulInputHandler*>(view->GetInputHandler()), nullptr);
    // While the mode lasts, what cannot send fades.
    EXPECT_TRUE(FadedOrHiddenObjects(*view).contains("Fill C faded"));
    const domain::Task* cut = Named("Cut A");
    // The rock fill cannot take earth from Cut A, so the same gesture is refused there.
    const domain::Task* fill = Named(ending == HaulModeEnding::Refused ? "Rock fill" : "Fill C");
    ASSERT_TRUE(cut != nullptr && fill != nullptr);
    const QPoint from = test::PixelOnTask(*view, *cut);
    const QPoint to = test::PixelOnTask(*view, *fill);
    // Puts the pointer into the view before the ending begins, so that anything that follows the
    // pointer has a position.
    QTest::mouseMove(&widget, from + QPoint(3, 20));
    switch (ending) {
    case HaulModeEnding::Escape:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    case HaulModeEnding::EscapeTwice:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The second Escape arrives when the mode is already over and must change nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    case HaulModeEnding::EscapeWhileDragging:
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&widget, (from + to) / 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The button is still held when Escape ends the mode, so this release lands on a suitable
        // task and must still open no dialog.
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, to);
        break;
    case HaulModeEnding::Refused:
    case HaulModeEnding::Cancel:
    case HaulModeEnding::Ok:
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, from);
        // Then the cut and what can take from it: the other cut fades.
        EXPECT_TRUE(FadedOrHiddenObjects(*view).contains("Cut B faded"));
        // Moves in quarters of the way; at step 4 the position is exactly `to`.
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(&widget, from + (to - from) * step / 4);
        }
        // Faded is still drawn: the Gantt bars are drawn at device pixels kept from their
        // geometry, also into the picture of a dimmed item.
        if (std::string_view(kindName) == "Gantt") {
            EXPECT_TRUE(IsDrawn(*view, *Named("Cut B")));
        }
        SaveScenePicture(m_window->grab().toImage(), stem + QStringLiteral("-drag.png"));
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, to);
        break;
    }
    QApplication::processEvents();
    // The whole condition before the question mark selects the number: one dialog for Cancel and
    // Ok, none for the other four endings.
    EXPECT_EQ(dialogs, ending == HaulModeEnding::Cancel || ending == HaulModeEnding::Ok ? 1 : 0);
    // Just Ok may add a step; after Cancel the plan must still be the latest one.
    EXPECT_EQ(m_window->GetDocument()->GetUndoText(),
              ending == HaulModeEnding::Ok ? QStringLiteral("New haul") : QStringLiteral("Plan"));
    EXPECT_EQ(view->GetMode(), GraphicalView::InputMode::Select);
    EXPECT_EQ(view->GetGuideLines(), 0);
    EXPECT_EQ(FadedOrHiddenObjects(*view), std::set<std::string>());

    // The pointer moves on over the view, which draws what a rebuild of it draws (a view
    // closed and opened again): nothing follows the pointer and nothing stays faded.
    const QPoint rest = from + QPoint(7, 9);
    // This same position is used again after the refresh, so that a highlight under the pointer
    // would appear in both pictures.
    QTest::mouseMove(&widget, rest);
    const QImage after = ScenePicture(*view);
    SaveScenePicture(m_window->grab().toImage(), stem + QStringLiteral("-after.png"));
    const QRectF shown = widget.GetViewRect();
    ActionManager::GetInstance()->GetAction(QStringLiteral("ZoomIn"))->trigger();
    QApplication::processEvents();
    const QRectF zoomed = widget.GetViewRect();
    // Makes sure that the zoom really changed, as the second comparison would otherwise repeat the
    // first.
    EXPECT_NE(zoomed, shown);
    EXPECT_EQ(FadedOrHiddenObjects(*view), std::set<std::string>());
    const QImage zoomedPicture = ScenePicture(*view);
    SaveScenePicture(m_window->grab().toImage(), stem + QStringLiteral("-zoomed.png"));

    // The pictures to compare with were taken before this refresh, at both zooms. Each view
    // rectangle is set again in turn, so a difference can come just from something that the mode
    // left behind.
    view->Refresh();
    widget.SetViewRect(shown);
    QTest::mouseMove(&widget, rest);
    EXPECT_TRUE(ScenePicture(*view) == after);
    widget.SetViewRect(zoomed);
    EXPECT_TRUE(ScenePicture(*view) == zoomedPicture);
}

// Three views times six endings give 18 tests.
INSTANTIATE_TEST_SUITE_P(
    Views, HaulModeWindowTest,
    ::testing::Combine(::testing::Values("Gantt", "TimeLocation", "MassHaul"),
                       ::testing::Values(HaulModeEnding::Escape, HaulModeEnding::EscapeTwice, HaulModeEnding::EscapeWhileDragging,
                                         HaulModeEnding::Refused, HaulModeEnding::Cancel, HaulModeEnding::Ok)),
    [](const ::testing::TestParamInfo<HaulModeWindowTest::ParamType>& param) {
        // Joins view and ending, as in Gantt_Escape; each pair occurs once, so the names are
        // unique.
        return std::string(std::get<0>(param.param)) + "_" + EndingName(std::get<1>(param.param));
    });

}  // namespace
}  // namespace mw::gui
