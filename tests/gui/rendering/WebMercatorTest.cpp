#include <cmath>

#include <gtest/gtest.h>

#include "gui/rendering/WebMercator.h"

namespace mw::gui {
namespace {

constexpr double kTopLatitude = 85.0511287798066;

TEST(WebMercatorTest, TileEdgesAndIndices)
{
    EXPECT_EQ(LongitudeToTileX(180, 3), 8);
    EXPECT_EQ(LongitudeToTileX(-180, 3), 0);
    EXPECT_EQ(LongitudeToTileX(0.1, 1), 1);
    EXPECT_EQ(LatitudeToTileY(kTopLatitude - 1e-9, 4), 0);
    EXPECT_EQ(LatitudeToTileY(-1, 1), 1);
    EXPECT_EQ(LatitudeToTileY(1, 1), 0);
    for (const int z : {0, 1, 7, 20}) {
        EXPECT_NEAR(TileYToLatitude(0, z), kTopLatitude, 1e-12) << z;
        EXPECT_NEAR(TileYToLatitude(1 << z, z), -kTopLatitude, 1e-12) << z;
    }
    EXPECT_DOUBLE_EQ(TileXToLongitude(3, 2), 90);
    EXPECT_NEAR(TileYToLatitude(1, 1), 0, 1e-12);
    // Round trip through the centre of a tile.
    const double longitude = (TileXToLongitude(37, 7) + TileXToLongitude(38, 7)) / 2;
    const double latitude = (TileYToLatitude(91, 7) + TileYToLatitude(92, 7)) / 2;
    EXPECT_EQ(LongitudeToTileX(longitude, 7), 37);
    EXPECT_EQ(LatitudeToTileY(latitude, 7), 91);
    // Poles and beyond stay defined; the caller clamps.
    EXPECT_LT(LatitudeToTileY(90, 5), 0);
    EXPECT_GT(LatitudeToTileY(-90, 5), 31);
}

TEST(WebMercatorTest, ZoomLevelMatchesTheViewsPixelDensity)
{
    // The whole world on 256 pixels with 256-pixel tiles.
    EXPECT_EQ(GetTileZoomLevel(180, kTopLatitude, -180, -kTopLatitude, 256, 256, 256, 256), 0);
    EXPECT_EQ(GetTileZoomLevel(180, kTopLatitude, -180, -kTopLatitude, 512, 512, 256, 256), 1);
    // The coarser axis decides: twice the pixels across but not down.
    EXPECT_EQ(GetTileZoomLevel(180, kTopLatitude, -180, -kTopLatitude, 1024, 256, 256, 256), 0);
    // A quarter of the world's width on 257 pixels needs more than zoom 2.
    EXPECT_EQ(GetTileZoomLevel(90, kTopLatitude, 0, -kTopLatitude, 257, 100000, 256, 256), 3);
    // West above east runs across the antimeridian.
    EXPECT_EQ(GetTileZoomLevel(-170, 10, 170, -10, 256, 100000, 256, 256),
              GetTileZoomLevel(20, 10, 0, -10, 256, 100000, 256, 256));
    // A degenerate view gives a defined level.
    const int zoom = GetTileZoomLevel(10, 10, 10, 10, 256, 256, 256, 256);
    EXPECT_GE(zoom, 0);
}

TEST(WebMercatorTest, TilePolygonRunsFromTheNorthWestClockwise)
{
    const std::optional<QPolygonF> geographic = MakeTilePolygon(1, 0, 1, "EPSG:4326");
    ASSERT_TRUE(geographic);
    ASSERT_EQ(geographic->size(), 4);
    EXPECT_NEAR(geographic->at(0).x(), 0, 1e-9);
    EXPECT_NEAR(geographic->at(0).y(), kTopLatitude, 1e-9);
    EXPECT_NEAR(geographic->at(2).x(), 180, 1e-9);
    EXPECT_NEAR(geographic->at(2).y(), 0, 1e-9);

    const std::optional<QPolygonF> mercator = MakeTilePolygon(0, 0, 0, "EPSG:3857");
    ASSERT_TRUE(mercator);
    constexpr double kHalfWorld = 20037508.342789244;
    const QPointF expected[] = {{-kHalfWorld, kHalfWorld}, {kHalfWorld, kHalfWorld}, {kHalfWorld, -kHalfWorld},
                                {-kHalfWorld, -kHalfWorld}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(mercator->at(i).x(), expected[i].x(), 1e-3) << i;
        EXPECT_NEAR(mercator->at(i).y(), expected[i].y(), 1e-3) << i;
    }
    EXPECT_FALSE(MakeTilePolygon(0, 0, 0, "EPSG:0").has_value());
}

}  // namespace
}  // namespace mw::gui
