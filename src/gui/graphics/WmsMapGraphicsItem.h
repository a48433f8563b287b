#pragma once

#include <QGraphicsItem>

namespace mw::presentation {
class WmsMap;
}

namespace mw::gui {

class SceneWidget;

/// Stand-in: the scene item of a drawn wmsmap object, placed by the graphical view. It
/// draws nothing yet and has no extent.
class WmsMapGraphicsItem : public QGraphicsItem {
public:
    WmsMapGraphicsItem(presentation::WmsMap* object, SceneWidget* sceneWidget, QGraphicsItem* parent) : QGraphicsItem(parent), m_object(object), m_sceneWidget(sceneWidget) {}

    presentation::WmsMap* GetObject() const { return m_object; }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

private:
    presentation::WmsMap* m_object = nullptr;
    SceneWidget* m_sceneWidget = nullptr;
};

}  // namespace mw::gui
