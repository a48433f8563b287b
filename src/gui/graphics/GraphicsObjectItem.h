#pragma once

#include <optional>
#include <vector>

#include <QBrush>
#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QRectF>

#include "gui/graphics/GraphicsItem.h"

namespace mw::presentation {
class GraphicsObject;
}

namespace mw::gui {

/// The base of the items of drawn objects (and of previews without object): a list of
/// points in scene coordinates, square handles on the points of a selected item, dragging
/// of one point or of the whole selection, written back in one transaction on release.
class GraphicsObjectItem : public GraphicsItem {
    Q_OBJECT

public:
    enum class DragMode { None = 0, MoveItems = 1, MovePoint = 2 };

    /// The object may be null (previews); it is not owned.
    GraphicsObjectItem(presentation::GraphicsObject* object, SceneWidget* sceneWidget, QGraphicsItem* parent);
    ~GraphicsObjectItem() override;

    virtual int GetPointCount() const = 0;
    virtual QPointF GetPoint(int index) const = 0;
    /// The screen delta is the same movement in pixels, for sizes that live in pixels.
    virtual void MovePoint(int index, const QPointF& delta, const QPoint& screenDelta) = 0;
    virtual void Move(const QPointF& delta, const QPoint& screenDelta);
    /// Writes the item's geometry into its object, inside the caller's transaction.
    virtual void CommitMove() const = 0;
    virtual presentation::GraphicsObject* GetGraphicsObject() const;
    /// Removes a point in a transaction of its own; nothing by default.
    virtual void RemovePoint(int index);

    QRectF GetSceneRect() const override;
    void UpdateGeometry(const QTransform& viewTransform) override;
    QRectF GetRect() const override;
    using GraphicsItem::UpdateGeometry;

    void SetLocked(bool locked);
    /// The lowest handle containing the point; false (index -1) when none or handles are off.
    bool FindHandleAt(const QPointF& scenePos, int* index) const;
    /// The point of the edge nearest to the position when closer than 4.5 device pixels.
    std::optional<QPointF> FindPointOnEdge(const QPointF& scenePos, const QLineF& edge) const;
    const std::vector<QRectF>& GetHandles() const { return m_handles; }
    DragMode GetDragMode() const { return m_dragMode; }

    bool contains(const QPointF& point) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void SetupPainter(QPainter& painter) const;
    /// Whether a paint draws the handles: selected, movable, with handles, not printing.
    bool HasHandlesToDraw() const;

    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

    int m_dragIndex = -1;
    DragMode m_dragMode = DragMode::None;
    /// Set by a subclass whose press inserted a point.
    bool m_pointInserted = false;
    presentation::GraphicsObject* m_object = nullptr;
    std::vector<QRectF> m_handles;
    QPointF m_pressScenePos;
    QPointF m_lastScenePos;
    QPoint m_pressScreenPos;
    QPoint m_lastScreenPos;
    QBrush m_brush;
    QBrush m_penBrush;
    double m_penWidth = 0.0;
    bool m_showHandles = true;
    QRectF m_handleBounds;
};

}  // namespace mw::gui
