/*
 * Checks the map view from its stored objects to its painted pixels. Tests add locations,
 * intersections, tasks or tile maps in a transaction, rebuild the scene, then query the items,
 * simulate the mouse or grab an image. Some build an item directly on a domain object and use it
 * without a rebuild. Edits go through a move followed by a commit, and the undo text shows whether
 * a step was recorded. Item pointers hold only until the scene is rebuilt, which a commit can
 * trigger, so values needed later are copied first.
 */
#include <cmath>
#include <set>

#include <QApplication>
#include <QDialog>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "graphics/TestGraphicalView.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/graphics/TileMapGraphicsItem.h"
#include "gui/map/MapView.h"
#include "gui/map/MapViewItems.h"
#include "gui/map/MapViewLocation.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"
#include "rendering/LoopbackServer.h"
#include "serialization/HistoryManager.h"

namespace mw::gui {
namespace {

// Collects the scene's items of type T, subclasses included, from the bottom of the stacking order
// to the top. The pointers are borrowed from the scene and dangle once it is rebuilt.
template <class T>
std::vector<T*> ItemsOf(QGraphicsScene& scene)
{
    std::vector<T*> result;
    for (QGraphicsItem* item : scene.items(Qt::AscendingOrder)) {
        if (auto* typed = dynamic_cast<T*>(item)) {
            result.push_back(typed);
        }
    }
    return result;
}

// Shows the view but neither refreshes it nor sets a view rectangle: tests that need items call
// Rebuild, and those that place pixels set the rectangle themselves.
class MapViewTest : public test::GuiTest {
    /// The dialogs that the views and their items open, as in the program.
    test::ScopedDialogHooks m_dialogHooks;

protected:
    MapViewTest()
    {
        // Set before the view is shown, in a transaction as with the other project changes here.
        InTransaction([&] { Project().coordinateSystem.Set("EPSG:3857"); });
        m_view.resize(500, 400);
        m_view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }

    /// A straight location of width 10 from `from` to `to`, stationed by its length.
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
        // No refresh here, so several objects can be added for one rebuild. Until Rebuild runs, a
        // test must not expect an item for this location.
        return *location;
    }

    // Refreshes the scene from the project, then runs the pending events, so that queued layout
    // and paint work is done before a test measures or clicks.
    void Rebuild()
    {
        m_view.Refresh();
        QCoreApplication::processEvents();
    }

    // Must precede `m_view`, whose initializer uses the manager; reverse destruction then removes
    // the view first.
    test::TestViewManagerHolder m_views;
    MapView m_view{m_views.viewManager};
};

TEST_F(MapViewTest, SceneRunsUpwardsAndKeepsItsAspect)
{
    EXPECT_TRUE(m_view.GetSceneWidget().IsVerticallyFlipped());
    EXPECT_TRUE(m_view.GetSceneWidget().GetKeepAspectRatio());
    EXPECT_EQ(m_view.GetViewSettings(), GetSettings()->mapViewSettings());
    // The prefix is the same one under which a task keeps its box's angle and distance.
    EXPECT_EQ(m_view.MakeSettingsKey(QStringLiteral("opacity")), QStringLiteral("MapView/opacity"));
}

TEST_F(MapViewTest, ContentsAreTheItemsWithMarginsOrTheMapsOrAFixedSquare)
{
    Rebuild();
    // With nothing to enclose, the contents fall back to a square of 2000 units centred on the
    // origin.
    EXPECT_EQ(m_view.GetContentsRect(), QRectF(QPointF(-1000, -1000), QPointF(1000, 1000)));

    presentation::TileMap* map = nullptr;
    InTransaction([&] {
        map = new presentation::TileMap(*m_view.GetViewSettings());
        map->NotifyCreated();
        // The four bounds below give the map a finite extent, from which its item takes its
        // rectangle.
        map->customAreaOfUse.Set(true);
        map->westBoundLongitude.Set(20.0);
        map->eastBoundLongitude.Set(30.0);
        map->southBoundLatitude.Set(50.0);
        map->northBoundLatitude.Set(60.0);
    });
    Rebuild();
    const std::vector<TileMapGraphicsItem*> tiles = ItemsOf<TileMapGraphicsItem>(m_view.GetScene());
    ASSERT_EQ(tiles.size(), 1U);
    const QRectF r = tiles[0]->boundingRect();
    const QRectF contents = m_view.GetContentsRect();
    // The margin is a twentieth of the size on each side: a map 200 wide would start 10 further
    // left and measure 220 in all.
    EXPECT_NEAR(contents.left(), r.left() - r.width() * 0.05, 1e-6);
    EXPECT_NEAR(contents.width(), r.width() * 1.1, 1e-6);
    EXPECT_NEAR(contents.height(), r.height() * 1.1, 1e-6);

    // Locations count, maps no longer do.
    AddLocation(QPointF(0, 0), QPointF(100, 0));
    Rebuild();
    const QRectF located = m_view.GetContentsRect();
    // The outline spans x 0 to 100, so the margin is 5 on each side: left -5, width 110. The far
    // larger tile map, still in the scene, no longer counts.
    EXPECT_NEAR(located.left(), -5.0, 1e-9);
    EXPECT_NEAR(located.width(), 110.0, 1e-9);
}

TEST_F(MapViewTest, LocationsIntersectionsAndTheirItemsInStackingOrder)
{
    domain::Location& a = AddLocation(QPointF(0, 0), QPointF(100, 0));
    domain::Location& b = AddLocation(QPointF(50, -50), QPointF(50, 50));
    domain::Location* bare = nullptr;
    InTransaction([&] {
        // This location has no geometry, so it gets no item: two location items are expected for
        // three locations, and the lookup by object gives null.
        bare = new domain::Location(Project());
        bare->NotifyCreated();
        (new domain::Intersection(a, 50.0, b, 50.0, 3.0, true))->NotifyCreated();
    });
    Rebuild();
    const std::vector<MapViewLocation*> locations = ItemsOf<MapViewLocation>(m_view.GetScene());
    ASSERT_EQ(locations.size(), 2U);
    const std::vector<MapViewIntersection*> lines = ItemsOf<MapViewIntersection>(m_view.GetScene());
    ASSERT_EQ(lines.size(), 1U);
    // Station 50 of `a` is (50, 0), and station 50 of `b`, which starts at (50, -50), is the same
    // point. The line has no length, yet its item exists.
    EXPECT_EQ(lines[0]->GetLine(), QLineF(QPointF(50, 0), QPointF(50, 0)));
    EXPECT_EQ(m_view.GetObjectItem(bare), nullptr);
    // Intersections lie above every location.
    for (MapViewLocation* location : locations) {
        EXPECT_LT(m_view.GetScene().items(Qt::AscendingOrder).indexOf(location),
                  m_view.GetScene().items(Qt::AscendingOrder).indexOf(lines[0]));
    }
}

TEST_F(MapViewTest, FindLocationItemAtTakesTheNearestOutlineWithinThirtyUnits)
{
    domain::Location& low = AddLocation(QPointF(0, 0), QPointF(100, 0));
    domain::Location& high = AddLocation(QPointF(0, 200), QPointF(100, 200));
    Rebuild();
    struct Case {
        QPointF point;
        const domain::Location* expected;
    };
    // The outlines are 5 units either side of the centre lines.
    const Case cases[] = {
        {{50, 0}, &low}, {{50, 30}, &low}, {{50, 40}, nullptr}, {{50, 170}, &high},
        {{130, 200}, &high}, {{140, 200}, nullptr}, {{50, 100}, nullptr},
    };
    // Distance is taken to the outline, and the limit is inclusive. Point (50, 30) is 25 from the
    // edge at y 5 and matches, (50, 40) is 35 away and does not. Beyond the end at x 100, (130,
    // 200) is exactly 30 away and still matches, while (140, 200) fails.
    for (const Case& c : cases) {
        MapViewLocation* item = FindLocationItemAt(m_view, c.point);
        EXPECT_EQ(item != nullptr ? item->GetLocation() : nullptr, c.expected) << c.point.x() << "," << c.point.y();
    }
    // The ignored item is passed over and shown again.
    auto* ignored = static_cast<MapViewLocation*>(m_view.GetObjectItem(&low));
    // With `low` ignored, the next candidate is `high`, whose edge at y 195 is out of reach, so
    // the answer is null.
    MapViewLocation* other = FindLocationItemAt(m_view, QPointF(50, 0), ignored);
    EXPECT_EQ(other, nullptr);
    EXPECT_TRUE(ignored->isVisible());
}

TEST_F(MapViewTest, PositionTextShowsEastingThenNorthingWithTheProjectsDecimals)
{
    // Two decimals pad 1234.5 to 1234.50 and -3 to -3.00.
    SetProjectSetting("decimalPlaces", 2);
    EXPECT_EQ(m_view.MakePositionIndicatorText(QPointF(1234.5, -3.0)),
              QStringLiteral("Easting (X): 1234.50\tNorthing (Y): -3.00"));
}

TEST_F(MapViewTest, TaskBoxKeepsItsPlaceRelativeToTheCentreLine)
{
    domain::Location& location = AddLocation(QPointF(0, 0), QPointF(0, 100));
    domain::Task* task = nullptr;
    InTransaction([&] {
        task = new domain::Task(Project());
        task->NotifyCreated();
        task->location.Set(&location);
    });
    // Station 50 lies halfway up the line, at (0, 50). With no place stored yet, the box is
    // centred on its anchor.
    MapViewTask box(*task, 50.0, m_view, nullptr);
    EXPECT_EQ(box.GetAnchor(), QPointF(0, 50));
    EXPECT_EQ(box.GetBoxCenter(), QPointF(0, 50));
    EXPECT_TRUE(box.GetSceneRect().isEmpty());
    // 100 units along the centre line, which runs north.
    box.Move(QPointF(0, 100), QPoint());
    // The commit writes the new place to the task as one undoable step.
    box.CommitMove();
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Move task box"));
    // The angle is measured from the direction of the centre line: a shift north along a line
    // running north gives 0. The default of -1 would show a property that was never written.
    EXPECT_NEAR(task->GetPropertyValue<double>("MapView/angle", -1.0), 0.0, 1e-12);
    EXPECT_NEAR(task->GetPropertyValue<double>("MapView/distance", -1.0), 100.0, 1e-12);

    // Turned to run east, the box follows the line.
    InTransaction([&] {
        location.centerline.Set(
            domain::Location::Centerline{{0.0, geometry::Point(0, 0)}, {100.0, geometry::Point(100, 0)}});
    });
    // A new box reads the stored angle and distance. Its anchor is now (50, 0), and 100 units at
    // angle 0 from the eastward line put the centre at (150, 0).
    MapViewTask turned(*task, 50.0, m_view, nullptr);
    EXPECT_NEAR(turned.GetBoxCenter().x(), 150.0, 1e-9);
    EXPECT_NEAR(turned.GetBoxCenter().y(), 0.0, 1e-9);
}

TEST_F(MapViewTest, LocationItemWithoutTasksTakesItsColourAndEditsItsCentreLine)
{
    domain::Location& location = AddLocation(QPointF(0, 0), QPointF(100, 0));
    // Built directly with an empty task list, so there are no status polygons and the fill is the
    // location's own colour.
    MapViewLocation item(location, {}, m_view, nullptr);
    EXPECT_TRUE(item.GetStatusPolygons().empty());
    EXPECT_EQ(item.GetFillBrush().color(), GetObjectColor(location, 1.0, false));
    EXPECT_DOUBLE_EQ(item.opacity(), 0.7);
    ASSERT_EQ(item.GetPointCount(), 2);
    EXPECT_EQ(item.GetPoint(1), QPointF(100, 0));
    EXPECT_TRUE(item.GetSceneRect().contains(QPointF(50, 0)));

    // A two-point centre line keeps its points: no step.
    const QString before = Doc().GetUndoText();
    // Removing either end would leave a single point, so the call must change nothing, and the
    // undo text stays as it was.
    item.RemovePoint(0);
    EXPECT_EQ(Doc().GetUndoText(), before);

    // Dragging a point reshapes the derived outline and is written back as one step.
    item.MovePoint(1, QPointF(0, 50), QPoint());
    // The second argument of MovePoint is an offset: (100, 0) plus (0, 50) gives (100, 50). The
    // outline already follows before the commit.
    EXPECT_TRUE(item.GetPolygon().boundingRect().contains(QPointF(99, 49)));
    item.CommitMove();
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Move location polygon"));
    // The centre line is ordered by station, so its last entry is the end point that was dragged.
    EXPECT_EQ(location.centerline().rbegin()->second, geometry::Point(100, 50));
}

TEST_F(MapViewTest, LocationItemIsHitAndFilledInsideItsOutlineOnly)
{
    domain::Location& location = AddLocation(QPointF(0, 0), QPointF(100, 0));
    Rebuild();
    SceneWidget& scene = m_view.GetSceneWidget();
    // About 3 pixels a unit: half a unit beside the outline lies within a drawn polygon's
    // band of 4.5 pixels, which a location does not have.
    scene.SetViewRect(QRectF(-10, -60, 120, 120));
    QCoreApplication::processEvents();
    auto* item = dynamic_cast<MapViewLocation*>(m_view.GetObjectItem(&location));
    ASSERT_NE(item, nullptr);
    // The hit shape has the bounds of the outline itself, with no band added around it for easier
    // picking.
    EXPECT_EQ(item->shape().boundingRect(), item->GetPolygon().boundingRect());

    struct Case {
        QPointF point;
        bool inside;
        /// At least 1.5 units (4.5 pixels) from the outline and the dashed centre line, where
        /// the paint shows the fill or white without antialiasing between.
        bool clear;
    };
    // The outline runs 5 units either side of the centre line, from x 0 to 100.
    const Case cases[] = {
        {{70, 3}, true, true},     {{30, -2.5}, true, true},   {{70, -4.5}, true, false},
        {{0.5, 4.5}, true, false}, {{70, 5.5}, false, false},  {{70, -5.5}, false, false},
        {{-0.5, 3}, false, false}, {{100.5, 3}, false, false}, {{70, 20}, false, true},
    };
    // One picture serves all the cases, taken after the events above have settled the new view
    // rectangle.
    const QImage shot = scene.grab().toImage();
    for (const Case& c : cases) {
        EXPECT_EQ(item->contains(c.point), c.inside) << c.point.x() << "," << c.point.y();
        // Point (70, 3) is 2 units from the edge and 3 from the centre line, so its pixel is plain
        // fill. Point (70, -4.5) is half a unit from the edge, where blending makes the colour
        // unreliable, and only the hit test is checked.
        if (c.clear) {
            const bool white = shot.pixelColor(scene.MapFromScene(c.point)) == QColor(Qt::white);
            EXPECT_EQ(white, !c.inside) << c.point.x() << "," << c.point.y();
        }
    }
}

TEST_F(MapViewTest, PressOnTheSelectedCentreLineInsertsAPointAndDragsIt)
{
    domain::Location& location = AddLocation(QPointF(0, 0), QPointF(100, 0));
    Rebuild();
    SceneWidget& scene = m_view.GetSceneWidget();
    scene.SetViewRect(QRectF(-10, -60, 120, 120));
    // The item must be selected before the pointer moves over it, as the insertion point is
    // offered on a selected centre line.
    m_view.SetSelection(ObjectSet{&location});
    QCoreApplication::processEvents();
    auto* item = dynamic_cast<MapViewLocation*>(m_view.GetObjectItem(&location));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isSelected());

    const QPoint on = scene.MapFromScene(QPointF(30, 0));
    const QPoint beside = scene.MapFromScene(QPointF(30, 20));
    // Hovering sets the insertion point that the press will use. Index 1 puts the new point
    // between the two existing ones.
    QTest::mouseMove(&scene, on);
    QCoreApplication::processEvents();
    ASSERT_EQ(item->GetInsertIndex(), 1);
    // Copied now, because `item` does not survive the commit on release.
    const double insertX = item->GetInsertPoint().x();
    EXPECT_NEAR(insertX, 30.0, 1.0);

    QTest::mousePress(&scene, Qt::LeftButton, Qt::NoModifier, on);
    // Sent with the left button marked as held, so that the move drags the new point.
    QMouseEvent move(QEvent::MouseMove, beside, scene.mapToGlobal(beside), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&scene, &move);
    QTest::mouseRelease(&scene, Qt::LeftButton, Qt::NoModifier, beside);
    // The commit rebuilt the scene: `item` is gone.
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Move objects"));
    const domain::Location::Centerline& centerline = location.centerline();
    ASSERT_EQ(centerline.size(), 3U);
    const auto middle = std::next(centerline.begin());
    // The station is fixed where the point was inserted, about 30, and does not change when the
    // point is dragged off the line. The position follows the mouse, and the end point stays put.
    EXPECT_NEAR(middle->first, insertX, 1e-9);
    EXPECT_NEAR(middle->second.y, scene.MapToScene(beside).y(), 1e-9);
    EXPECT_EQ(centerline.rbegin()->second, geometry::Point(100, 0));
}

TEST_F(MapViewTest, StripedBrushesHaveFivePixelsPerColourInRgbaOrder)
{
    // No colour gives no brush and one gives a plain fill; a texture is made from two colours on.
    EXPECT_EQ(MapViewLocation::MakeStripedBrush({}).style(), Qt::NoBrush);
    const QBrush one = MapViewLocation::MakeStripedBrush({QColor(Qt::red)});
    EXPECT_EQ(one.style(), Qt::SolidPattern);
    EXPECT_EQ(one.color(), QColor(Qt::red));
    const QBrush two = MapViewLocation::MakeStripedBrush({QColor(Qt::red), QColor(Qt::blue)});
    ASSERT_EQ(two.style(), Qt::TexturePattern);
    const QImage stripes = two.texture().toImage();
    // Two colours at five pixels each make a tile of 10 by 10: rows 0 to 4 hold the first band,
    // rows 5 to 9 the second.
    EXPECT_EQ(stripes.size(), QSize(10, 10));
    // Blue (0xff0000ff) sorts before red (0xffff0000).
    EXPECT_EQ(stripes.pixelColor(5, 2), QColor(Qt::blue));
    // Red was passed first but fills the second band, so the stripes do not depend on the order of
    // the arguments.
    EXPECT_EQ(stripes.pixelColor(5, 7), QColor(Qt::red));
    // For a rotation, m12 is the sine of the angle: the stripes are turned by 45 degrees.
    EXPECT_DOUBLE_EQ(two.transform().m12(), std::sin(3.141592653589793 / 4));
}

TEST_F(MapViewTest, CancelledMapInsertionLeavesTheProjectUnchanged)
{
    const std::size_t before = GetSettings()->mapViewSettings()->graphicsObjects().size();
    const QString undo = Doc().GetUndoText();
    // Queued before the insertion, which blocks in its dialog; the dialog's event loop then runs
    // this and cancels it.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    // Cancelling leaves InsertObject by an exception, so callers must expect one. The objects and
    // the undo text must be as before.
    EXPECT_ANY_THROW(m_view.InsertObject(presentation::TileMap::GetStaticClassId()));
    EXPECT_EQ(GetSettings()->mapViewSettings()->graphicsObjects().size(), before);
    EXPECT_EQ(Doc().GetUndoText(), undo);
}

TEST_F(MapViewTest, RendersLocationsIntersectionsTaskBoxesAndLoopbackTilesWithTheirAttribution)
{
    // Tiles come from a server inside the test process, so their colours are known.
    test::LoopbackServer server{test::ServeTile};
    InTransaction([&] {
        auto* map = new presentation::TileMap(*m_view.GetViewSettings());
        map->NotifyCreated();
        map->url.Set(server.GetUrl("/tiles/{z}/{x}/{y}.png").toStdString());
        map->maxZoom.Set(19);
        map->locked.Set(true);
        // The text holds angle brackets and an ampersand, characters with a meaning in HTML.
        map->SetProperty("mapAttribution", std::string("Loopback <tiles> & co"));
    });
    // Near (0, 0) of Web Mercator: tiles (2^z / 2 - 1, 2^z / 2 - 1) and their neighbours.
    domain::Location& road = AddLocation(QPointF(-400, -300), QPointF(400, 300));
    domain::Location& ramp = AddLocation(QPointF(-400, 300), QPointF(200, -300));
    // The road is 1000 long, so station 500 is its middle, (0, 0). The ramp is about 848.5 long,
    // so station 424 is close to its middle, (-100, 0). The intersection therefore has a visible
    // length of about 100.
    InTransaction([&] {
        road.width.Set(40.0);
        auto* task = new domain::Task(Project());
        task->NotifyCreated();
        task->location.Set(&road);
        // A quarter turn from the road's direction sets the task box 120 units to the side of the
        // road.
        task->SetProperty("MapView/distance", 120.0);
        task->SetProperty("MapView/angle", 1.5707963267948966);
        (new domain::Intersection(road, 500.0, ramp, 424.0, 3.0, false))->NotifyCreated();
    });
    Rebuild();
    // The rectangle leaves a margin round both locations, so the top-left corner sampled below
    // shows a tile or the white background.
    m_view.GetSceneWidget().ZoomToRect(QRectF(-600, -450, 1200, 900));
    ASSERT_FALSE(ItemsOf<MapViewIntersection>(m_view.GetScene()).empty());

    // The tiles arrive in the background; the first paints show what is cached.
    const QPoint corner(8, 8);
    QImage shot;
    // Each try grabs the widget again, which repaints it with the tiles that have arrived. A pixel
    // that is no longer white ends the wait; after ten seconds it gives up.
    const bool tiled = QTest::qWaitFor(
        [&] {
            shot = m_view.GetSceneWidget().grab().toImage();
            return shot.pixelColor(corner) != QColor(Qt::white);
        },
        10000);
    // Saved before `tiled` is asserted, so a run that timed out leaves a picture too. Without the
    // variable nothing is written.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_view.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/mapview.png"));
    }
    ASSERT_TRUE(tiled);
    // At zoom 16 the world is 65536 tiles across, each about 611 units wide, and the origin is the
    // corner between tiles 32767 and 32768.
    const int zoom = 16;
    bool tileColour = false;
    // Tries columns and rows 32766 to 32769, since the exact tile under the corner depends on the
    // size of the widget. The search stops at the first match.
    for (int dx = -2; dx <= 1 && !tileColour; ++dx) {
        for (int dy = -2; dy <= 1 && !tileColour; ++dy) {
            tileColour = shot.pixelColor(corner) == test::TileColor((1 << (zoom - 1)) + dx, (1 << (zoom - 1)) + dy, zoom);
        }
    }
    // The attribution block sits in the bottom-right corner on white.
    const QSize size = shot.size();
    EXPECT_EQ(shot.pixelColor(size.width() - 2, size.height() - 2), QColor(Qt::white));
    // The requests confirm that the view asked this server for its tiles.
    EXPECT_FALSE(server.GetRequests().empty());
    EXPECT_TRUE(tileColour) << shot.pixelColor(corner).name().toStdString();
}

}  // namespace
}  // namespace mw::gui
