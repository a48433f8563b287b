/*
 * Checks the extent, mouse behaviour and attribution of the scene items that draw web map layers.
 * The fixture puts layer objects into a real project inside transactions, and the tests then build
 * items straight from those layers and the view's scene widget. The layer and the project's
 * coordinate system must be set before an item is built, because the tests read what the item
 * worked out from them. Expected metre positions come from a separate Mercator formula here, so
 * the items are not compared with their own arithmetic.
 */
#include <cmath>

#include <QGraphicsScene>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestGraphicalView.h"
#include "domain/project/Project.h"
#include "geometry/Box.h"
#include "gui/graphics/TileMapGraphicsItem.h"
#include "gui/graphics/WmsMapGraphicsItem.h"
#include "gui/rendering/WebMercator.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/graphics/WmsMap.h"

namespace mw::gui {
namespace {

using test::TestGraphicalView;

/// Web Mercator's easting and northing of a longitude and latitude on the sphere.
QPointF Mercator(double longitude, double latitude)
{
    // Easting is linear in longitude: 10 degrees give about 1113194.9 metres and 180 degrees about
    // 20037508.3. Northing runs to infinity towards the poles, so pass only latitudes strictly
    // between -90 and 90.
    constexpr double radius = 6378137.0;
    const double pi = 3.141592653589793;
    return QPointF(radius * longitude / 180 * pi, radius * std::log(std::tan(pi / 4 + latitude / 360 * pi)));
}

// Top is the smaller y, which for a map box is its southern edge. Expected rects are therefore
// built from the south-west corner to the north-east one, which keeps their width and height
// positive.
void ExpectNear(const QRectF& actual, const QRectF& expected, double tolerance)
{
    EXPECT_NEAR(actual.left(), expected.left(), tolerance);
    EXPECT_NEAR(actual.right(), expected.right(), tolerance);
    EXPECT_NEAR(actual.top(), expected.top(), tolerance);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), tolerance);
}

class MapGraphicsItemTest : public test::GuiTest {
protected:
    // Tests start in a metre-based system, and those that need another one switch it before
    // building the item they check.
    MapGraphicsItemTest() { SetCoordinateSystem("EPSG:3857"); }

    void SetCoordinateSystem(const std::string& id)
    {
        InTransaction([&] { Project().coordinateSystem.Set(id); });
    }

    // Bounds are in degrees whatever the project's system is. The pointer is filled inside the
    // lambda, which has to run before the return dereferences it.
    presentation::WmsMap& AddWmsMap(double west, double south, double east, double north)
    {
        presentation::WmsMap* map = nullptr;
        InTransaction([&] {
            map = new presentation::WmsMap(*m_view.GetViewSettings());
            map->NotifyCreated();
            map->westBoundLongitude.Set(west);
            map->southBoundLatitude.Set(south);
            map->eastBoundLongitude.Set(east);
            map->northBoundLatitude.Set(north);
        });
        return *map;
    }

    // Runs setUp inside the transaction that creates the map, so creation and settings form one
    // change. An empty setUp leaves the map with its defaults.
    template <class F>
    presentation::TileMap& AddTileMap(F&& setUp)
    {
        presentation::TileMap* map = nullptr;
        InTransaction([&] {
            map = new presentation::TileMap(*m_view.GetViewSettings());
            map->NotifyCreated();
            setUp(*map);
        });
        return *map;
    }

    SceneWidget& Scene() { return m_view.GetSceneWidget(); }

    // Outlives the items, which are locals of the test bodies and hold on to its scene widget.
    TestGraphicalView m_view{1};
};

TEST_F(MapGraphicsItemTest, MapServiceLayerCoversItsBoxCutToTheWorldInTheProjectsSystem)
{
    WmsMapGraphicsItem inside(&AddWmsMap(-10, -20, 10, 20), &Scene(), nullptr);
    ExpectNear(inside.boundingRect(), QRectF(Mercator(-10, -20), Mercator(10, 20)), 1e-3);
    // Twice the easting of 10 degrees, about 2226389.8 metres.
    EXPECT_NEAR(inside.GetWidth(), 2 * Mercator(10, 0).x(), 1e-3);

    SetCoordinateSystem("EPSG:4326");
    // West -200 is cut to -180 and south -95 to -90, while east 10 and north 50 stay. The units
    // are now degrees, hence the much smaller tolerance.
    WmsMapGraphicsItem beyond(&AddWmsMap(-200, -95, 10, 50), &Scene(), nullptr);
    ExpectNear(beyond.boundingRect(), QRectF(QPointF(-180, -90), QPointF(10, 50)), 1e-9);
}

TEST_F(MapGraphicsItemTest, LayersThatCannotBeConvertedAreEmpty)
{
    // Both layers are created once, under the fixture's valid system. Only the items are rebuilt
    // for each id, so an empty rect comes from the project's system and not from the layer.
    presentation::WmsMap& wms = AddWmsMap(-10, -20, 10, 20);
    presentation::TileMap& tiles = AddTileMap([](presentation::TileMap&) {});
    for (const char* id : {"", "EPSG:999999"}) {
        SetCoordinateSystem(id);
        const WmsMapGraphicsItem wmsItem(&wms, &Scene(), nullptr);
        EXPECT_TRUE(wmsItem.boundingRect().isEmpty()) << id;
        const TileMapGraphicsItem tileItem(&tiles, &Scene(), nullptr);
        EXPECT_TRUE(tileItem.boundingRect().isEmpty()) << id;
    }
}

TEST_F(MapGraphicsItemTest, LockedLayersTakeNoClicksAndNoLayerMoves)
{
    presentation::WmsMap& map = AddWmsMap(-10, -20, 10, 20);
    // Nothing has set the lock yet, so this also pins down that a new map starts locked.
    WmsMapGraphicsItem locked(&map, &Scene(), nullptr);
    EXPECT_FALSE(locked.flags().testFlag(QGraphicsItem::ItemIsSelectable));
    EXPECT_EQ(locked.acceptedMouseButtons(), Qt::NoButton);
    InTransaction([&] { map.locked.Set(false); });
    // A second item is built after unlocking, and the first is not asked again, so the test makes
    // no claim about live updates.
    WmsMapGraphicsItem unlocked(&map, &Scene(), nullptr);
    EXPECT_TRUE(unlocked.flags().testFlag(QGraphicsItem::ItemIsSelectable));
    EXPECT_FALSE(unlocked.flags().testFlag(QGraphicsItem::ItemIsMovable));
    EXPECT_TRUE(unlocked.acceptedMouseButtons().testFlag(Qt::LeftButton));
    EXPECT_TRUE(unlocked.acceptedMouseButtons().testFlag(Qt::RightButton));
}

TEST_F(MapGraphicsItemTest, TileAreaIsTheMapsOwnBoxOrTheSystemsAreaCutToWebTiles)
{
    struct Case {
        const char* name;
        // When false, the four bounds are never written to the map and the zeros in the table mean
        // nothing.
        bool custom;
        double west, south, east, north;
        geometry::Box expected;
    };
    // The latitude where the square of web tiles ends, about 85.05 degrees. A custom box from -89
    // to 89 is thus expected to shrink to about -85.05 to 85.05.
    const double top = GetMercatorMaxLatitude();
    const Case cases[] = {
        {"system's area of use", false, 0, 0, 0, 0, geometry::Box(-180, -top, 180, top, true)},
        {"custom", true, 20, 50, 30, 60, geometry::Box(20, 50, 30, 60, true)},
        {"custom beyond the poles", true, -10, -89, 10, 89, geometry::Box(-10, -top, 10, top, true)},
        // Across the antimeridian: the 20 degrees round 180, not the 340 between.
        {"custom across the antimeridian", true, 170, -10, -170, 10, geometry::Box(170, -10, 180, 10, true)},
    };
    for (const Case& c : cases) {
        presentation::TileMap& map = AddTileMap([&](presentation::TileMap& tiles) {
            tiles.customAreaOfUse.Set(c.custom);
            if (c.custom) {
                tiles.westBoundLongitude.Set(c.west);
                tiles.southBoundLatitude.Set(c.south);
                tiles.eastBoundLongitude.Set(c.east);
                tiles.northBoundLatitude.Set(c.north);
            }
        });
        // The area comes back in degrees even though the id names a metre-based system.
        const geometry::Box area = GetTileMapArea(map, "EPSG:3857");
        EXPECT_NEAR(area.min.x, c.expected.min.x, 1e-9) << c.name;
        EXPECT_NEAR(area.min.y, c.expected.min.y, 1e-9) << c.name;
        EXPECT_NEAR(area.max.x, c.expected.max.x, 1e-9) << c.name;
        EXPECT_NEAR(area.max.y, c.expected.max.y, 1e-9) << c.name;
    }
    // The item, unlike the area above, is measured in the project's metres. Its edges lie some 20
    // million metres out, so a centimetre of tolerance is allowed.
    TileMapGraphicsItem world(&AddTileMap([](presentation::TileMap&) {}), &Scene(), nullptr);
    ExpectNear(world.boundingRect(), QRectF(Mercator(-180, -top), Mercator(180, top)), 1e-2);
}

TEST_F(MapGraphicsItemTest, OpenStreetMapLayersAlwaysShowOpenStreetMapsAttribution)
{
    presentation::TileMap& osm = AddTileMap([](presentation::TileMap& map) {
        // The address of the tiles decides the attribution here: the text set on the next line
        // must lose against it, while the other map's text is shown as given.
        map.url.Set("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
        map.SetProperty("mapAttribution", std::string("something else"));
    });
    presentation::TileMap& other = AddTileMap([](presentation::TileMap& map) {
        map.url.Set("https://tiles.example.org/{z}/{x}/{y}.png");
        map.SetProperty("mapAttribution", std::string("Example tiles"));
        map.SetProperty("mapAttributionLogo", std::string("data:image/png;base64,AAAA"));
    });
    const TileMapGraphicsItem osmItem(&osm, &Scene(), nullptr);
    const TileMapGraphicsItem otherItem(&other, &Scene(), nullptr);
    EXPECT_TRUE(osmItem.GetAttribution().contains(QStringLiteral("OpenStreetMap contributors")));
    EXPECT_TRUE(osmItem.GetAttribution().startsWith(QChar(0xa9)));
    EXPECT_EQ(otherItem.GetAttribution(), QStringLiteral("Example tiles"));
    EXPECT_EQ(otherItem.GetAttributionLogo(), QStringLiteral("data:image/png;base64,AAAA"));
    EXPECT_EQ(osmItem.GetAttributionLogo(), QString());
}

}  // namespace
}  // namespace mw::gui
