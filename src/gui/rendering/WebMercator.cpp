/*
 * Converts between degrees and web tile numbers, places tile corners in the project's coordinate
 * system and picks the zoom for a view. The corner functions go from tile number to degrees and
 * from there to the project's system. The functions keep no state.
 */
#include "gui/rendering/WebMercator.h"

#include <algorithm>
#include <cmath>

#include "geometry/CoordinateSystemManager.h"

namespace mw::gui {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr const char* kGeographic = "EPSG:4326";

double ToRadians(double degrees)
{
    return degrees / 180 * kPi;
}

double ToDegrees(double radians)
{
    return radians / kPi * 180;
}

/// Truncation toward zero that stays defined for values no int holds.
int TruncateToInt(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

/// Zoom levels far beyond any tile source; keeps ceil(log2(...)) of degenerate views defined.
int ClampZoom(double zoom)
{
    if (std::isnan(zoom)) {
        return 0;
    }
    return static_cast<int>(std::clamp(zoom, -64.0, 64.0));
}

// Half the Mercator ordinate, from -pi/2 to pi/2, so the world's height is the pi that
// GetTileZoomLevel divides by. At a pole the logarithm is infinite and the clamp brings it back to
// the edge.
double MercatorOrdinate(double latitude)
{
    const double s = std::sin(ToRadians(latitude));
    const double m = std::log((1 + s) / (1 - s)) / 2;
    return std::clamp(m, -kPi, kPi) / 2;
}

}  // namespace

double GetMercatorMaxLongitude()
{
    return 180.0;
}

double GetMercatorMaxLatitude()
{
    return ToDegrees(std::atan(std::sinh(kPi)));
}

int LongitudeToTileX(double longitude, int z)
{
    return TruncateToInt(std::ldexp(1.0, z) * ((longitude + 180) / 360));
}

int LatitudeToTileY(double latitude, int z)
{
    // The asinh term is pi at the top edge and -pi at the bottom; the division by -kPi turns it to
    // count southward. The equator at zoom 1 gives 2 * 0.5 = row 1.
    return TruncateToInt(std::ldexp(1.0, z) * ((std::asinh(std::tan(ToRadians(latitude))) / -kPi + 1) * 0.5));
}

double TileXToLongitude(int x, int z)
{
    return x / std::ldexp(1.0, z) * 360 - 180;
}

double TileYToLatitude(int y, int z)
{
    return ToDegrees(std::atan(std::sinh((1 - 2 * y / std::ldexp(1.0, z)) * kPi)));
}

std::optional<QPointF> MakeTileCorner(int x, int y, int z, const std::string& coordinateSystem)
{
    const geometry::Point corner(TileXToLongitude(x, z), TileYToLatitude(y, z));
    // The corner is already in these degrees, longitude as x, so no conversion is needed.
    if (coordinateSystem == kGeographic) {
        return QPointF(corner.x, corner.y);
    }
    const std::optional<geometry::Point> point =
        geometry::CoordinateSystemManager::GetInstance().TryFromGeographic(coordinateSystem, corner);
    if (!point) {
        return std::nullopt;
    }
    return QPointF(point->x, point->y);
}

std::optional<QPolygonF> MakeTilePolygon(int x, int y, int z, const std::string& coordinateSystem)
{
    QPolygonF polygon;
    for (const QPoint corner : {QPoint(x, y), QPoint(x + 1, y), QPoint(x + 1, y + 1), QPoint(x, y + 1)}) {
        const std::optional<QPointF> point = MakeTileCorner(corner.x(), corner.y(), z, coordinateSystem);
        if (!point) {
            return std::nullopt;
        }
        polygon << *point;
    }
    return polygon;
}

int GetTileZoomLevel(double east, double north, double west, double south, int width, int height, int tileWidth,
                     int tileHeight)
{
    const double dy = MercatorOrdinate(north) - MercatorOrdinate(south);
    double dlon = east - west;
    // The area crosses the 180 degree meridian: west 170 and east -170 give -340 + 360 = 20
    // degrees.
    if (dlon < 0) {
        dlon += 360;
    }
    const auto log2 = [](double v) { return std::log(v) / 0.6931471805599453; };
    // 1000 pixels over 90 degrees with 256 pixel tiles: 3.906 / 0.25 = 15.6, whose log2 of 3.97
    // rounds up to zoom 4. An extent of zero divides to infinity, which ClampZoom makes 64, so the
    // other axis decides.
    const double zx = std::ceil(log2((static_cast<double>(width) / tileWidth) / (dlon / 360)));
    const double zy = std::ceil(log2((static_cast<double>(height) / tileHeight) / (dy / kPi)));
    return std::min(ClampZoom(zx), ClampZoom(zy));
}

}  // namespace mw::gui
