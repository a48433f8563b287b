#pragma once

#include <optional>
#include <unordered_set>

#include <QBrush>
#include <QCursor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygon>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QWidget>

#include "gui/foundation/Renderable.h"

class QGraphicsItem;
class QGraphicsScene;

namespace mw::gui {

/// Shows a rectangle of a graphics scene scaled to the widget, with its own transformation,
/// zoom and pan within limits, optional mirroring, selection outlines and event forwarding.
/// The scene is not owned.
class SceneWidget : public QWidget, public Renderable {
    Q_OBJECT

public:
    SceneWidget(QGraphicsScene& scene, QWidget* parent);

    QGraphicsScene& GetScene() const { return m_scene; }

    /// The one place where the view rect changes: sizes below the minimum are widened on the
    /// zoomable axes, then the aspect ratio and the maximum rect apply. Rects without positive
    /// size are ignored; an unchanged result does nothing.
    void SetViewRect(const QRectF& rect);
    const QRectF& GetViewRect() const { return m_viewRect; }
    /// A null or unchanged rect is ignored; the first one also becomes the view rect.
    void SetSceneRect(const QRectF& rect);
    const QRectF& GetSceneRect() const { return m_sceneRect; }
    void SetMaximumRect(const QRectF& rect) { m_maximumRect = rect; }
    const QRectF& GetMaximumRect() const { return m_maximumRect; }
    const QSizeF& GetMinimumSize() const { return m_minimumSize; }
    /// The smallest view rect that zooming may reach; applies from the next view rect change.
    void SetMinimumSize(const QSizeF& size) { m_minimumSize = size; }
    const QTransform& GetTransform() const { return m_transform; }
    /// From the first hold to its release the transform follows every change as before, but
    /// TransformationChanged is emitted once, at the release, if the transform was recomputed
    /// meanwhile: a new size and view rect then cost their followers one pass. The pairs nest.
    void HoldTransformationChanged();
    void ReleaseTransformationChanged();

    void ZoomToRect(const QRectF& rect);
    void ZoomToItems(const std::unordered_set<QGraphicsItem*>& items);
    void Pan(const QPointF& sceneDelta);
    /// Zooms about the scene point under the widget's centre; zooming in divides by the factor.
    void Zoom(bool zoomIn, double factor);
    void ZoomAt(const QPointF& scenePoint, bool zoomIn, double factor, bool horizontal, bool vertical);
    /// The scene rect's extent over the view rect's, on the zoomable axes.
    double GetZoom() const;
    void SetZoom(const QPointF& sceneAnchor, double zoom);

    void SetKeepAspectRatio(bool keep);
    bool GetKeepAspectRatio() const { return m_keepAspectRatio; }
    void SetHorizontallyFlipped(bool flipped);
    void SetVerticallyFlipped(bool flipped);
    bool IsHorizontallyFlipped() const { return m_horizontallyFlipped; }
    bool IsVerticallyFlipped() const { return m_verticallyFlipped; }

    QPoint MapFromScene(const QPointF& point) const;
    QPolygon MapFromScene(const QRectF& rect) const;
    QPolygon MapFromScene(const QPolygonF& polygon) const;
    QPainterPath MapFromScene(const QPainterPath& path) const;
    QPointF MapToScene(const QPoint& point) const;
    QRectF MapToScene(const QRect& rect) const;
    QPolygonF MapToScene(const QPolygon& polygon) const;
    QPainterPath MapToScene(const QPainterPath& path) const;

    QGraphicsItem* ItemAt(const QPoint& widgetPos) const;
    /// Topmost first.
    QList<QGraphicsItem*> ItemsAt(const QPoint& widgetPos) const;
    QList<QGraphicsItem*> ItemsIn(const QRect& widgetRect) const;
    QList<QGraphicsItem*> GetSelectedItems() const;
    /// Gives the item the focus when the scene has no focus item, then selects it or not.
    void SetItemSelected(QGraphicsItem& item, bool selected);

    /// Empty removes the override; the cursor is updated at once.
    void SetOverrideCursor(const std::optional<QCursor>& cursor);
    /// The override cursor, else the cursor of the topmost item at the point that has one,
    /// else the arrow.
    void UpdateCursor(const QPointF& scenePos);

    /// Forward events to the scene; each returns whether the scene accepted it. Press and
    /// release go only for the left button; a null event gives false.
    bool SendMousePress(QMouseEvent* event);
    bool SendMouseRelease(QMouseEvent* event);
    bool SendMouseDoubleClick(QMouseEvent* event);
    bool SendMouseMove(QMouseEvent* event);
    bool SendKeyPress(QKeyEvent* event);
    bool SendKeyRelease(QKeyEvent* event);

    /// While printing, selection outlines are not drawn.
    void SetPrinting(bool printing) { m_printing = printing; }
    bool IsPrinting() const { return m_printing; }
    void SetPrintScale(double scale) { m_printScale = scale; }
    double GetPrintScale() const { return m_printScale; }
    /// An opaque brush covers every pixel of the widget, so that what lies under it is not
    /// painted first.
    void SetBackgroundBrush(const QBrush& brush);
    const QBrush& GetBackgroundBrush() const { return m_backgroundBrush; }
    void SetForegroundBrush(const QBrush& brush) { m_foregroundBrush = brush; }

    void Render(QPainter& painter) override;
    void Render(QPaintDevice* device) override;

    virtual void DrawBackground(QPainter& painter, const QRect& rect);
    virtual void DrawForeground(QPainter& painter, const QRect& rect);

    bool m_horizontallyZoomable = true;
    bool m_verticallyZoomable = true;
    bool m_horizontallyPannable = true;
    bool m_verticallyPannable = true;

Q_SIGNALS:
    void TransformationChanged();
    /// GetZoom may read otherwise: with every TransformationChanged, and when the scene rect
    /// that the zoom is measured against changes under an unchanged view.
    void ZoomChanged();
    void BackgroundRequested(QPainter& painter, QRect rect);
    void ForegroundRequested(QPainter& painter, QRect rect);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateTransform();
    void OnSceneChanged(const QList<QRectF>& rects);
    /// Render with the scene's items drawn only where they reach `area` (widget pixels); the
    /// background and foreground are drawn whole, clipped by the painter.
    void Render(QPainter& painter, const QRect& area);
    bool SendMouseEvent(QMouseEvent* event, int type);
    /// Applies the anchored zoom with the factor on the given axes.
    void ZoomAbout(const QPointF& anchor, double horizontalFactor, double verticalFactor);
    void DrawSelection(QPainter& painter);

    QGraphicsScene& m_scene;
    QRectF m_viewRect;
    QRectF m_sceneRect;
    QRectF m_maximumRect{-1073741823.5, -1073741823.5, 2147483647.0, 2147483647.0};
    QSizeF m_minimumSize{1.0 / 2147483647.0, 1.0 / 2147483647.0};
    QTransform m_transform;
    bool m_horizontallyFlipped = false;
    bool m_verticallyFlipped = false;
    bool m_keepAspectRatio = false;
    std::optional<QCursor> m_overrideCursor;
    bool m_printing = false;
    double m_printScale = 1.0;
    QBrush m_backgroundBrush;
    QBrush m_foregroundBrush;
    QPointF m_lastItemPos;
    QPointF m_lastScenePos;
    QPoint m_lastScreenPos;
    Qt::MouseButton m_lastButton = Qt::NoButton;
    Qt::KeyboardModifiers m_lastModifiers;
    /// Wheel rotation not yet worth a whole zoom step (high-resolution wheels, touchpads).
    int m_wheelZoomRemainder = 0;
    int m_transformationHolds = 0;
    bool m_transformationPending = false;
};

}  // namespace mw::gui
