/*
 * Answers tile requests through the base class's GetMap, turning the tile number into a box in
 * degrees.
 */
#include "gui/rendering/TiledWmsClient.h"

#include "gui/rendering/WebMercator.h"

namespace mw::gui {

TiledWmsClient::TiledWmsClient(const QString& url, QObject* parent) : WmsClient(url, parent) {}

TiledWmsClient::~TiledWmsClient() = default;

QRectF TiledWmsClient::GetTileBox(int x, int y, int z)
{
    // Rows count southward, so row y + 1 gives the south edge: tile (0, 0) at zoom 1 spans
    // longitudes -180 to 0 and latitudes 0 to about 85.05.
    const double north = TileYToLatitude(y, z);
    const double south = TileYToLatitude(y + 1, z);
    const double west = TileXToLongitude(x, z);
    const double east = TileXToLongitude(x + 1, z);
    return QRectF(QPointF(west, south), QPointF(east, north)).normalized();
}

void TiledWmsClient::Get(int x, int y, int z, const QObject& context, const std::function<void(QImage)>& callback) const
{
    GetMap(GetTileBox(x, y, z), QSize(GetTileWidth(), GetTileHeight()), QStringLiteral("EPSG:4326"), context, callback);
}

}  // namespace mw::gui
