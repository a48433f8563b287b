/*
 * Supplies the graphical views with the scene rect of the project's time span and with legend rows
 * for dependency lines and chart series. No state is kept: the project comes from GetProject, the
 * rest from the arguments.
 */
#include "gui/graphics/ViewHelpers.h"

#include <algorithm>

#include <QCoreApplication>

#include "charts/TimeSeries.h"
#include "charts/TimeSeriesChart.h"
#include "date/Date.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/graphics/CalendarAxis.h"

namespace mw::gui {

QRectF MakeProjectTimeRect(const CalendarAxis& axis, double top, double bottom)
{
    const domain::Project* project = GetProject();
    if (project == nullptr) {
        return QRectF();
    }
    date::Date start = project->startTime();
    date::Date finish = project->GetFinishTime();
    if (const domain::Task* root = project->rootTask()) {
        // Each end is tested on its own, so a task with an actual start but no actual finish still
        // moves the start.
        const auto widen = [&](const date::Date& first, const date::Date& last) {
            if (first.IsValid()) {
                start = std::min(start, first);
            }
            if (last.IsValid()) {
                finish = std::max(finish, last);
            }
        };
        widen(root->startTime(), root->finishTime());
        widen(root->actualStartTime(), root->actualFinishTime());
    }
    const double s = axis.MapToScene(start);
    double f = axis.MapToScene(finish);
    // A span of no length would leave the rect without extent along the axis, and the margin at 0.
    if (start == finish) {
        date::Date later = start;
        f = axis.MapToScene(later.AddYears(1));
    }
    // The margin takes the sign of the span, so both ends move outward whichever way the axis
    // runs: at a fraction of 0.01, 100 to 300 becomes 98 to 302.
    const double margin = (f - s) * axis.GetContentsMargin();
    if (axis.IsHorizontal()) {
        return QRectF(QPointF(s - margin, top), QPointF(f + margin, bottom));
    }
    return QRectF(QPointF(top, s - margin), QPointF(bottom, f + margin));
}

std::vector<LegendItem> MakeDependencyLegendItems()
{
    const auto pen = [](Qt::PenStyle style) {
        return QPen(QBrush(Qt::red, Qt::SolidPattern), 1, style, Qt::SquareCap, Qt::BevelJoin);
    };
    return {
        {pen(Qt::SolidLine), QCoreApplication::translate("mw::gui::GraphicalView", "Hard dependency")},
        {pen(Qt::DashLine), QCoreApplication::translate("mw::gui::GraphicalView", "Material dependency")},
        {pen(Qt::DotLine), QCoreApplication::translate("mw::gui::GraphicalView", "Soft dependency")},
    };
}

std::vector<LegendItem> MakeSeriesLegendItems(const charts::TimeSeriesChart& chart)
{
    std::vector<LegendItem> items;
    items.reserve(chart.GetSeries().size());
    for (const charts::TimeSeries* series : chart.GetSeries()) {
        // The pen is asked first, so a series with both a line and a fill is listed by its line.
        if (series->GetLinePen().style() != Qt::NoPen) {
            items.push_back({series->GetLinePen(), series->GetName()});
        } else if (series->GetBrush().style() != Qt::NoBrush) {
            items.push_back({series->GetBrush(), series->GetName()});
        }
    }
    return items;
}

}  // namespace mw::gui
