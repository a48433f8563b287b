/*
 * Draws a ruler whose values are the scene coordinates themselves. UpdateScale picks the step from
 * the visible range and the axis's length in pixels and keeps it in m_step. Paint and DrawGrid
 * only read that step, so they draw nothing until UpdateScale has found one. Both begin at the
 * multiple of the step at or below the visible start, which puts the grid lines on the major
 * ticks.
 */
#include "gui/graphics/CoordinateAxis.h"

#include <cmath>

#include <QLocale>
#include <QPainter>

#include "gui/foundation/ValueText.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

// The factor (m % 3)² + 1 cycles through 2, 5 and 1 while the power of ten rises at every third m,
// giving 2, 5, 10, 20, 50. At 3 pixels per unit a step of 20 spans 60 pixels and 50 spans 150, so
// the result is 50. The result is at least 2, however large the scale.
double FindRulerStep(double pixelsPerUnit)
{
    for (int m = 1;; ++m) {
        const double candidate = std::pow(10.0, m / 3) * ((m % 3) * (m % 3) + 1);
        // At a scale of zero the product never exceeds 100; the finiteness test ends the loop once
        // the power overflows to infinity.
        if (std::abs(candidate * pixelsPerUnit) > 100.0 || !std::isfinite(candidate)) {
            return candidate;
        }
    }
}

CoordinateAxis::CoordinateAxis(GraphicalView& view) : Axis(view) {}

CoordinateAxis::~CoordinateAxis() = default;

void CoordinateAxis::UpdateScale()
{
    const double c = ToValue(GetVisibleStart()).toDouble();
    const double e = ToValue(GetVisibleEnd()).toDouble();
    // An empty range would make the division below meaningless, so the previous step stays in use.
    if (utils::AreEqual(c, e, 1e-9, 1e-9)) {
        return;
    }
    const double extent = IsHorizontal() ? width() : height();
    // For example, 800 pixels over 40 units are 20 pixels per unit; 5 units span exactly 100
    // pixels, which is not enough, so the step becomes 10.
    const double g = extent / (e - c);
    if (utils::IsLessOrEqual(g, 0.0)) {
        return;
    }
    const double step = FindRulerStep(g);
    if (std::isfinite(step)) {
        m_step = step;
    }
}

// Values and coordinates are the same numbers; a variant that does not convert to a number yields
// 0.
double CoordinateAxis::ToCoordinate(const QVariant& value) const
{
    return value.toDouble();
}

QVariant CoordinateAxis::ToValue(double coordinate) const
{
    return QVariant(coordinate);
}

int CoordinateAxis::GetValueType() const
{
    return QMetaType::Double;
}

double CoordinateAxis::GetMinimumViewExtent() const
{
    return 1.0;
}

double CoordinateAxis::GetContentsMargin() const
{
    return 0.1;
}

void CoordinateAxis::Paint(QPainter& painter, const QRect& rect)
{
    ASSERT(!IsReversed());
    if (utils::AreEqual(m_step, 0.0, 1e-9, 1e-9)) {
        return;
    }
    painter.save();
    const QColor mid = palette().color(QPalette::Current, QPalette::Mid);
    const QColor text = palette().color(QPalette::Current, QPalette::ButtonText);
    painter.setPen(mid);
    const double vs = GetVisibleStart();
    const double ve = GetVisibleEnd();
    const int ascent = painter.fontMetrics().ascent();
    const bool horizontal = IsHorizontal();
    // Ticks of one kind from `depth` of the axis (0 the far side) to the side facing the scene.
    auto ticks = [&](double step, double depth) {
        // With a depth of 0.75, a horizontal axis 20 pixels high with its top at 0 has ticks from
        // 15 down to 19.
        const int from = horizontal ? static_cast<int>(std::floor(depth * (rect.bottom() - rect.top() + 1) + rect.top()))
                                    : static_cast<int>(std::floor(depth * (rect.right() - rect.left() + 1) + rect.left()));
        for (double t = std::floor(vs / step) * step; t < ve; t += step) {
            const int p = ToPixel(t);
            if (horizontal) {
                painter.drawLine(p, from, p, rect.bottom());
            } else {
                painter.drawLine(from, p, rect.right(), p);
            }
        }
    };
    ticks(m_step / 10.0, 0.75);
    ticks(m_step / 2.0, 0.5);
    // From a visible start of 13 with a step of 10 the first tick is at 10, so its label can still
    // reach into view.
    for (double t = std::floor(vs / m_step) * m_step; t < ve; t += m_step) {
        const int p = ToPixel(t);
        painter.setPen(mid);
        if (horizontal) {
            painter.drawLine(p, rect.top(), p, rect.bottom());
        } else {
            painter.drawLine(rect.left(), p, rect.right(), p);
        }
        painter.setPen(text);
        const QString label = ToString(t, QLocale(), 0, false);
        if (horizontal) {
            painter.drawText(QPoint(p + 3, rect.top() + ascent), label);
        } else {
            // Reads upwards, above the tick.
            painter.save();
            // After the quarter turn the glyph tops point left, so moving the baseline in by the
            // ascent keeps them inside the left edge.
            painter.translate(rect.left() + ascent, p - 3);
            painter.rotate(-90.0);
            painter.drawText(QPoint(0, 0), label);
            painter.restore();
        }
    }
    painter.restore();
}

void CoordinateAxis::DrawGrid(QPainter& painter, const QRect& rect)
{
    if (utils::AreEqual(m_step, 0.0, 1e-9, 1e-9)) {
        return;
    }
    painter.setPen(GetGridColor());
    const double ve = GetVisibleEnd();
    for (double t = std::floor(GetVisibleStart() / m_step) * m_step; t < ve; t += m_step) {
        const int p = ToPixel(t);
        if (IsHorizontal()) {
            painter.drawLine(p, rect.top(), p, rect.bottom());
        } else {
            painter.drawLine(rect.left(), p, rect.right(), p);
        }
    }
}

}  // namespace mw::gui
