#pragma once

#include <memory>
#include <vector>

#include "gui/graphics/GraphicalView.h"

namespace mw::charts {
class TimeSeriesChart;
}

namespace mw::gui {

class CalendarAxis;
class ValueAxis;

/// What the chart and resource graph views share: a time-series chart over the unit square
/// below a calendar axis and beside an inverted value axis (0 on the bottom edge), over the
/// project's time span, with a legend of its series.
class TimeChartView : public GraphicalView {
    Q_OBJECT

public:
    /// `settingsClassId`: the class id of the view's settings, its identity in the manager.
    TimeChartView(DocumentViewManager& manager, const ClassIdType& settingsClassId);
    ~TimeChartView() override;

    bool CanSetActiveFilter() const override { return true; }
    date::Date GetDateAtCoordinate(double coordinate) const override;
    std::vector<LegendItem> GetLegendItems() const override;
    QRectF GetContentsRect() const override;

    /// The date's coordinate on the calendar axis.
    double MapDateToX(const date::Date& date) const;

    /// Held by the axis scene widget.
    CalendarAxis* GetCalendarAxis() const { return m_calendarAxis; }
    ValueAxis* GetValueAxis() const { return m_valueAxis; }
    /// The chart of the last rebuild, owned by the scene; null before one or without data.
    charts::TimeSeriesChart* GetChartItem() const { return m_chartItem; }

protected:
    /// Makes and installs both axes; they read the view's settings, so the derived view calls
    /// this from its constructor.
    void InstallAxes();
    /// A chart over the unit square whose cursor lists every series under the date at x, its
    /// heading the date as the status bar shows it.
    std::unique_ptr<charts::TimeSeriesChart> MakeChart() const;
    /// The date at x as the status bar shows it; empty outside the date range.
    QString MakeDateText(double x) const;

    charts::TimeSeriesChart* m_chartItem = nullptr;

private:
    CalendarAxis* m_calendarAxis = nullptr;
    ValueAxis* m_valueAxis = nullptr;
};

}  // namespace mw::gui
