#pragma once

#include <vector>

#include <QString>

#include "gui/graphics/Axis.h"

namespace mw::gui {

/// The axis of quantities (volumes, amounts, resource units). Only the sign of the minimum
/// shapes the mapping: 0..maximum onto 0..1, or -maximum..maximum onto -1..1 with a negative
/// minimum; reversed, larger values lie higher. The views set the range, then call
/// UpdateScale, which picks a step of 1, 0.5, 0.25 or 0.2 times a power of ten whose ticks
/// lie at most three font ascents apart. Painted only vertically.
class ValueAxis : public Axis {
    Q_OBJECT

public:
    explicit ValueAxis(GraphicalView& view);
    ~ValueAxis() override;

    void DrawGrid(QPainter& painter, const QRect& rect) override;
    void UpdateScale() override;
    double ToCoordinate(const QVariant& value) const override;
    QVariant ToValue(double coordinate) const override;
    int GetValueType() const override;
    double GetMinimumViewExtent() const override;
    double GetContentsMargin() const override;
    /// Fails "!IsHorizontal()" on a horizontal axis.
    void Paint(QPainter& painter, const QRect& rect) override;
    QString MakeToolTip(double coordinate) const override;
    /// A vertical axis is as wide as its widest label needs, 50 pixels at least.
    QSize sizeHint() const override;

    /// Plain setters: call UpdateScale after changing the range.
    void SetRange(double minimum, double maximum);
    void SetMinimumStep(double step) { m_minimumStep = step; }
    void SetUnit(const QString& unit) { m_unit = unit; }
    void SetTicksHidden(bool hidden) { m_ticksHidden = hidden; }

    double GetStep() const { return m_step; }
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }
    /// The values of the visible ticks; none while there is no step or the ticks are hidden.
    std::vector<double> GetTicks() const;
    /// The tick label: the value in a shorter unit of the same kind when the unit is known.
    QString MakeLabel(double value) const;

private:
    /// The step for the pixels per value unit; kept while they are the same as last time.
    void UpdateStep();
    /// The width that the labels of the whole range need, from their texts as drawn.
    void UpdateLabelWidth();

    double m_step = 0.0;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    double m_minimumStep = 0.0;
    QString m_unit;
    bool m_ticksHidden = false;
    /// Pixels per value unit at the last step computation.
    double m_lastScale = 0.0;
    /// The width the labels of the whole range need (vertical axis).
    int m_labelWidth = 0;
};

}  // namespace mw::gui
