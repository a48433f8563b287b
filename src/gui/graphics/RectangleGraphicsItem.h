#pragma once

#include "gui/graphics/GraphicsObjectItem.h"

namespace mw::presentation {
class Rectangle;
}

namespace mw::gui {

/// The scene item of a drawn rectangle, or a preview without object. The rect keeps the
/// order of its corners as dragged: its width or height may be negative.
class RectangleGraphicsItem : public GraphicsObjectItem {
    Q_OBJECT

public:
    /// The rectangle object is not owned.
    RectangleGraphicsItem(presentation::Rectangle* rectangle, SceneWidget* sceneWidget, QGraphicsItem* parent);
    RectangleGraphicsItem(const QRectF& rect, SceneWidget* sceneWidget, QGraphicsItem* parent);
    ~RectangleGraphicsItem() override;

    presentation::Rectangle* GetObject() const { return m_rectangle; }
    const QRectF& GetRectangle() const { return m_rect; }
    void SetRect(const QRectF& rect);

    /// Corner 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left (internal check "false"
    /// for others); moving a corner moves its two edges. Shared with the ellipse.
    static QPointF GetCorner(const QRectF& rect, int index);
    static void MoveCorner(QRectF& rect, int index, const QPointF& delta);

    QRectF GetRect() const override;
    int GetPointCount() const override;
    QPointF GetPoint(int index) const override;
    void MovePoint(int index, const QPointF& delta, const QPoint& screenDelta) override;
    void Move(const QPointF& delta, const QPoint& screenDelta) override;
    void CommitMove() const override;

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    /// Whether a paint draws nothing but the rect (no handles, no texture that follows the
    /// painter's transform), so that the scene may draw the item with DrawRect among others.
    bool IsDrawnInRuns() const;
    /// The rect as a paint draws it, on a painter without transform and with antialiasing;
    /// leaves the item's opacity, pen and brush set.
    void DrawRect(QPainter& painter) const;

private:
    QRectF m_rect;
    presentation::Rectangle* m_rectangle = nullptr;
};

}  // namespace mw::gui
