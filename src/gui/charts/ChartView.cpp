/*
 * Rebuilds a time chart from the project: UpdateScene reads the chart definition, lets the Gather
 * methods fill one Data per kind through the calculator, and AddKindSeries turns those rate maps
 * into curves. AddSeries widens m_minValue and m_maxValue while it makes each curve, so the value
 * axis can get its range only after the last one. The helpers use m_chart unchecked, and AddSeries
 * does the same with the project, so they may run only after UpdateScene has found both.
 */
#include "gui/charts/ChartView.h"

#include <algorithm>

#include <QGraphicsScene>
#include <QLocale>

#include "charts/TimeSeries.h"
#include "charts/TimeSeriesChart.h"
#include "domain/locations/ActualHaul.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Chunk.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/ValueAxis.h"
#include "presentation/charts/Chart.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/ChartViewSettings.h"
#include "presentation/views/Settings.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

// Compares with a tolerance, because coordinates mapped from equal dates by different routes can
// differ in their last digits.
bool AreSame(double a, double b)
{
    return utils::AreEqual(a, b, 1e-9, 1e-9);
}

}  // namespace

ChartView::ChartView(DocumentViewManager& manager)
    : TimeChartView(manager, presentation::ChartViewSettings::GetStaticClassId())
{
    // Called here because a virtual call made during the base constructor would not yet reach this
    // class's GetViewSettings.
    InstallAxes();
}

ChartView::~ChartView()
{
    // Virtual calls made while closing still reach this class's overrides here; from the base
    // destructor they would not.
    Close();
}

// Null without a project or without settings in it, so callers have to check.
const presentation::ViewSettings* ChartView::GetViewSettings() const
{
    const domain::Project* project = GetProject();
    const presentation::Settings* settings = project != nullptr ? presentation::FindSettings(*project) : nullptr;
    return settings != nullptr ? settings->chartViewSettings() : nullptr;
}

presentation::ViewSettings* ChartView::GetViewSettings()
{
    domain::Project* project = GetProject();
    presentation::Settings* settings = project != nullptr ? presentation::FindSettings(*project) : nullptr;
    return settings != nullptr ? settings->chartViewSettings() : nullptr;
}

// Only x counts; the text is empty where the axis gives no valid date.
QString ChartView::MakePositionIndicatorText(const QPointF& scenePoint) const
{
    return MakeDateText(scenePoint.x());
}

void ChartView::UpdateScene(QGraphicsScene& scene)
{
    // A dynamic_cast of null gives null, so a missing project, missing settings and a missing
    // chart all end in the early return below.
    const auto* settings = dynamic_cast<const presentation::ChartViewSettings*>(GetViewSettings());
    m_chart = settings != nullptr ? settings->GetChart() : nullptr;
    // GetLegendItems reads this pointer, so it is cleared before the early return can leave the
    // previous rebuild's chart in it.
    m_chartItem = nullptr;
    domain::Project* project = GetProject();
    if (m_chart == nullptr || project == nullptr) {
        m_minValue = 0.0;
        m_maxValue = 1000.0;
        return;
    }
    // Both ends start at zero and AddSeries only widens them, so zero is part of the reported
    // range whatever the data.
    m_minValue = 0.0;
    m_maxValue = 0.0;
    GetValueAxis()->SetUnit(QString::fromStdString(m_chart->unit()));

    const presentation::PolygonAmountCalculator calculator(*project, m_chart->materials(), m_chart->locations());
    struct Kind {
        bool on;
        QString name;
        bool actual;
        bool hauls;
        Data data;
    };
    // The order here is the order in which the curves join the chart. The two flags choose the
    // gathering method below and later the pen and color of the total.
    Kind kinds[] = {
        {m_chart->plannedQuantities(), tr("Planned amounts"), false, false, {}},
        {m_chart->actualQuantities(), tr("Actual amounts"), true, false, {}},
        {m_chart->plannedHauls(), tr("Planned hauls"), false, true, {}},
        {m_chart->actualHauls(), tr("Actual hauls"), true, true, {}},
    };
    for (Kind& kind : kinds) {
        if (!kind.on) {
            continue;
        }
        if (!kind.hauls) {
            GatherAmounts(calculator, kind.data, kind.actual);
        } else if (!kind.actual) {
            GatherPlannedHauls(calculator, kind.data, m_chart->IsIncludeFacilityHauls());
        } else {
            GatherActualHauls(calculator, kind.data);
        }
    }

    std::unique_ptr<charts::TimeSeriesChart> chart = MakeChart();
    for (const Kind& kind : kinds) {
        if (kind.on) {
            AddKindSeries(*chart, kind.data, kind.name, kind.actual, kind.hauls);
        }
    }
    // The ends enclose zero, so they are equal only when all curves lie at zero, as with no
    // amounts at all. The axis would then span 0 to 0; it gets 0 to 1000 instead.
    if (AreSame(m_maxValue, m_minValue)) {
        m_maxValue = 1000.0;
    }
    GetValueAxis()->SetRange(0.0, m_maxValue);
    GetValueAxis()->SetTicksHidden(!m_chart->cumulative());
    GetValueAxis()->UpdateScale();
    // The scene takes ownership with addItem. Until then the unique_ptr holds the chart, so an
    // exception while the curves are made does not leak it.
    m_chartItem = chart.release();
    scene.addItem(m_chartItem);
}

// Feeds the chunks of the filtered tasks to the calculator, the actual or the planned ones as the
// flag says. Without a filter or project the data stays empty, which AddSeries draws as a flat
// line at zero.
void ChartView::GatherAmounts(const presentation::PolygonAmountCalculator& calculator, Data& data,
                              bool actual) const
{
    const presentation::Filter* filter = GetFilter();
    const domain::Project* project = GetProject();
    if (filter == nullptr || project == nullptr) {
        return;
    }
    filter->Update(false);
    for (const domain::Task* task : filter->GetTasks()) {
        const domain::Material* material = task->GetMaterial();
        const domain::Location* location = task->location();
        // The calculator takes material and location by reference, so both must exist. The root
        // task and tasks whose material the chart does not count are left out too.
        if (!task->IsMustHaul() || material == nullptr || location == nullptr || !m_chart->HasMaterial(material) ||
            task == project->rootTask()) {
            continue;
        }
        const bool nonLinear = task->GetOrder() == domain::TaskOrder::NON_LINEAR;
        for (const domain::Chunk& chunk : domain::GetTaskChunks(*task, actual)) {
            if (chunk.ignored) {
                continue;
            }
            // A chunk without times goes in with two default-made dates, so its work times are not
            // read.
            const date::Date start = chunk.hasTimes ? chunk.workStart : date::Date();
            const date::Date finish = chunk.hasTimes ? chunk.workFinish : date::Date();
            // A chunk can run against the stationing; the calculator gets the lower end first.
            // Cells from 300 to 200 go in as 200 and 300.
            calculator.Calculate(data, *location, *material, chunk.amount, std::min(chunk.cellStart, chunk.cellEnd),
                                 std::max(chunk.cellStart, chunk.cellEnd), start, finish, nonLinear);
        }
    }
}

// A haul can count twice, once where it is dug and once where it is placed, each end with its own
// material, quantity and stations. An end without a task, location or material is skipped without
// affecting the other.
void ChartView::GatherPlannedHauls(const presentation::PolygonAmountCalculator& calculator, Data& data,
                                   bool includeFacilityHauls) const
{
    const presentation::Filter* filter = GetFilter();
    if (filter == nullptr) {
        return;
    }
    filter->Update(false);
    for (const domain::Haul* haul : filter->GetHauls()) {
        const domain::Task* source = haul->GetSource();
        const domain::Task* destination = haul->destination();
        if (source != nullptr && source->location() != nullptr && haul->sourceMaterial() != nullptr) {
            // The amount counts under the haul's own source material; the source task's material
            // only tells whether the source is a facility. A source task without a material is not
            // one.
            const domain::Material* sourceTaskMaterial = source->GetMaterial();
            const bool facility =
                sourceTaskMaterial != nullptr && sourceTaskMaterial->GetMassUsage() == domain::MassUsage::Facility;
            if (!facility || includeFacilityHauls) {
                // The last argument is the flag that GatherAmounts derives from the task's order;
                // for hauls it is always set.
                calculator.Calculate(data, *source->location(), *haul->sourceMaterial(), haul->quantity(),
                                     haul->sourceStartStation(), haul->sourceEndStation(), haul->startTime(),
                                     haul->finishTime(), true);
            }
        }
        // The facility test does not apply to this end: with facility hauls off, a haul from a
        // facility still counts at its destination.
        if (destination != nullptr && destination->location() != nullptr && destination->GetMaterial() != nullptr) {
            calculator.Calculate(data, *destination->location(), *destination->GetMaterial(),
                                 haul->destinationQuantity(), haul->destinationStartStation(),
                                 haul->destinationEndStation(), haul->startTime(), haul->finishTime(), true);
        }
    }
}

// Takes the hauls from the project's children and not from the filter, which is asked only about
// each haul's material. The location is a path of two points, from where the haul started to where
// it ended.
void ChartView::GatherActualHauls(const presentation::PolygonAmountCalculator& calculator, Data& data) const
{
    const presentation::Filter* filter = GetFilter();
    const domain::Project* project = GetProject();
    if (filter == nullptr || project == nullptr) {
        return;
    }
    filter->Update(false);
    for (const domain::ActualHaul* haul : CastObjects<domain::ActualHaul>(project->children.Get())) {
        const domain::Material* material = haul->material();
        if (material == nullptr || !filter->IsPresent(*material)) {
            continue;
        }
        calculator.AddPathAmount(data, *material, haul->quantity(), {haul->from(), haul->to()}, haul->startTime(),
                                 haul->finishTime());
    }
}

// The bands come from the rates per material, the total from the rates of the whole kind. Both
// pass through AddSeries and so both widen the value range.
void ChartView::AddKindSeries(charts::TimeSeriesChart& chart, const Data& data, const QString& name, bool actual,
                              bool hauls)
{
    if (m_chart->IsStackTypes()) {
        // In the names' order, so that the bands lie the same way on every rebuild.
        std::vector<const domain::Object*> materials;
        materials.reserve(data.seriesByMaterial.size());
        for (const auto& entry : data.seriesByMaterial) {
            materials.push_back(entry.first);
        }
        Collator().Sort(materials);
        for (const domain::Object* object : materials) {
            // The vector holds plain objects for the collator, but each one was a key of the
            // material map, so the downcast holds.
            const auto* material = static_cast<const domain::Material*>(object);
            std::unique_ptr<charts::TimeSeries> series = AddSeries(data.seriesByMaterial.at(material), false);
            series->SetName(QString::fromStdString(material->GetName()));
            series->SetStacked(true);
            series->SetBrush(GetObjectBrush(*material, 1.0));
            chart.AddSeries(std::move(series));
        }
    }
    // AddSeries returns a curve with neither line nor fill. The bands above get a brush, the total
    // a pen, so that it lies as a bare line over them.
    std::unique_ptr<charts::TimeSeries> total = AddSeries(data.series, actual);
    total->SetName(name);
    const QColor color = actual ? GetPreferences().actualsColor : QColor(Qt::black);
    total->SetColor(color);
    total->SetPen(QPen(QBrush(color), 2.0, hauls ? Qt::DashLine : Qt::SolidLine));
    total->SetBrush(Qt::NoBrush);
    chart.AddSeries(std::move(total));
}

// Walks the rate intervals in time order, makes the corner points of the curve, then pads them to
// the project's span. The rates are per second.
std::unique_ptr<charts::TimeSeries> ChartView::AddSeries(const presentation::DateRateMap& rates, bool actual)
{
    const bool cumulative = m_chart->cumulative();
    std::vector<QPointF> points;
    // Two points for each interval, and at most two more for the padding at the start and the end.
    points.reserve(2 * rates.iterative_size() + 2);
    // A point at the x of an earlier one replaces it: touching rate intervals join into one
    // staircase.
    const auto add = [&points](double x, double y) {
        if (!points.empty() && AreSame(points.back().x(), x)) {
            points.back().setY(y);
        } else {
            points.emplace_back(x, y);
        }
    };
    double sum = 0.0;
    for (const auto& [interval, rate] : rates) {
        const date::Date& a = boost::icl::lower(interval);
        const date::Date& b = boost::icl::upper(interval);
        if (cumulative) {
            // A rate of 2 over 100 seconds on a running sum of 50 gives the points 50 at a and 250
            // at b. Over a gap between intervals the sum stays level.
            add(MapDateToX(a), sum);
            sum += static_cast<double>((b - a).GetTotalSeconds()) * rate;
            add(MapDateToX(b), sum);
        } else {
            // The zero at b closes the step, unless the next interval starts there and overwrites
            // it. Rates of 3 on a to b and 5 on b to c leave the points 3, 5 and 0; with a gap
            // after b, the zero stays.
            add(MapDateToX(a), rate);
            add(MapDateToX(b), 0.0);
        }
    }

    const domain::Project& project = *GetProject();
    const date::Date finishTime = project.GetFinishTime();
    const double s = MapDateToX(project.startTime());
    // Without a valid finish the span shrinks to the start, and the empty case below ends with a
    // single point, since add merges the second into the first.
    const double f = finishTime.IsValid() ? MapDateToX(finishTime) : s;
    if (points.empty()) {
        points.emplace_back(s, 0.0);
        add(f, 0.0);
    } else {
        // Begins the curve at zero from the project's start when the first rate comes later. An
        // earlier first point stays as it is.
        if (s < points.front().x() && !AreSame(s, points.front().x())) {
            points.insert(points.begin(), QPointF(s, 0.0));
        }
        // A total of actual values runs on to the present moment, other curves to the project's
        // finish. Nothing is added when the last point already lies there or beyond.
        const double end = actual ? MapDateToX(date::Date::Now()) : f;
        if (end > points.back().x() && !AreSame(end, points.back().x())) {
            // A running total keeps its last value, such as 250, up to the end; a rate has already
            // fallen to zero.
            points.emplace_back(end, cumulative ? points.back().y() : 0.0);
        }
    }
    for (const QPointF& point : points) {
        m_minValue = std::min(m_minValue, point.y());
        m_maxValue = std::max(m_maxValue, point.y());
    }

    auto series = std::make_unique<charts::TimeSeries>();
    series->SetFillOpacity(0.8);
    series->SetLinePen(QPen(Qt::NoPen));
    series->SetBrush(Qt::NoBrush);
    // A constant rate makes the running total a straight ramp between its points, while a rate
    // holds its value until the next point.
    series->SetLineType(cumulative ? charts::TimeSeries::LineType::Linear : charts::TimeSeries::LineType::StepAfter);
    series->SetDataFill(cumulative ? utils::Fill::Linear : utils::Fill::Step);
    series->SetStacked(false);
    series->SetInterpolated(true);
    series->SetValueFormatter([](double value) { return ToString(value, QLocale(), -1, true); });
    for (const QPointF& point : points) {
        series->AddPoint(point);
    }
    return series;
}

}  // namespace mw::gui
