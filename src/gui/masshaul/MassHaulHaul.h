#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include <QBrush>
#include <QCursor>
#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include "date/Date.h"
#include "gui/graphics/GraphicsItem.h"
#include "gui/masshaul/MassHaulArcs.h"

namespace mw::domain {
class Haul;
class Material;
}

namespace mw::gui {

class GraphicalView;
class MassHaulItem;

/// The arc of a group of hauls between two items of the mass-haul view: up or down from the
/// source, across at the control height, into the destination, with a dot at the start,
/// an arrow head at the end and a label of the amounts per unit. Dragging the label moves
/// the horizontal part; the place is stored on one haul of the group as "Move haul".
class MassHaulHaul : public GraphicsItem {
    Q_OBJECT

public:
    /// Neither the view nor the items are owned; `hauls` is not empty, `maxQuantity` the
    /// largest group total of the same unit. The view's horizontal axis is its location
    /// axis. An end whose mean station has no place on the axis fails "position".
    MassHaulHaul(GraphicalView& view, const MassHaulItem& source, const MassHaulItem& destination,
                 const HaulVector& hauls, bool calculated, double maxQuantity);
    ~MassHaulHaul() override;

    /// The view's height for an arc without a stored place; ignored when one was loaded.
    void SetDefaultHeight(double y);

    const MassHaulItem& GetSource() const { return *m_source; }
    const MassHaulItem& GetDestination() const { return *m_destination; }
    const HaulVector& GetHauls() const { return m_hauls; }
    double GetSourceX() const { return m_sourcePoint.x(); }
    double GetDestinationX() const { return m_destinationPoint.x(); }
    QPointF GetSourcePoint() const { return m_sourcePoint; }
    QPointF GetDestinationPoint() const { return m_destinationPoint; }
    double GetPosition() const { return m_position; }
    double GetControlHeight() const { return m_controlHeight; }
    bool IsPositionLoaded() const { return m_loaded; }
    const QString& GetLabel() const { return m_label; }
    /// The label's box in scene-widget pixels.
    const QRectF& GetLabelRect() const { return m_labelRect; }
    const QPen& GetPen() const { return m_pen; }
    bool IsCalculated() const { return m_calculated; }
    const QPainterPath& GetLinePath() const { return m_linePath; }
    const QPainterPath& GetArrowPath() const { return m_arrowPath; }
    const QPainterPath& GetDotPath() const { return m_dotPath; }
    bool IsDragging() const { return m_dragging; }
    /// The rich-text tool tip: the first haul's name, the time span, each source material's
    /// amount and mean distance; names escaped. Set on the item when the pointer enters it.
    QString MakeToolTipText() const;

    using GraphicsItem::UpdateGeometry;
    void UpdateGeometry(const QTransform& viewTransform) override;
    QRectF GetRect() const override;
    QPainterPath shape() const override;
    /// The line within 2.5 pixels, the label, the dot and the arrow head, without building the shape.
    bool contains(const QPointF& point) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void LoadPosition(const GraphicalView& view, const HaulVector& hauls);
    QString MakeHaulLabel() const;
    /// The event's point in scene-widget pixels.
    QPointF ToWidget(const QPointF& screenPos) const;

    GraphicalView* m_view;
    QPen m_pen;
    QBrush m_brush;
    QPainterPath m_linePath;
    QPainterPath m_arrowPath;
    /// The area that counts as the arc, made on first use from the line in pixels.
    mutable std::optional<QPainterPath> m_hitShape;
    QPainterPath m_deviceLine;
    QTransform m_inverse;
    QRectF m_rect;
    const MassHaulItem* m_source;
    const MassHaulItem* m_destination;
    HaulVector m_hauls;
    /// Source materials in the order of their first haul.
    std::vector<const domain::Material*> m_materials;
    std::unordered_map<const domain::Material*, double> m_quantities;
    std::unordered_map<const domain::Material*, double> m_distances;
    date::Date m_start;
    date::Date m_finish;
    QPointF m_sourcePoint;
    QPointF m_destinationPoint;
    QString m_label;
    QRectF m_labelRect;
    /// The label's centre in scene coordinates, for painting on any device.
    QPointF m_labelCenter;
    QPainterPath m_dotPath;
    double m_position = 0.5;
    double m_controlHeight = 0.0;
    const domain::Haul* m_positionHaul = nullptr;
    bool m_loaded = false;
    QFont m_font;
    QCursor m_moveCursor{Qt::SizeAllCursor};
    bool m_dragging = false;
    bool m_moved = false;
    QPointF m_dragOffset;
    bool m_calculated;
};

}  // namespace mw::gui
