#pragma once

#include <string>

#include <QRectF>
#include <QString>

#include "geometry/Box.h"
#include "gui/graphics/MapGraphicsItem.h"

namespace mw::presentation {
class TileMap;
}

namespace mw::gui {

/// A web tile layer over its area of use (the tile map's own, or the project's coordinate
/// system's), cut to the world of web tiles and converted into the project's coordinate
/// system once; an area that cannot be converted leaves the item empty, and it draws nothing.
class TileMapGraphicsItem : public MapGraphicsItem {
public:
    /// The tile map is not owned.
    TileMapGraphicsItem(presentation::TileMap* tileMap, SceneWidget* sceneWidget, QGraphicsItem* parent);
    ~TileMapGraphicsItem() override;

    presentation::TileMap* GetObject() const { return m_tileMap; }
    /// The text the map view shows for the layer: OpenStreetMap's own for its tile server,
    /// else the map's "mapAttribution".
    QString GetAttribution() const;
    /// The map's "mapAttributionLogo", a "data:image/png;base64," text or empty.
    QString GetAttributionLogo() const;

    void Draw(const serialization::ObjectIdType& mapId, QPainter& painter, bool grayscale, double scale,
              bool wait) override;
    QRectF boundingRect() const override;

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    presentation::TileMap* m_tileMap = nullptr;
    QRectF m_rect;
};

/// The area a tile layer covers in degrees: its own box (west above east crossing the
/// antimeridian) or the coordinate system's area of use, cut to the world of web tiles.
geometry::Box GetTileMapArea(const presentation::TileMap& tileMap, const std::string& coordinateSystem);

}  // namespace mw::gui
