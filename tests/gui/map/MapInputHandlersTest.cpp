/*
 * Plays mouse and key input into a shown map view and checks what the insertion handlers write to
 * the project. InsertObject starts a mode, clicks or a drag in the scene widget feed its handler,
 * and the end of the gesture creates or changes domain objects, sometimes after a modal dialog.
 * Points are given in scene units and turned into whole pixels, so results are compared with the
 * pixels mapped back or with a tolerance. An answer to a dialog must be armed before the input
 * that opens it, because that input does not return until the dialog closes.
 */
#include <cmath>
#include <functional>

#include <QApplication>
#include <QDialog>
#include <QTreeWidget>
#include <QMouseEvent>
#include <QLineF>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "graphics/TestGraphicalView.h"
#include "gui/document/Document.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/map/MapInputHandlers.h"
#include "gui/map/MapView.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/views/SceneWidget.h"
#include "serialization/HistoryManager.h"

namespace mw::gui {
namespace {

/// Answers the next modal dialog with `answer`.
void AnswerDialog(const std::function<void(QDialog&)>& answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Polls every 10 ms until a modal dialog is up, then answers it once. Stopping first keeps a
    // nested event loop from answering again, and deferred deletion keeps the running lambda and
    // its copy of `answer` alive.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(*dialog);
        }
    });
    timer->start();
}

// The constructor leaves the view shown, refreshed and zoomed, in that order, since Pixel and
// Click depend on the final size and view rectangle of the scene widget.
class MapInputHandlersTest : public test::GuiTest {
    /// The dialogs that the views and their items open, as in the program.
    test::ScopedDialogHooks m_dialogHooks;

protected:
    MapInputHandlersTest()
    {
        InTransaction([&] { Project().coordinateSystem.Set("EPSG:3857"); });
        m_view.resize(500, 500);
        m_view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.Refresh();
        // The refresh takes away the selector bar, which the map view does not use: the
        // scene takes its room before the clicks are placed.
        QApplication::processEvents();
        // Asks for x and y from -100 to 300, which takes in the points that the tests click.
        Scene().SetViewRect(QRectF(-100, -100, 400, 400));
    }

    SceneWidget& Scene() { return m_view.GetSceneWidget(); }
    // Rounds to a whole pixel, so mapping the result back gives a point near (x, y), not exactly
    // it.
    QPoint Pixel(double x, double y) { return Scene().MapFromScene(QPointF(x, y)); }
    void Click(double x, double y) { QTest::mouseClick(&Scene(), Qt::LeftButton, Qt::NoModifier, Pixel(x, y)); }

    // Adds a straight location whose centre line maps stations to points: 0 at `from` and the
    // plain distance at `to`. From (0, 150) to (200, 150) the stations are 0 and 200. The refresh
    // comes after the transaction, so that the view has an item for the location before a test
    // presses on it.
    domain::Location& AddLocation(const QPointF& from, const QPointF& to)
    {
        domain::Location* location = nullptr;
        InTransaction([&] {
            location = new domain::Location(Project());
            location->NotifyCreated();
            const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
            location->centerline.Set(domain::Location::Centerline{{0.0, geometry::Point(from.x(), from.y())},
                                                                  {length, geometry::Point(to.x(), to.y())}});
        });
        m_view.Refresh();
        return *location;
    }

    std::size_t CountLocations() { return Project().GetLocations(true).size(); }

    // Declared before `m_view`, which takes the manager in its initializer. Members are built in
    // this order and destroyed in reverse, so the manager outlives the view.
    test::TestViewManagerHolder m_views;
    MapView m_view{m_views.viewManager};
};

TEST_F(MapInputHandlersTest, OpenPathBecomesACentreLineStationedInTheSpanDialogInOneStep)
{
    const std::size_t before = CountLocations();
    ASSERT_TRUE(m_view.InsertObject(domain::Location::GetStaticClassId()));
    Click(0, 0);
    Click(30, 40);
    // Armed before the Return key, which ends the path and opens the span dialog. The dialog is
    // accepted with the values it proposes.
    AnswerDialog([](QDialog& dialog) { dialog.accept(); });
    QTest::keyClick(&Scene(), Qt::Key_Return);
    EXPECT_EQ(CountLocations(), before + 1);
    const domain::Location* location = Project().GetLocations(true).back();
    ASSERT_EQ(location->centerline().size(), 2U);
    // The clicks land on whole pixels: the length is that of the clicked pixels' scene points,
    // in the span dialog's three decimals.
    const QLineF clicked(Scene().MapToScene(Pixel(0, 0)), Scene().MapToScene(Pixel(30, 40)));
    EXPECT_NEAR(location->centerline().rbegin()->first, clicked.length(), 1e-3);
    // The nominal points give a 30-40-50 triangle; the tolerance of 2 covers rounding both ends to
    // pixels.
    EXPECT_NEAR(location->centerline().rbegin()->first, 50.0, 2.0);
    EXPECT_EQ(Doc().GetUndoText(),
              QStringLiteral("New %1").arg(GetClassName(domain::Location::GetStaticClassId(), false)));
    // The location made by the handler is part of the drawing's one step.
    Doc().Undo();
    EXPECT_EQ(CountLocations(), before);
}

TEST_F(MapInputHandlersTest, ClickOnTheFirstPointClosesTheRingWithoutTheSpanDialog)
{
    ASSERT_TRUE(m_view.InsertObject(domain::Location::GetStaticClassId()));
    Click(0, 0);
    Click(100, 0);
    Click(100, 100);
    // Within 5 pixels of the first point.
    QTest::mouseClick(&Scene(), Qt::LeftButton, Qt::NoModifier, Pixel(0, 0) + QPoint(2, 2));
    const domain::Location* location = Project().GetLocations(true).back();
    // A closed ring is stored as a polygon and leaves the centre line empty. The closing click
    // adds no fourth point.
    EXPECT_TRUE(location->centerline().empty());
    ASSERT_EQ(location->polygon().size(), 3U);
    EXPECT_NEAR(location->polygon()[1].x, 100.0, 1.0);
}

TEST_F(MapInputHandlersTest, ALocationWithoutGeometryIsChosenInsteadOfANewOne)
{
    domain::Location* bare = nullptr;
    InTransaction([&] {
        // Created with neither centre line nor polygon, which makes it a candidate for the drawn
        // shape.
        bare = new domain::Location(Project());
        bare->NotifyCreated();
    });
    m_view.Refresh();
    const std::size_t before = CountLocations();
    ASSERT_TRUE(m_view.InsertObject(domain::Location::GetStaticClassId()));
    Click(0, 0);
    Click(100, 0);
    Click(100, 100);
    AnswerDialog([](QDialog& dialog) {
        // A reference cast throws if another kind of dialog turns up, so a wrong dialog cannot be
        // accepted unnoticed.
        auto& selection = dynamic_cast<ObjectSelectionDialog&>(dialog);
        selection.GetTree()->setCurrentItem(selection.GetTree()->topLevelItem(0));
        selection.accept();
    });
    QTest::mouseClick(&Scene(), Qt::LeftButton, Qt::NoModifier, Pixel(0, 0));
    // No location was added: the three-point ring went to the existing one.
    EXPECT_EQ(CountLocations(), before);
    EXPECT_EQ(bare->polygon().size(), 3U);
}

TEST_F(MapInputHandlersTest, IntersectionSnapsWithinThirtyUnitsAndTakesTheMouseTravel)
{
    domain::Location& from = AddLocation(QPointF(0, 0), QPointF(200, 0));
    domain::Location& to = AddLocation(QPointF(0, 150), QPointF(200, 150));
    struct Case {
        double releaseY;
        bool created;
    };
    // The outline of `to` runs 5 units below its centre line, at y 145.
    for (const Case& c : {Case{145 - 25, true}, Case{145 - 35, false}}) {
        // Counted anew for each case, because the first case leaves its intersection in the
        // project.
        const std::size_t before = from.GetIntersections(true, true).size();
        ASSERT_TRUE(m_view.InsertObject(domain::Intersection::GetStaticClassId()));
        const QPoint press = Pixel(50, 0);
        const QPoint release = Pixel(120, c.releaseY);
        QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, press);
        // The event names no button as its cause but the left one as held, which makes the move a
        // drag.
        QMouseEvent move(QEvent::MouseMove, release, Scene().mapToGlobal(release), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&Scene(), &move);
        QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, release);
        ASSERT_EQ(from.GetIntersections(true, true).size(), before + (c.created ? 1 : 0)) << c.releaseY;
        if (c.created) {
            const domain::Intersection* intersection = nullptr;
            for (const domain::Intersection* candidate : from.GetIntersections(true, true)) {
                intersection = candidate;
            }
            EXPECT_EQ(intersection->locationTo(), &to);
            EXPECT_TRUE(intersection->twoWay());
            const QPointF a = Scene().MapToScene(press);
            const QPointF b = Scene().MapToScene(release);
            // The length is the distance dragged, not the gap between the locations: from (50, 0)
            // to (120, 120) it is about 138.9.
            EXPECT_NEAR(intersection->length(), std::hypot(b.x() - a.x(), b.y() - a.y()), 1e-3);
            // `to` starts at x 0 and is stationed by its length, so a release at x 120 falls on
            // station 120.
            EXPECT_NEAR(intersection->stationTo(), 120.0, 1.0);
        }
    }
}

TEST_F(MapInputHandlersTest, PressAwayFromEveryLocationEndsTheIntersectionMode)
{
    AddLocation(QPointF(0, 0), QPointF(200, 0));
    ASSERT_TRUE(m_view.InsertObject(domain::Intersection::GetStaticClassId()));
    ASSERT_NE(dynamic_cast<IntersectionInputHandler*>(m_view.GetInputHandler()), nullptr);
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, Pixel(100, 100));
    // Checked before the release: the press alone, 95 units from the outline, already ends the
    // mode.
    EXPECT_EQ(dynamic_cast<IntersectionInputHandler*>(m_view.GetInputHandler()), nullptr);
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, Pixel(100, 100));
}

}  // namespace
}  // namespace mw::gui
