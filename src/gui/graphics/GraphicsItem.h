#pragma once

#include <QGraphicsObject>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

namespace mw::gui {

class SceneWidget;

/// The base of every item of a graphical view's scene. Geometry lives in scene coordinates,
/// some sizes (the margin around the item) in device pixels, so the item recomputes its
/// geometry whenever the scene widget's view transform changes. Clicks and drags are left
/// to the view's input handlers: the item's own mouse handlers do nothing.
class GraphicsItem : public QGraphicsObject {
public:
    /// The scene widget is not owned.
    GraphicsItem(SceneWidget* sceneWidget, QGraphicsItem* parent);
    ~GraphicsItem() override;

    /// What the item contributes to the view's contents (zoom to extents and selection).
    virtual QRectF GetSceneRect() const;
    virtual QPointF GetCenter() const;
    /// The path along which movable labels run.
    virtual QPainterPath GetShape() const;
    /// Recomputes all geometry that depends on the view transform.
    virtual void UpdateGeometry(const QTransform& viewTransform) = 0;
    /// True for items whose bounding rect does not follow the transform.
    virtual bool IsGeometryFixed() const;
    /// The item's rect in item coordinates, margin excluded.
    virtual QRectF GetRect() const = 0;

    /// Refreshes all geometry for the current view transform.
    void UpdateGeometry();
    const QTransform& GetViewTransform() const;
    SceneWidget* GetSceneWidget() const { return m_sceneWidget; }
    /// Set in constructors, before the item enters a scene.
    void SetMargin(int pixels);
    int GetMargin() const { return m_margin; }
    /// Below 1 an opacity effect of the item's own, 1 or more none.
    void SetOpacity(double opacity);

    QRectF boundingRect() const override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void UpdateMarginSize();

    SceneWidget* m_sceneWidget = nullptr;
    int m_margin = 0;
    QSizeF m_marginSize{0.0, 0.0};
    QRectF m_itemRect;
};

}  // namespace mw::gui
