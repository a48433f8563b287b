#pragma once

#include <QPainterPath>
#include <QPolygonF>

#include "gui/graphics/GraphicsObjectItem.h"

namespace mw::presentation {
class Polygon;
}

namespace mw::gui {

/// The scene item of a drawn polygon, or of a bare polygon without object. It is hit inside
/// and within 4.5 pixels of its outline; while selected, a click near an edge inserts a
/// point there and drags it, a click on a point's handle removes the point.
class PolygonGraphicsItem : public GraphicsObjectItem {
    Q_OBJECT

public:
    /// The polygon object is not owned.
    PolygonGraphicsItem(presentation::Polygon* polygon, SceneWidget* sceneWidget, QGraphicsItem* parent);
    PolygonGraphicsItem(const QPolygonF& points, SceneWidget* sceneWidget, QGraphicsItem* parent);
    ~PolygonGraphicsItem() override;

    presentation::Polygon* GetObject() const { return m_polygon; }
    const QPolygonF& GetPolygon() const { return m_points; }
    /// Replaces the points only; the caller refreshes the geometry.
    void SetPolygon(const QPolygonF& points);
    /// Where a click would insert a point; index -1 offers none. Repaints on a change.
    void SetInsertPoint(const QPointF& point, int index);
    const QPointF& GetInsertPoint() const { return m_insertPoint; }
    int GetInsertIndex() const { return m_insertIndex; }

    void UpdateGeometry(const QTransform& viewTransform) override;
    QRectF GetRect() const override;
    int GetPointCount() const override;
    QPointF GetPoint(int index) const override;
    void MovePoint(int index, const QPointF& delta, const QPoint& screenDelta) override;
    void CommitMove() const override;
    void RemovePoint(int index) override;
    using GraphicsItem::UpdateGeometry;

    QPainterPath shape() const override;
    bool contains(const QPointF& point) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    /// The filled outline in the item's colours, and the insertion marker while selected.
    void PaintPolygon(QPainter& painter) const;

    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

    presentation::Polygon* m_polygon = nullptr;
    QPolygonF m_points;
    QPolygonF m_viewPolygon;
    QPointF m_insertPoint;
    int m_insertIndex = -1;
    QPainterPath m_strokePath;
    QPainterPath m_fillPath;
};

}  // namespace mw::gui
