#include "gui/graphics/ValueAxis.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include "domain/core/Quantity.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/ValueText.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"
#include "utils/Units.h"

namespace mw::gui {

namespace {

constexpr double kMaximumTicks = 10000.0;

bool IsZero(double value)
{
    return utils::AreEqual(value, 0.0, 1e-9, 1e-9);
}

/// The number of whole steps at or below `value` (`up`: at or above). A quotient within
/// rounding of a whole number counts as that number, so 0.3 is twelve steps of 0.025.
double CountAxisSteps(double value, double step, bool up)
{
    const double quotient = value / step;
    const double nearest = std::round(quotient);
    if (utils::AreEqual(quotient, nearest)) {
        return nearest;
    }
    return up ? std::ceil(quotient) : std::floor(quotient);
}

}  // namespace

ValueAxis::ValueAxis(GraphicalView& view) : Axis(view) {}

ValueAxis::~ValueAxis() = default;

void ValueAxis::SetRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

double ValueAxis::ToCoordinate(const QVariant& value) const
{
    // A maximum of 0 under a negative minimum leaves no range to map either.
    if (utils::AreEqual(m_minimum, m_maximum, 1e-9, 1e-9) || IsZero(m_maximum)) {
        return 0.0;
    }
    const double v = value.toDouble();
    const double m = m_maximum;
    if (m_minimum >= 0.0) {
        return IsReversed() ? utils::MapRange(v, 0.0, m, 1.0, 0.0) : utils::MapRange(v, 0.0, m, 0.0, 1.0);
    }
    return IsReversed() ? utils::MapRange(v, -m, m, 1.0, -1.0) : utils::MapRange(v, -m, m, -1.0, 1.0);
}

QVariant ValueAxis::ToValue(double coordinate) const
{
    if (utils::AreEqual(m_minimum, m_maximum, 1e-9, 1e-9) || IsZero(m_maximum)) {
        return QVariant(0.0);
    }
    const double m = m_maximum;
    if (m_minimum >= 0.0) {
        return QVariant(IsReversed() ? utils::MapRange(coordinate, 1.0, 0.0, 0.0, m)
                                     : utils::MapRange(coordinate, 0.0, 1.0, 0.0, m));
    }
    return QVariant(IsReversed() ? utils::MapRange(coordinate, 1.0, -1.0, -m, m)
                                 : utils::MapRange(coordinate, -1.0, 1.0, -m, m));
}

int ValueAxis::GetValueType() const
{
    return QMetaType::Double;
}

double ValueAxis::GetMinimumViewExtent() const
{
    // The minimum step bounds the tick spacing in values, while the values fill the scene's
    // unit height whatever their range: read as a scene extent it held the view at its whole
    // height, and so at its whole span too.
    return 0.0;
}

double ValueAxis::GetContentsMargin() const
{
    return 0.01;
}

void ValueAxis::UpdateScale()
{
    if (utils::AreEqual(m_minimum, m_maximum, 1e-9, 1e-9) ||
        utils::AreEqual(GetVisibleStart(), GetVisibleEnd(), 1e-9, 1e-9)) {
        return;
    }
    UpdateStep();
    // Also at an unchanged step: the labels change with the unit and the range.
    UpdateLabelWidth();
}

void ValueAxis::UpdateStep()
{
    const double extent = IsHorizontal() ? width() : height();
    const double a = ToValue(GetVisibleEnd()).toDouble();
    const double b = ToValue(GetVisibleStart()).toDouble();
    const double h = extent / std::abs(a - b);
    if (!std::isfinite(h) || utils::IsLessOrEqual(h, 0.0) || utils::AreEqual(h, m_lastScale, 1e-9, 1e-9)) {
        return;
    }
    m_lastScale = h;
    const double u = 3.0 * QFontMetrics(font()).ascent();
    // The natural logarithm sets the starting power, as the views have always had it.
    double w = std::pow(10.0, std::floor(std::log(std::abs(m_maximum - m_minimum))));
    if (!std::isfinite(w)) {
        return;
    }
    if (std::abs(w * h) > u) {
        while (w > 0.0) {
            if (std::abs(w * h * 0.5) <= u) {
                w *= 0.5;
                break;
            }
            if (std::abs(w * h * 0.25) <= u) {
                w *= 0.25;
                break;
            }
            if (std::abs(w * h * 0.2) <= u) {
                w *= 0.2;
                break;
            }
            w /= 10.0;
            if (std::abs(w * h) <= u) {
                break;
            }
        }
    }
    m_step = std::max(m_minimumStep, w);
}

void ValueAxis::UpdateLabelWidth()
{
    if (IsHorizontal() || IsZero(m_step)) {
        return;
    }
    // Labels are right-aligned at 0.8 of the width: wide ones would lose their left part.
    // Every label of the range when they are few, else those of its ends, where the
    // longest numbers and the step's decimals are.
    constexpr double kMeasuredLabels = 64.0;
    const QFontMetrics metrics(font());
    const double first = CountAxisSteps(m_minimum, m_step, false);
    const double last = CountAxisSteps(m_maximum, m_step, true);
    std::vector<double> values;
    if (last - first <= kMeasuredLabels) {
        for (double k = first; k <= last; ++k) {
            values.push_back(k * m_step);
        }
    } else {
        values = {first * m_step, (first + 1.0) * m_step, (last - 1.0) * m_step, last * m_step};
    }
    int widest = 0;
    for (double value : values) {
        widest = std::max(widest, metrics.horizontalAdvance(MakeLabel(value)));
    }
    const int needed = static_cast<int>(std::ceil((widest + 4) / 0.8));
    if (needed != m_labelWidth) {
        m_labelWidth = needed;
        updateGeometry();
    }
}

QSize ValueAxis::sizeHint() const
{
    const QSize hint = Axis::sizeHint();
    return IsHorizontal() ? hint : QSize(std::max(hint.width(), m_labelWidth), hint.height());
}

std::vector<double> ValueAxis::GetTicks() const
{
    std::vector<double> ticks;
    if (IsZero(m_step) || m_ticksHidden) {
        return ticks;
    }
    const double f = ToValue(IsReversed() ? GetVisibleEnd() : GetVisibleStart()).toDouble();
    const double l = ToValue(IsReversed() ? GetVisibleStart() : GetVisibleEnd()).toDouble();
    // Rounded to the step itself, not to whole numbers: a step below 1 has ticks between them.
    const double first = CountAxisSteps(std::max(f, m_minimum), m_step, false);
    const double last = CountAxisSteps(std::min(l, m_maximum), m_step, true);
    // A step left from an earlier range must not walk millions of ticks.
    if (last - first > kMaximumTicks) {
        return ticks;
    }
    // Each tick from its own count of steps, so that no sum drifts off the grid.
    ticks.reserve(static_cast<std::size_t>(std::max(0.0, last - first)) + 1);
    for (double k = first; k <= last; ++k) {
        ticks.push_back(k * m_step);
    }
    return ticks;
}

QString ValueAxis::MakeLabel(double value) const
{
    const utils::Unit unit = utils::ParseUnit(m_unit.toStdString());
    const auto [shortened, shortUnit] = utils::Shorten(value, unit);
    if (shortUnit == utils::Unit::Unknown) {
        return ToString(value, QLocale(), 7, true);
    }
    // The shorter unit only where the decimals shown hold its number: 1,000,000 m3 would
    // read "0 km3", and 1,500 m "2 km".
    bool read = false;
    const double shown = ToDouble(ToString(shortened, QLocale(), -1, false), QLocale(), &read);
    if (!read || !utils::AreEqual(shown, shortened)) {
        return ToString(domain::Quantity(value, utils::GetUnitInfo(unit).name), QLocale(), -1, false);
    }
    return ToString(domain::Quantity(shortened, utils::GetUnitInfo(shortUnit).name), QLocale(), -1, false);
}

QString ValueAxis::MakeToolTip(double coordinate) const
{
    return ToString(domain::Quantity(ToValue(coordinate).toDouble(), m_unit.toStdString()), QLocale(), -1, false);
}

void ValueAxis::Paint(QPainter& painter, const QRect& rect)
{
    ASSERT(!IsHorizontal());
    const std::vector<double> ticks = GetTicks();
    if (ticks.empty()) {
        return;
    }
    painter.save();
    const int width = rect.right() - rect.left() + 1;
    painter.setPen(palette().color(QPalette::Current, QPalette::Mid));
    const int tickStart = static_cast<int>(std::floor(0.9 * width + rect.left()));
    for (double t : ticks) {
        const int y = ToPixel(t);
        painter.drawLine(tickStart, y, rect.right(), y);
    }
    painter.setPen(palette().color(QPalette::Current, QPalette::ButtonText));
    for (double t : ticks) {
        DrawText(painter, 0.8 * width + rect.left(), ToPixel(t), Qt::AlignRight | Qt::AlignVCenter, MakeLabel(t));
    }
    painter.restore();
}

void ValueAxis::DrawGrid(QPainter& painter, const QRect& rect)
{
    const std::vector<double> ticks = GetTicks();
    if (ticks.empty()) {
        return;
    }
    painter.setPen(GetGridColor());
    for (double t : ticks) {
        const int y = ToPixel(t);
        painter.drawLine(rect.left(), y, rect.right(), y);
    }
}

}  // namespace mw::gui
