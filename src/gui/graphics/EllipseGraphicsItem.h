#pragma once

#include <QGraphicsItem>

namespace mw::presentation {
class Ellipse;
}

namespace mw::gui {

class SceneWidget;

/// Stand-in: the scene item of a drawn ellipse object, placed by the graphical view. It
/// draws nothing yet and has no extent.
class EllipseGraphicsItem : public QGraphicsItem {
public:
    EllipseGraphicsItem(presentation::Ellipse* object, SceneWidget* sceneWidget, QGraphicsItem* parent) : QGraphicsItem(parent), m_object(object), m_sceneWidget(sceneWidget) {}

    presentation::Ellipse* GetObject() const { return m_object; }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

private:
    presentation::Ellipse* m_object = nullptr;
    SceneWidget* m_sceneWidget = nullptr;
};

}  // namespace mw::gui
