#pragma once

#include <QGraphicsItem>

namespace mw::presentation {
class Polygon;
}

namespace mw::gui {

class SceneWidget;

/// Stand-in: the scene item of a drawn polygon object, placed by the graphical view. It
/// draws nothing yet and has no extent.
class PolygonGraphicsItem : public QGraphicsItem {
public:
    PolygonGraphicsItem(presentation::Polygon* object, SceneWidget* sceneWidget, QGraphicsItem* parent) : QGraphicsItem(parent), m_object(object), m_sceneWidget(sceneWidget) {}

    presentation::Polygon* GetObject() const { return m_object; }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

private:
    presentation::Polygon* m_object = nullptr;
    SceneWidget* m_sceneWidget = nullptr;
};

}  // namespace mw::gui
