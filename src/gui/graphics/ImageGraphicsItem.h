#pragma once

#include <QGraphicsItem>

namespace mw::presentation {
class Image;
}

namespace mw::gui {

class SceneWidget;

/// Stand-in: the scene item of a drawn image object, placed by the graphical view. It
/// draws nothing yet and has no extent.
class ImageGraphicsItem : public QGraphicsItem {
public:
    ImageGraphicsItem(presentation::Image* object, SceneWidget* sceneWidget, bool imageSpace, QGraphicsItem* parent) : QGraphicsItem(parent), m_object(object), m_sceneWidget(sceneWidget), m_imageSpace(imageSpace) {}

    presentation::Image* GetObject() const { return m_object; }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

private:
    presentation::Image* m_object = nullptr;
    SceneWidget* m_sceneWidget = nullptr;
    bool m_imageSpace = false;
};

}  // namespace mw::gui
