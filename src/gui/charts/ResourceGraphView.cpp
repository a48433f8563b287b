/*
 * Sums up which resources the filtered tasks and hauls use over time and draws each as a stacked
 * step band. UpdateScene refills m_usage, picks and sorts the resources, and adds one band for
 * each, plus a red one where the use exceeds the maximum. The value axis gets no range there: the
 * chart reports the height of its stack through MaxVerticalChanged, and OnMaxVerticalChanged
 * passes it on. Missing settings mean that all resources and the violations are shown.
 */
#include "gui/charts/ResourceGraphView.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QGraphicsScene>
#include <QLocale>

#include "charts/TimeSeries.h"
#include "charts/TimeSeriesChart.h"
#include "domain/core/Object.h"
#include "domain/locations/Haul.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/ResourceUsage.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/ValueAxis.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/ResourceGraphViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui {

ResourceGraphView::ResourceGraphView(DocumentViewManager& manager)
    : TimeChartView(manager, presentation::ResourceGraphViewSettings::GetStaticClassId()),
      m_usage(std::make_unique<domain::ResourceUsage>(false))
{
    // Has to wait for this constructor, since the axes read the settings through a virtual method
    // that the base constructor could not reach.
    InstallAxes();
}

ResourceGraphView::~ResourceGraphView()
{
    Close();
    // Released after Close, so that the usage still exists while the view is being closed.
    m_usage.reset();
}

// Null without a project or its settings; UpdateScene then falls back to its defaults.
const presentation::ViewSettings* ResourceGraphView::GetViewSettings() const
{
    const domain::Project* project = GetProject();
    const presentation::Settings* settings = project != nullptr ? presentation::FindSettings(*project) : nullptr;
    return settings != nullptr ? settings->resourceGraphViewSettings() : nullptr;
}

presentation::ViewSettings* ResourceGraphView::GetViewSettings()
{
    domain::Project* project = GetProject();
    presentation::Settings* settings = project != nullptr ? presentation::FindSettings(*project) : nullptr;
    return settings != nullptr ? settings->resourceGraphViewSettings() : nullptr;
}

QString ResourceGraphView::MakePositionIndicatorText(const QPointF& scenePoint) const
{
    const double units = GetValueAxis()->ToValue(scenePoint.y()).toDouble();
    return MakeDateText(scenePoint.x()) + QStringLiteral("; ") +
           ToString(units, QLocale(), -1, false);
}

void ResourceGraphView::UpdateScene(QGraphicsScene& scene)
{
    m_chartItem = nullptr;
    // The usage is kept between rebuilds for GetUsage, so it is emptied before tasks and hauls are
    // added again. Without a filter it stays empty and the chart gets no bands.
    m_usage->Clear();
    const auto* settings = dynamic_cast<const presentation::ResourceGraphViewSettings*>(GetViewSettings());
    if (const presentation::Filter* filter = GetFilter()) {
        filter->Update(false);
        for (const domain::Task* task : filter->GetTasks()) {
            m_usage->Add(*task);
        }
        for (const domain::Haul* haul : filter->GetHauls()) {
            m_usage->AddHauls(*haul);
        }
    }

    std::unique_ptr<charts::TimeSeriesChart> chart = MakeChart();

    // In the names' order, so that the bands lie the same way on every rebuild.
    std::vector<const domain::Object*> resources;
    resources.reserve(m_usage->GetTable().size());
    // An empty selection stands for every resource, not for none.
    const bool all = settings == nullptr || settings->resources().empty();
    for (const auto& entry : m_usage->GetTable()) {
        if (all || settings->HasResource(entry.first)) {
            resources.push_back(entry.first);
        }
    }
    Collator().Sort(resources);

    const bool showViolations = settings == nullptr || settings->showViolations();
    // The shared look of both bands of a resource. Both must be stacked and stepped alike for the
    // excess to sit on the part within the maximum.
    const auto makeSeries = [](const QColor& color, const QString& name) {
        auto series = std::make_unique<charts::TimeSeries>();
        series->SetColor(color);
        series->SetWidth(5.0);
        series->SetFillOpacity(0.8);
        series->SetLineType(charts::TimeSeries::LineType::StepAfter);
        series->SetDataFill(utils::Fill::Step);
        series->SetStacked(true);
        series->SetName(name);
        series->SetInterpolated(true);
        series->SetValueFormatter([](double value) { return ToString(value, QLocale(), 2, true); });
        return series;
    };
    double step = 1.0;
    for (const domain::Object* resource : resources) {
        const QString name = QString::fromStdString(resource->GetName());
        auto series = makeSeries(GetObjectColor(*resource, 1.0, false), name);
        const auto& usage = m_usage->GetTable().at(resource);
        // Where violations show, the units over the maximum form a band of their own on top of
        // the resource's band, so that the stack keeps the resource's whole use.
        const auto* limited = dynamic_cast<const domain::Resource*>(resource);
        // Stays empty when violations are hidden, when the resource has no maximum, or when the
        // object is no domain::Resource and the cast gives null.
        const std::optional<int> maximum = showViolations && limited != nullptr ? limited->maxUnits() : std::nullopt;
        // Decided over the whole usage before any point is made, because one interval over the
        // maximum splits the band for all of them. A use equal to the maximum is no violation.
        const bool violated = maximum.has_value() && std::any_of(usage.begin(), usage.end(), [&maximum](const auto& entry) {
                                  return entry.second > *maximum;
                              });
        std::unique_ptr<charts::TimeSeries> over;
        if (violated) {
            over = makeSeries(QColor(Qt::red), tr("%1 over its maximum of %2").arg(name).arg(*maximum));
            // Hatched without a line: no red edge where the use is at the maximum or below it.
            over->SetBrush(QBrush(Qt::red, Qt::BDiagPattern));
            over->SetFlags(0);
        }
        for (const auto& [interval, units] : usage) {
            // With a maximum of 3, a use of 5 splits into 3 within and 2 over, a use of 2 into 2
            // and 0. The zero points are added too, so both bands have points at the same x.
            const double within = violated ? std::min(units, static_cast<double>(*maximum)) : units;
            series->AddPoint(QPointF(MapDateToX(boost::icl::lower(interval)), within));
            series->AddPoint(QPointF(MapDateToX(boost::icl::upper(interval)), within));
            if (over) {
                over->AddPoint(QPointF(MapDateToX(boost::icl::lower(interval)), units - within));
                over->AddPoint(QPointF(MapDateToX(boost::icl::upper(interval)), units - within));
            }
            // Looks for the smallest fractional part among the units shown: 2.5 lowers the step
            // from 1 to 0.5, then 1.25 lowers it to 0.25. Whole units leave it at 1.
            const double fraction = units - std::floor(units);
            if (fraction > 0.0 && fraction < step) {
                step = fraction;
            }
        }
        chart->AddSeries(std::move(series));
        // Follows its resource's band directly, before the next resource can come between them in
        // the stack.
        if (over) {
            chart->AddSeries(std::move(over));
        }
    }

    m_chartItem = chart.release();
    scene.addItem(m_chartItem);
    // Qt drops the connection when the chart is destroyed, so a rebuild need not disconnect the
    // old one.
    connect(m_chartItem, &charts::TimeSeriesChart::MaxVerticalChanged, this,
            &ResourceGraphView::OnMaxVerticalChanged);
    GetValueAxis()->SetMinimumStep(step);
}

// Keeps the axis in step with the chart's vertical extent, from zero at the bottom to the top of
// the stack.
void ResourceGraphView::OnMaxVerticalChanged(double extent)
{
    GetValueAxis()->SetRange(0.0, extent);
    GetValueAxis()->UpdateScale();
}

}  // namespace mw::gui
