#pragma once

#include <QRectF>

#include "gui/graphics/MapGraphicsItem.h"

namespace mw::presentation {
class WmsMap;
}

namespace mw::gui {

/// A map-service layer over its box of the world, converted into the project's coordinate
/// system; a box that cannot be converted leaves the item empty, and it draws nothing.
class WmsMapGraphicsItem : public MapGraphicsItem {
public:
    /// The map is not owned.
    WmsMapGraphicsItem(presentation::WmsMap* map, SceneWidget* sceneWidget, QGraphicsItem* parent);
    ~WmsMapGraphicsItem() override;

    presentation::WmsMap* GetObject() const { return m_map; }

    void Draw(const serialization::ObjectIdType& mapId, QPainter& painter, bool grayscale, double scale,
              bool wait) override;
    QRectF boundingRect() const override;

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    presentation::WmsMap* m_map = nullptr;
    QRectF m_bounds;
};

}  // namespace mw::gui
