/*
 * Supplies the axes, the empty chart and the conversions between dates and x that the derived time
 * charts build on. Derived constructors call InstallAxes first; the rebuild then takes a chart
 * from MakeChart and stores it in m_chartItem, from which the legend is made.
 */
#include "gui/charts/TimeChartView.h"

#include <QDateTime>

#include "charts/TimeSeriesChart.h"
#include "charts/TimeSeriesCursor.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/CalendarAxis.h"
#include "gui/graphics/ValueAxis.h"
#include "gui/graphics/ViewHelpers.h"

namespace mw::gui {

TimeChartView::TimeChartView(DocumentViewManager& manager, const ClassIdType& settingsClassId)
    : GraphicalView(manager, settingsClassId, SceneFeature | LegendFeature)
{
}

TimeChartView::~TimeChartView() = default;

// The methods below use both axes without a null check, so this must run before any of them.
void TimeChartView::InstallAxes()
{
    m_calendarAxis = new CalendarAxis(*this);
    SetHorizontalAxis(m_calendarAxis);
    m_valueAxis = new ValueAxis(*this);
    m_valueAxis->SetReversed(true);
    SetVerticalAxis(m_valueAxis);
}

date::Date TimeChartView::GetDateAtCoordinate(double coordinate) const
{
    const QDateTime dateTime = m_calendarAxis->ToValue(coordinate).toDateTime();
    // An invalid value becomes a default date, which MakeDateText turns into empty text.
    return dateTime.isValid() ? ToDate(dateTime) : date::Date();
}

QString TimeChartView::MakeDateText(double x) const
{
    const date::Date date = GetDateAtCoordinate(x);
    return date.IsValid() ? ToString(date, QString(), false) : QString();
}

std::vector<LegendItem> TimeChartView::GetLegendItems() const
{
    return m_chartItem != nullptr ? MakeSeriesLegendItems(*m_chartItem) : std::vector<LegendItem>();
}

QRectF TimeChartView::GetContentsRect() const
{
    const double margin = m_valueAxis->GetContentsMargin();
    // The chart has height 1, so the margin is a fraction of it: 0.05 gives a range from -0.05 to
    // 1.05.
    return MakeProjectTimeRect(*m_calendarAxis, -margin, 1.0 + margin);
}

double TimeChartView::MapDateToX(const date::Date& date) const
{
    return m_calendarAxis->MapToScene(date);
}

std::unique_ptr<charts::TimeSeriesChart> TimeChartView::MakeChart() const
{
    auto chart = std::make_unique<charts::TimeSeriesChart>();
    // The status bar's date; the chart lives in this view's own scene, so the view outlasts it.
    chart->SetXFormatter([this](double x) { return MakeDateText(x); });
    chart->SetCursorMode(charts::TimeSeriesCursor::All);
    chart->setGeometry(QRectF(0.0, 0.0, 1.0, 1.0));
    return chart;
}

}  // namespace mw::gui
