#pragma once

#include <QGraphicsItem>

namespace mw::presentation {
class Line;
}

namespace mw::gui {

class SceneWidget;

/// Stand-in: the scene item of a drawn line object, placed by the graphical view. It
/// draws nothing yet and has no extent.
class LineGraphicsItem : public QGraphicsItem {
public:
    LineGraphicsItem(presentation::Line* object, SceneWidget* sceneWidget, QGraphicsItem* parent) : QGraphicsItem(parent), m_object(object), m_sceneWidget(sceneWidget) {}

    presentation::Line* GetObject() const { return m_object; }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

private:
    presentation::Line* m_object = nullptr;
    SceneWidget* m_sceneWidget = nullptr;
};

}  // namespace mw::gui
