#pragma once

#include <optional>
#include <vector>

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QString>

#include "gui/graphics/GraphicsItem.h"

namespace mw::presentation {
class MassCurve;
}

namespace mw::gui {

class CrossItem;
class LabelItem;
class MassCurveView;

/// One mass curve of the mass-curve view: the area between the curve and the zero line
/// filled, the curve drawn over it, and near the pointer a cross-hair with a read-out of the
/// location, station and amount at the nearest curve point. The points come from the view
/// in scene coordinates (x along the location axis, y = -amount / the largest amount); the
/// item does not read the model. Selectable; the whole area under the curve takes clicks.
class MassCurveItem : public GraphicsItem {
    Q_OBJECT

public:
    /// Neither the view nor the curve is owned; the points are copied.
    MassCurveItem(MassCurveView& view, const presentation::MassCurve& curve, const std::vector<QPointF>& points);
    ~MassCurveItem() override;

    /// Shows the read-out at the curve point nearest to the scene position, or removes it
    /// when no part of the curve lies within 100 pixels.
    void ShowCursorInfo(const QPointF& scenePosition);
    void HideCursorInfo();
    /// The point of the curve nearest to the position, measured in device pixels; none when
    /// the curve has fewer than two points or lies 100 pixels away or more.
    std::optional<QPointF> FindNearestPoint(const QPointF& scenePosition) const;
    /// The locations and stations at the point's x as rich text; empty off the axis.
    QString MakeStationText(const QPointF& point) const;
    /// The curve's y at x, interpolated between the first pair of points around x; 0 when
    /// there is none.
    double GetValueAt(double x) const;
    /// The curve definition's unit, as the definition writes it.
    const QString& GetUnitText() const { return m_unit; }
    const std::vector<QPointF>& GetPoints() const { return m_points; }
    const QPen& GetPen() const { return m_pen; }
    const QBrush& GetBrush() const { return m_brush; }
    const QPainterPath& GetLinePath() const { return m_linePath; }
    const QPainterPath& GetFillPath() const { return m_fillPath; }
    /// The read-out while it is shown, else null; owned by this item.
    LabelItem* GetCursorLabel() const { return m_label; }
    CrossItem* GetCursorCross() const { return m_cross; }

    QPainterPath GetShape() const override;
    using GraphicsItem::UpdateGeometry;
    void UpdateGeometry(const QTransform& viewTransform) override;
    QRectF GetRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    MassCurveView* m_view;
    std::vector<QPointF> m_points;
    QPen m_pen;
    QBrush m_brush;
    QPainterPath m_linePath;
    QPainterPath m_fillPath;
    QPainterPath m_shapePath;
    /// Children of this item, so that they go with it, also when the scene is cleared.
    LabelItem* m_label = nullptr;
    CrossItem* m_cross = nullptr;
    QString m_unit;
};

}  // namespace mw::gui
