// The mass-curve view over the generated road of the mass-haul benchmarks (400 stretches,
// 4,000 cut and fill tasks of 10 segments each, 25,000 hauls), at 1920 x 1080 on Qt's
// offscreen platform:
//   MassCurveUpdateContents   MassCurveView::UpdateContents: the location axis, selectors and
//                             the view's own scene made anew.
//   MassCurveUpdateScene      The view's own scene alone: AddMassCurve (every task spread onto
//                             the axis and summed, the running total counted from a start in
//                             the middle, the curve and its label) and the centre line. Target
//                             for AddMassCurve under 100 ms.
//   MassCurveFindNearestPoint MassCurveItem::FindNearestPoint over 10,000 curve points, once
//                             per pointer position of a sweep across the view. Target under
//                             0.5 ms per move.
//   MassCurveShowCursorInfo   The same sweep through the item's ShowCursorInfo, read-out
//                             label and cross-hair included.

#include <cmath>
#include <vector>

#include <QApplication>
#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include "MassHaulRoad.h"
#include "common/WindowBenchmarkMain.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/masshaul/MassCurveItem.h"
#include "gui/masshaul/MassCurveView.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/SceneWidget.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

constexpr int kCurvePoints = 10000;
constexpr int kSweepMoves = 200;

/// The road of the mass-haul benchmarks, built once into the window's document, with a mass
/// curve over its cut and fill that starts in the middle of the road.
void BuildRoad()
{
    static bool built = false;
    if (built) {
        return;
    }
    built = true;
    domain::Project& project = *GetProject();
    Transaction transaction = StartTransaction(TransactionFlags::None);
    bench::MassHaulRoad road;
    bench::BuildMassHaulRoad(project, road);
    auto* curve = new presentation::MassCurve(*presentation::FindSettings(project));
    curve->NotifyCreated();
    curve->name.Set("Balance");
    curve->unit.Set("m3");
    curve->SetMaterialCoefficient(road.earth, 1.0);
    curve->SetMaterialCoefficient(road.embankment, 0.9);
    curve->groundZeroLocation.Set(road.road.locations[road.road.locations.size() / 2]);
    curve->groundZeroStation.Set(500.0);
    transaction.Commit(QStringLiteral("Build road"));
}

/// Lets the benchmark build the view's own scene into a scene of its choice.
class OpenMassCurveView : public MassCurveView {
public:
    using MassCurveView::MassCurveView;
    using MassCurveView::UpdateScene;
};

/// A shown view of the road with a view manager of its own.
class ShownView {
public:
    ShownView() : m_view(m_manager)
    {
        QObject::disconnect(qApp, &QApplication::focusChanged, &m_manager, nullptr);
        m_view.resize(1920, 1080);
        m_view.show();
        QApplication::processEvents();
        m_view.Refresh();
        m_view.GetSceneWidget().SetViewRect(m_view.GetContentsRect());
        QApplication::processEvents();
    }

    OpenMassCurveView& Get() { return m_view; }

private:
    DocumentViewManager m_manager{nullptr};
    OpenMassCurveView m_view;
};

/// A wavy curve of `kCurvePoints` points across the axis, as a long road's total looks.
std::vector<QPointF> MakeCurvePoints()
{
    std::vector<QPointF> points;
    points.reserve(kCurvePoints);
    for (int i = 0; i < kCurvePoints; ++i) {
        const double x = static_cast<double>(i) / (kCurvePoints - 1);
        points.emplace_back(x, -0.8 * std::sin(40.0 * x) * std::cos(7.0 * x));
    }
    return points;
}

/// An item of the road's mass curve over those points, in the view's scene beside its own.
MassCurveItem* AddLongCurve(MassCurveView& view)
{
    const auto& settings = dynamic_cast<const presentation::MassCurveViewSettings&>(*view.GetViewSettings());
    auto* item = new MassCurveItem(view, *settings.GetMassCurve(), MakeCurvePoints());
    view.GetScene().addItem(item);
    return item;
}

/// Pointer positions of a diagonal sweep over the view, half of them near the curve.
std::vector<QPointF> MakeSweep()
{
    std::vector<QPointF> sweep;
    for (int i = 0; i < kSweepMoves; ++i) {
        const double x = (i + 0.5) / kSweepMoves;
        sweep.emplace_back(x, i % 2 == 0 ? -0.8 * std::sin(40.0 * x) * std::cos(7.0 * x) + 0.05 : 0.95);
    }
    return sweep;
}

void MassCurveUpdateContents(benchmark::State& state)
{
    BuildRoad();
    ShownView shown;
    MassCurveView& view = shown.Get();
    for (auto _ : state) {
        view.UpdateContents();
    }
    state.counters["points"] = view.GetCurveItem() != nullptr ? view.GetCurveItem()->GetPoints().size() : 0.0;
}
BENCHMARK(MassCurveUpdateContents)->Unit(benchmark::kMillisecond)->Iterations(5);

void MassCurveUpdateScene(benchmark::State& state)
{
    BuildRoad();
    ShownView shown;
    OpenMassCurveView& view = shown.Get();
    for (auto _ : state) {
        // A scene of its own each time; the view's registry keeps the items' addresses only
        // until the rebuild after the loop.
        QGraphicsScene scene;
        view.UpdateScene(scene);
        state.PauseTiming();
        scene.clear();
        state.ResumeTiming();
    }
    view.UpdateContents();
}
BENCHMARK(MassCurveUpdateScene)->Unit(benchmark::kMillisecond)->Iterations(5);

void MassCurveFindNearestPoint(benchmark::State& state)
{
    BuildRoad();
    ShownView shown;
    MassCurveView& view = shown.Get();
    MassCurveItem* item = AddLongCurve(view);
    const std::vector<QPointF> sweep = MakeSweep();
    std::size_t i = 0;
    int found = 0;
    for (auto _ : state) {
        const std::optional<QPointF> point = item->FindNearestPoint(sweep[i]);
        found += point ? 1 : 0;
        benchmark::DoNotOptimize(point);
        i = (i + 1) % sweep.size();
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(MassCurveFindNearestPoint)->Unit(benchmark::kMicrosecond);

void MassCurveShowCursorInfo(benchmark::State& state)
{
    BuildRoad();
    ShownView shown;
    MassCurveView& view = shown.Get();
    MassCurveItem* item = AddLongCurve(view);
    const std::vector<QPointF> sweep = MakeSweep();
    std::size_t i = 0;
    for (auto _ : state) {
        item->ShowCursorInfo(sweep[i]);
        i = (i + 1) % sweep.size();
    }
    item->HideCursorInfo();
}
BENCHMARK(MassCurveShowCursorInfo)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
