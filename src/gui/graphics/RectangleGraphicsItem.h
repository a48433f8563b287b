#pragma once

#include <QGraphicsItem>

namespace mw::presentation {
class Rectangle;
}

namespace mw::gui {

class SceneWidget;

/// Stand-in: the scene item of a drawn rectangle object, placed by the graphical view. It
/// draws nothing yet and has no extent.
class RectangleGraphicsItem : public QGraphicsItem {
public:
    RectangleGraphicsItem(presentation::Rectangle* object, SceneWidget* sceneWidget, QGraphicsItem* parent) : QGraphicsItem(parent), m_object(object), m_sceneWidget(sceneWidget) {}

    presentation::Rectangle* GetObject() const { return m_object; }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

private:
    presentation::Rectangle* m_object = nullptr;
    SceneWidget* m_sceneWidget = nullptr;
};

}  // namespace mw::gui
