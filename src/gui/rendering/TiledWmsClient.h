#pragma once

#include "gui/rendering/TileMapClientBase.h"
#include "gui/rendering/WmsClient.h"

namespace mw::gui {

/// A map service asked for one 256 x 256 image per Web Mercator tile, in WGS 84, so that
/// the tile caches can reuse the images as the view moves.
class TiledWmsClient : public WmsClient, public TileMapClientBase {
    Q_OBJECT
    Q_INTERFACES(mw::gui::TileMapClientBase)

public:
    TiledWmsClient(const QString& url, QObject* parent);
    ~TiledWmsClient() override;

    void Get(int x, int y, int z, const QObject& context, const std::function<void(QImage)>& callback) const override;
    int GetTileWidth() const override { return 256; }
    int GetTileHeight() const override { return 256; }
    int GetMinZoom() const override { return 0; }
    int GetMaxZoom() const override { return 20; }

    /// The tile's box in degrees: x west, y south, width and height east and north of them.
    static QRectF GetTileBox(int x, int y, int z);
};

}  // namespace mw::gui
