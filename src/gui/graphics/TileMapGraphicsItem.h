#pragma once

#include <QGraphicsItem>

namespace mw::presentation {
class TileMap;
}

namespace mw::gui {

class SceneWidget;

/// Stand-in: the scene item of a drawn tilemap object, placed by the graphical view. It
/// draws nothing yet and has no extent.
class TileMapGraphicsItem : public QGraphicsItem {
public:
    TileMapGraphicsItem(presentation::TileMap* object, SceneWidget* sceneWidget, QGraphicsItem* parent) : QGraphicsItem(parent), m_object(object), m_sceneWidget(sceneWidget) {}

    presentation::TileMap* GetObject() const { return m_object; }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

private:
    presentation::TileMap* m_object = nullptr;
    SceneWidget* m_sceneWidget = nullptr;
};

}  // namespace mw::gui
