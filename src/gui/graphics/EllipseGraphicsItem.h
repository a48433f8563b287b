#pragma once

#include "gui/graphics/GraphicsObjectItem.h"

namespace mw::presentation {
class Ellipse;
}

namespace mw::gui {

/// The scene item of a drawn ellipse, or a preview without object: the ellipse inscribed in
/// a rect that keeps the order of its corners as dragged. Its handles are the rect's corners.
class EllipseGraphicsItem : public GraphicsObjectItem {
    Q_OBJECT

public:
    /// The ellipse object is not owned.
    EllipseGraphicsItem(presentation::Ellipse* ellipse, SceneWidget* sceneWidget, QGraphicsItem* parent);
    EllipseGraphicsItem(const QRectF& rect, SceneWidget* sceneWidget, QGraphicsItem* parent);
    ~EllipseGraphicsItem() override;

    presentation::Ellipse* GetObject() const { return m_ellipse; }
    const QRectF& GetRectangle() const { return m_rect; }
    void SetRect(const QRectF& rect);

    QRectF GetRect() const override;
    int GetPointCount() const override;
    QPointF GetPoint(int index) const override;
    void MovePoint(int index, const QPointF& delta, const QPoint& screenDelta) override;
    void Move(const QPointF& delta, const QPoint& screenDelta) override;
    void CommitMove() const override;

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF m_rect;
    presentation::Ellipse* m_ellipse = nullptr;
};

}  // namespace mw::gui
