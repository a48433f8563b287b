#pragma once

#include <memory>
#include <vector>

#include <QPointF>
#include <QString>

#include "gui/charts/TimeChartView.h"
#include "presentation/charts/PolygonAmountCalculator.h"

namespace mw::charts {
class TimeSeries;
class TimeSeriesChart;
}  // namespace mw::charts
namespace mw::presentation {
class Chart;
}

namespace mw::gui {

/// Planned and actual amounts and hauls over time for the chart definition of the view
/// settings: the materials it counts with their coefficients, inside its locations and map
/// polygons, as running totals or as rates, one curve per kind that is on, and with one kind
/// alone optionally a stacked band per material. Rebuilt from the model on every refresh.
class ChartView : public TimeChartView {
    Q_OBJECT

public:
    /// Registers with the manager, which must outlive the view.
    explicit ChartView(DocumentViewManager& manager);
    ~ChartView() override;

    const presentation::ViewSettings* GetViewSettings() const override;
    presentation::ViewSettings* GetViewSettings() override;
    QString MakePositionIndicatorText(const QPointF& scenePoint) const override;

    /// The chart definition of the last rebuild; null without one.
    presentation::Chart* GetChart() const { return m_chart; }
    double GetMinValue() const { return m_minValue; }
    double GetMaxValue() const { return m_maxValue; }

protected:
    void UpdateScene(QGraphicsScene& scene) override;

private:
    using Data = presentation::PolygonAmountCalculator::Data;

    void GatherAmounts(const presentation::PolygonAmountCalculator& calculator, Data& data, bool actual) const;
    void GatherPlannedHauls(const presentation::PolygonAmountCalculator& calculator, Data& data,
                            bool includeFacilityHauls) const;
    void GatherActualHauls(const presentation::PolygonAmountCalculator& calculator, Data& data) const;
    /// The total curve of one kind, after a stacked band per material when the chart stacks.
    void AddKindSeries(charts::TimeSeriesChart& chart, const Data& data, const QString& name, bool actual,
                       bool hauls);
    /// One curve from a rate map: the running total, or the rates as steps.
    std::unique_ptr<charts::TimeSeries> AddSeries(const presentation::DateRateMap& rates, bool actual);

    double m_minValue = 0.0;
    double m_maxValue = 0.0;
    presentation::Chart* m_chart = nullptr;
};

}  // namespace mw::gui
