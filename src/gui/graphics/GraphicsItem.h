#pragma once

#include <cstddef>
#include <optional>

#include <QGraphicsObject>
#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace mw::gui {

class SceneWidget;
class TransformFollowers;

/// The base of every item of a graphical view's scene. Geometry lives in scene coordinates,
/// some sizes (the margin around the item) in device pixels, so the item recomputes its
/// geometry whenever the scene widget's view transform changes (a scroll leaves that of a
/// scroll-invariant item as it is, see SetScrollInvariant). Clicks and drags are left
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
    /// What the item draws beside its scene geometry at a size that no zoom changes: a rect of
    /// the scene (a point for a box anchored there) and the device pixels drawn past each of
    /// its sides. A printout widens its range by them, as its scale leaves them on paper.
    struct DrawnExtent {
        QRectF scene;
        QMarginsF pixels;
    };
    /// None for an item that draws nothing in pixels beyond its scene geometry (the default).
    virtual std::optional<DrawnExtent> GetDrawnExtent() const;

    /// Refreshes all geometry for the current view transform.
    void UpdateGeometry();
    /// Refreshes the geometry when a transform change left it stale (SetGeometryDeferred).
    void EnsureGeometry();
    bool IsGeometryStale() const { return m_geometryStale; }
    const QTransform& GetViewTransform() const;
    /// The painter's offset from the scene widget's pixels: none when it paints onto the
    /// widget, the corner of the picture that a graphics effect (a dimmed item) has the item
    /// paint into. Items that draw at device pixels kept from their geometry set it in place
    /// of resetting the painter's transform.
    QTransform GetDeviceOffset(const QPainter& painter) const;
    SceneWidget* GetSceneWidget() const { return m_sceneWidget; }
    /// Set in constructors, before the item enters a scene.
    void SetMargin(int pixels);
    int GetMargin() const { return m_margin; }
    /// Below 1 an opacity effect of the item's own, 1 or more none.
    void SetOpacity(double opacity);
    /// On for a deferred item whose scene rect changes only with its own geometry (never by
    /// a position or transform set from outside, nor with another item's), and whose
    /// MayShowIn is GraphicsItem's, or adds conditions whose change calls Unpark: while it
    /// is stale, a transform change looks at its device rect kept in the scene widget's list
    /// instead of at the item, and visits the item only when it may show. Set before the
    /// item enters a scene.
    void SetParkingAllowed(bool allowed);
    /// On for an item whose geometry moves with the view: UpdateGeometry under a transform
    /// that differs from the last refresh's by a translation alone makes the same geometry in
    /// scene coordinates (points taken to the device and back), so a scroll keeps the geometry
    /// instead of making it again. The view that makes the item knows whether what the item
    /// is laid out from (its tasks, its target) allows it.
    void SetScrollInvariant(bool invariant);
    /// Whether the geometry refreshed under `last` is what a refresh under `transform` would
    /// make. By default when the item is scroll-invariant and the two differ by a translation
    /// alone; an item that rounds to the screen, or whose layout depends on more, adds its
    /// conditions.
    virtual bool KeepsGeometryUnder(const QTransform& last, const QTransform& transform) const;
    /// The view transform the geometry was made for: that of its last refresh, or of the last
    /// scroll that kept it.
    const QTransform& GetGeometryTransform() const { return m_geometryTransform; }
    /// Counts the refreshes of the geometry, so that an item laid out from another can tell
    /// whether the other has changed since.
    std::size_t GetGeometryRevision() const { return m_geometryRevision; }
    /// For an item laid out from this one at `revision`: whether this one's geometry is still
    /// that one and stands under `transform`, whether the transform change has reached this
    /// item yet or not.
    bool IsKeptSince(std::size_t revision, const QTransform& transform) const;

    QRectF boundingRect() const override;

protected:
    /// On: a change of the view transform refreshes the geometry only while the item can show
    /// in the scene widget, is selected or is dragged; otherwise the last geometry stays,
    /// marked stale, until a later change brings the item into view or EnsureGeometry runs.
    /// For items whose geometry is points of the scene plus offsets in device pixels.
    void SetGeometryDeferred(bool deferred);
    /// Whether the item can reach into `widgetRect` under `transform`. The default bounds the
    /// item by its device rect at the last refresh, carried to the new transform, widened by
    /// what offsets in device pixels can add; true when unsure.
    virtual bool MayShowIn(const QTransform& transform, const QRectF& widgetRect) const;
    /// The next transform change visits the item again (SetParkingAllowed).
    void Unpark();
    /// A scroll from `last` to `transform` has kept the geometry (KeepsGeometryUnder): what the
    /// item holds in device pixels moves with it. Nothing by default.
    virtual void OnGeometryKept(const QTransform& last, const QTransform& transform);

    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    friend class TransformFollowers;

    void UpdateMarginSize();
    void OnTransformationChanged();
    /// GraphicsItem::MayShowIn for an item whose device rect under `last` was `device`;
    /// `tolerance` pixels more on every side.
    static bool MayReach(const QRectF& device, const QTransform& last, const QTransform& transform,
                         const QRectF& widgetRect, double tolerance);

    SceneWidget* m_sceneWidget = nullptr;
    /// The list of the scene widget's items that follow its transform; null once it is gone.
    TransformFollowers* m_followers = nullptr;
    std::size_t m_followerIndex = 0;
    std::size_t m_geometryRevision = 0;
    int m_margin = 0;
    QSizeF m_marginSize{0.0, 0.0};
    QRectF m_itemRect;
    /// The view transform of the last refresh.
    QTransform m_geometryTransform;
    bool m_geometryDeferred = false;
    bool m_geometryStale = false;
    bool m_parkingAllowed = false;
    bool m_scrollInvariant = false;
};

}  // namespace mw::gui
