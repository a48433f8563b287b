#pragma once

#include <optional>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>

#include "gui/masshaul/MassHaulItem.h"

namespace mw::gui {

class GraphicalView;

/// A marker in the bands along the top and bottom edges of the mass-haul view: an
/// intersection, split diagonally into the colours of its two locations, or a task that is
/// shown as a box. Arcs meet it at the middle of its top or bottom edge; a double click on
/// an intersection turns the view to the location at its other end.
class MassHaulRect : public MassHaulItem {
public:
    /// `nearLocation`: the intersection's end on the view's side. `swapColours` exchanges
    /// the two halves (the markers of the bottom band).
    MassHaulRect(GraphicalView& view, const domain::Object& object, const domain::Location* nearLocation,
                 const QRectF& rect, bool swapColours);
    ~MassHaulRect() override;

    const QRectF& GetMarkerRect() const { return m_rect; }
    const QColor& GetFirstColor() const { return m_firstColor; }
    const QColor& GetSecondColor() const { return m_secondColor; }
    const QString& GetLabel() const { return m_label; }
    const QFont& GetLabelFont() const { return m_labelFont; }
    /// Made on first use, as the bands' are.
    QString GetToolTip() const;
    /// The marker's place stays.
    void RefreshLook(const MassHaulView& view, bool objectChanged) override;

    using GraphicsItem::UpdateGeometry;
    void UpdateGeometry(const QTransform& viewTransform) override;
    bool IsGeometryFixed() const override;
    QRectF GetRect() const override;

    QPointF GetHaulPoint(double x, bool upper) const override;
    bool HasFixedHaulPoint() const override;
    const domain::Object* GetObject() const override;
    bool IsIntersection() const override;
    bool IsTaskRect() const override;
    QPointF GetHaulEndPoint() const override;

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    const domain::Object* m_object;
    QRectF m_rect;
    QPainterPath m_rectPath;
    QBrush m_fillBrush;
    QPen m_pen;
    QString m_label;
    bool m_labelReadsOnlyObject = true;
    QFont m_labelFont;
    QColor m_firstColor;
    QColor m_secondColor;
    QPainterPath m_upperTriangle;
    QPainterPath m_lowerTriangle;
    mutable std::optional<QString> m_toolTip;
    bool m_isIntersection = false;
    GraphicalView* m_view;
    const domain::Location* m_nearLocation;
    QColor m_labelColor;
};

}  // namespace mw::gui
