// The chart and resource graph views over the benchmarks' road project (5,000 tasks on 300
// stretches, 25,000 hauls) with a two-year schedule, 1,000 actual hauls and 130 resources
// used three to a task, at 1600 x 900 on Qt's offscreen platform:
//   ChartViewUpdateScene/0      ChartView::UpdateScene with all four kinds, cumulative.
//   ChartViewUpdateScene/1      The planned amounts alone, stacked by material. Target for
//                               both under 300 ms.
//   ChartViewFirstPaint/0, /1   The first paint after a rebuild: the chart's layout pass and
//                               the drawing. Target under 50 ms.
//   ResourceGraphUpdateScene    ResourceGraphView::UpdateScene: the usage table and 130
//                               stacked series.
//   ResourceGraphFirstPaint     Its first paint: 130 bands stacked and cut out of each other.
//                               Target for the two together under 500 ms.
//   ResourceGraphScrollRepaint  A paint of the laid-out graph scrolled by a tenth of the view.
//                               Target within 16 ms.
//   ResourceGraphHoverMove      One pointer move over the graph: nearest series, tooltip text
//                               and its layout. Target under 16 ms, mean and 95th percentile
//                               (counters mean_ms and p95_ms).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "charts/TimeSeriesChart.h"
#include "charts/TimeSeriesCursor.h"
#include "charts/ToolTip.h"
#include "common/RoadProject.h"
#include "common/WindowBenchmarkMain.h"
#include "date/TimeDuration.h"
#include "domain/locations/ActualHaul.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "gui/charts/ChartView.h"
#include "gui/charts/ResourceGraphView.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/SceneWidget.h"
#include "presentation/charts/Chart.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

constexpr int kTasks = 5000;
constexpr int kLocations = 300;
constexpr int kHauls = 25000;
constexpr int kActualHauls = 1000;
constexpr int kResources = 130;
constexpr int kResourcesPerTask = 3;
constexpr int kScheduleDays = 730;
constexpr QSize kViewSize(1600, 900);

presentation::Chart* g_chart = nullptr;

/// The road, built once into the window's document: tasks spread over two years, actual hauls
/// in the first of them, and a chart over both materials.
void BuildRoad()
{
    static bool built = false;
    if (built) {
        return;
    }
    built = true;
    domain::Project& project = *GetProject();
    Transaction transaction = StartTransaction(TransactionFlags::None);
    project.autoLevelResources.Set(false);
    const date::Date start(2024, 1, 1);
    project.startTime.Set(start);
    bench::RoadProject road;
    bench::BuildRoadProject(project, road, kTasks, kLocations, kHauls, 50, nullptr);
    std::vector<domain::Resource*> resources;
    for (int r = 0; r < kResources; ++r) {
        auto* resource = new domain::Resource(project);
        resource->NotifyCreated();
        resource->name.Set("Crew " + std::to_string(r + 1));
        resources.push_back(resource);
    }
    for (std::size_t i = 0; i < road.tasks.size(); ++i) {
        domain::Task& task = *road.tasks[i];
        const int day = static_cast<int>(i * kScheduleDays / road.tasks.size());
        task.startTime.Set(date::Date(start).AddDays(day));
        task.finishTime.Set(date::Date(start).AddDays(day + 5 + static_cast<int>(i % 11)));
        for (int k = 0; k < kResourcesPerTask; ++k) {
            // Half units now and then, as crews shared between tasks are.
            task.SetResourceUnits(resources[(i * kResourcesPerTask + k) % resources.size()], 1.0 + (i % 4) * 0.5);
        }
    }
    const domain::Material& earth = *road.tasks.front()->GetMaterial();
    for (int i = 0; i < kActualHauls; ++i) {
        const date::Date from = date::Date(start).AddDays(i * 365 / kActualHauls);
        auto* haul = new domain::ActualHaul(project, {i * 10.0, 0.0}, {i * 10.0 + 500.0, 0.0}, 100.0, earth, 500.0,
                                            from, from + date::Hours(6));
        haul->NotifyCreated();
    }
    g_chart = new presentation::Chart(*presentation::FindSettings(project));
    g_chart->NotifyCreated();
    g_chart->name.Set("Earthworks");
    g_chart->SetMaterialCoefficient(&earth, 1.0);
    g_chart->SetMaterialCoefficient(road.tasks[1]->GetMaterial(), 0.9);
    transaction.Commit(QStringLiteral("Build road"));
}

/// One of the two views, able to build its scene into a scene of the benchmark's choice.
template <class View>
class OpenView : public View {
public:
    using View::View;
    using View::UpdateScene;
};

/// A shown view of the road with a view manager of its own.
template <class View>
class ShownView {
public:
    ShownView() : m_view(m_manager)
    {
        QObject::disconnect(qApp, &QApplication::focusChanged, &m_manager, nullptr);
        m_view.resize(kViewSize);
        m_view.show();
        QApplication::processEvents();
        m_view.Refresh();
        m_view.GetSceneWidget().SetViewRect(m_view.GetContentsRect());
        QApplication::processEvents();
    }

    OpenView<View>& Get() { return m_view; }

    /// The scene as the scene widget shows it, shifted by `shift` widths of the visible area.
    void Paint(QImage& image, double shift = 0.0)
    {
        const QRectF visible = m_view.GetSceneWidget().GetViewRect();
        QPainter painter(&image);
        m_view.GetScene().render(&painter, QRectF(QPointF(), image.size()),
                                 visible.translated(shift * visible.width(), 0.0), Qt::IgnoreAspectRatio);
    }

private:
    DocumentViewManager m_manager{nullptr};
    OpenView<View> m_view;
};

/// All four kinds (0), or the planned amounts alone stacked by material (1).
void SetChartKinds(bool stacked)
{
    Transaction transaction = StartTransaction(TransactionFlags::None);
    g_chart->actualQuantities.Set(!stacked);
    g_chart->plannedHauls.Set(!stacked);
    g_chart->actualHauls.Set(!stacked);
    g_chart->stackTypes.Set(stacked);
    transaction.Commit(QStringLiteral("Chart kinds"));
}

/// Rebuilds of the view's own scene, each into a scene of its own.
template <class View>
void RunUpdateScene(benchmark::State& state, ShownView<View>& shown)
{
    for (auto _ : state) {
        QGraphicsScene scene;
        shown.Get().UpdateScene(scene);
        state.PauseTiming();
        scene.clear();
        state.ResumeTiming();
    }
    shown.Get().UpdateContents();
    state.counters["series"] = static_cast<double>(shown.Get().GetChartItem()->GetSeries().size());
}

/// The first paint after each rebuild.
template <class View>
void RunFirstPaint(benchmark::State& state, ShownView<View>& shown)
{
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        shown.Get().UpdateContents();
        image.fill(Qt::white);
        state.ResumeTiming();
        shown.Paint(image);
    }
}

void ChartViewUpdateScene(benchmark::State& state)
{
    BuildRoad();
    SetChartKinds(state.range(0) == 1);
    ShownView<ChartView> shown;
    RunUpdateScene(state, shown);
}
BENCHMARK(ChartViewUpdateScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void ChartViewFirstPaint(benchmark::State& state)
{
    BuildRoad();
    SetChartKinds(state.range(0) == 1);
    ShownView<ChartView> shown;
    RunFirstPaint(state, shown);
}
BENCHMARK(ChartViewFirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void ResourceGraphUpdateScene(benchmark::State& state)
{
    BuildRoad();
    ShownView<ResourceGraphView> shown;
    RunUpdateScene(state, shown);
}
BENCHMARK(ResourceGraphUpdateScene)->Unit(benchmark::kMillisecond)->Iterations(5);

void ResourceGraphFirstPaint(benchmark::State& state)
{
    BuildRoad();
    ShownView<ResourceGraphView> shown;
    RunFirstPaint(state, shown);
}
BENCHMARK(ResourceGraphFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void ResourceGraphScrollRepaint(benchmark::State& state)
{
    BuildRoad();
    ShownView<ResourceGraphView> shown;
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    shown.Paint(image);
    int step = 0;
    for (auto _ : state) {
        shown.Paint(image, 0.1 * (++step % 5));
    }
}
BENCHMARK(ResourceGraphScrollRepaint)->Unit(benchmark::kMillisecond);

void ResourceGraphHoverMove(benchmark::State& state)
{
    BuildRoad();
    ShownView<ResourceGraphView> shown;
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    shown.Paint(image);
    charts::TimeSeriesChart& chart = *shown.Get().GetChartItem();
    charts::TimeSeriesCursor& cursor = chart.GetCursor();
    const QRectF visible = shown.Get().GetSceneWidget().GetViewRect();
    std::vector<double> times;
    int i = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        QGraphicsSceneHoverEvent event(QEvent::GraphicsSceneHoverMove);
        const double t = (i++ % 400 + 0.5) / 400.0;
        event.setScenePos(QPointF(visible.left() + t * visible.width(), 0.2 + 0.6 * t));
        shown.Get().GetScene().sendEvent(&cursor, &event);
        benchmark::DoNotOptimize(cursor.GetToolTip().GetDocument().size());
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    std::sort(times.begin(), times.end());
    double sum = 0.0;
    for (const double time : times) {
        sum += time;
    }
    state.counters["mean_ms"] = sum / static_cast<double>(times.size());
    state.counters["p95_ms"] = times[static_cast<std::size_t>(0.95 * static_cast<double>(times.size() - 1))];
}
BENCHMARK(ResourceGraphHoverMove)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
