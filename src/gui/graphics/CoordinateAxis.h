#pragma once

#include "gui/graphics/Axis.h"

namespace mw::gui {

/// The ruler step: the first of 2, 5, 10, 20, 50, 100, ... whose spacing at `pixelsPerUnit`
/// exceeds 100 pixels (infinity when none does, for a vanishing scale).
double FindRulerStep(double pixelsPerUnit);

/// A ruler of map coordinates (the scene's own): major ticks every step of 2, 5, 10, 20,
/// 50, ... map units chosen to lie more than 100 pixels apart, with medium ticks at half and
/// minor ones at a tenth of the step, labels at the far side of the axis.
class CoordinateAxis : public Axis {
    Q_OBJECT

public:
    explicit CoordinateAxis(GraphicalView& view);
    ~CoordinateAxis() override;

    void DrawGrid(QPainter& painter, const QRect& rect) override;
    void UpdateScale() override;
    double ToCoordinate(const QVariant& value) const override;
    QVariant ToValue(double coordinate) const override;
    int GetValueType() const override;
    double GetMinimumViewExtent() const override;
    double GetContentsMargin() const override;
    /// Fails "!IsReversed()" on a reversed axis.
    void Paint(QPainter& painter, const QRect& rect) override;

    double GetStep() const { return m_step; }

private:
    double m_step = 0.0;
};

}  // namespace mw::gui
