#pragma once

#include <optional>
#include <string>

#include <QPolygonF>

namespace mw::gui {

// Web Mercator tiles: at zoom z the world is cut into 2^z x 2^z tiles, columns counted
// east from longitude -180, rows south from the top latitude of about 85.05.

/// The world of web tiles: 180 degrees east and west, atan(sinh(pi)) in degrees north and
/// south (85.0511287798066).
double GetMercatorMaxLongitude();
double GetMercatorMaxLatitude();
/// The column of the longitude, truncated toward zero; 180 gives 2^z, one past the last.
int LongitudeToTileX(double longitude, int z);
/// The row of the latitude, truncated toward zero.
int LatitudeToTileY(double latitude, int z);
/// The west edge of column x.
double TileXToLongitude(int x, int z);
/// The north edge of row y.
double TileYToLatitude(int y, int z);
/// The north-west corner of tile (x, y) in `coordinateSystem`; no value when it cannot be
/// converted.
std::optional<QPointF> MakeTileCorner(int x, int y, int z, const std::string& coordinateSystem);
/// The tile's corners north-west, north-east, south-east, south-west in `coordinateSystem`;
/// no value when a corner cannot be converted, so that the tile is not drawn.
std::optional<QPolygonF> MakeTilePolygon(int x, int y, int z, const std::string& coordinateSystem);
/// The lowest zoom at which tiles of `tileWidth` x `tileHeight` pixels are at least as fine
/// as a view of `width` x `height` pixels over the area, the lower of the two axes. Not
/// clamped to any source's range.
int GetTileZoomLevel(double east, double north, double west, double south, int width, int height, int tileWidth,
                     int tileHeight);

}  // namespace mw::gui
