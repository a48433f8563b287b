#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "gui/rendering/TileMapClientBase.h"

namespace mw::gui {

/// Whether the template names the public OpenStreetMap standard tile server (its host is
/// the setting GetOpenStreetMapHost), with or without a subdomain, over http or https.
bool IsOpenStreetMapTileUrl(const QString& url);
/// That server's one canonical https template for every form of it; other templates as they are.
QString NormalizeTileUrl(const QString& url);

/// Tiles of a URL template with "{x}", "{y}", "{z}", "{s}" (subdomains) and "{q}" (quadkey).
/// Holds no mutable state: Get may run on any thread with an event loop.
class XyzClient : public QObject, public TileMapClientBase {
    Q_OBJECT
    Q_INTERFACES(mw::gui::TileMapClientBase)

public:
    /// The zoom levels in either order.
    XyzClient(const QString& urlTemplate, int tileWidth, int tileHeight, int zoom1, int zoom2,
              const QStringList& subdomains, QObject* parent);
    ~XyzClient() override;

    void Get(int x, int y, int z, const QObject& context, const std::function<void(QImage)>& callback) const override;
    int GetTileWidth() const override { return m_tileWidth; }
    int GetTileHeight() const override { return m_tileHeight; }
    int GetMinZoom() const override { return m_minZoom; }
    int GetMaxZoom() const override { return m_maxZoom; }

    /// The template filled for the tile, as Get requests it.
    QString MakeTileUrl(int x, int y, int z) const;

private:
    QString m_urlTemplate;
    int m_tileWidth;
    int m_tileHeight;
    int m_minZoom;
    int m_maxZoom;
    QStringList m_subdomains;
};

}  // namespace mw::gui
