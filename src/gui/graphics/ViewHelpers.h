#pragma once

#include <vector>

#include <QRectF>

#include "gui/graphics/Legend.h"

namespace mw::charts {
class TimeSeriesChart;
}

namespace mw::gui {

class CalendarAxis;

/// The scene rect of the project's time span on the axis, from the earliest to the latest of
/// the project's and the root task's planned and actual times (a year when they coincide),
/// widened by the axis's margin on both ends; `top` and `bottom` span the other direction.
QRectF MakeProjectTimeRect(const CalendarAxis& axis, double top, double bottom);
/// The three dependency line styles of the time-location and Gantt views.
std::vector<LegendItem> MakeDependencyLegendItems();
/// One entry per series of the chart, in its order: the line pen and name, or the brush and
/// name for a series that draws no line; none for a series that draws neither.
std::vector<LegendItem> MakeSeriesLegendItems(const charts::TimeSeriesChart& chart);

}  // namespace mw::gui
