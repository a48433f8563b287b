// The mass-haul view over the generated road of 400 stretches, 4,000 cut and fill bands of
// 10 segments each and 25,000 hauls, all stretches side by side, offscreen in a main window
// with a new document:
//   MakePolygons            the outline of one band stacked on the 500 base pieces that 50
//                           bands of the road make. Target under 5 ms.
//   MassHaulUpdateContents  MassHaulView::UpdateContents in plan mode at 1920 x 1080: every
//                           band, marker and haul arc made anew. Target under 1 s.

#include <QApplication>
#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include "MassHaulRoad.h"
#include "common/WindowBenchmarkMain.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/masshaul/DensityMap.h"
#include "gui/masshaul/MassHaulView.h"
#include "gui/views/DocumentViewManager.h"

namespace mw::gui {
namespace {

bench::MassHaulRoad& GetRoad()
{
    static bench::MassHaulRoad road;
    static const bool built = [] {
        Transaction transaction = StartTransaction(TransactionFlags::None);
        bench::BuildMassHaulRoad(*GetProject(), road);
        transaction.Commit(QStringLiteral("Build road"));
        return true;
    }();
    (void)built;
    return road;
}

void MakePolygonsOfABand(benchmark::State& state)
{
    bench::MassHaulRoad& road = GetRoad();
    DocumentViewManager manager(nullptr);
    MassHaulView view(manager);
    view.resize(1920, 1080);
    view.Refresh();
    const LocationAxis& axis = *view.GetLocationAxis();
    // 50 neighbouring bands of one stretch after another make the base; the band on top
    // runs over all of them in 10 pieces.
    constexpr std::size_t kBands = 50;
    DensityMap base;
    base += std::make_pair(DensityMap::interval_type::right_open(0.0, 1.0), 0.0);
    for (std::size_t i = 0; i < kBands; ++i) {
        base += MakeTaskSceneDensity(axis, *road.road.tasks[i], false, 1e-6);
    }
    const double from = MakeTaskSceneDensity(axis, *road.road.tasks.front(), false, 1.0).begin()->first.lower();
    const double to = MakeTaskSceneDensity(axis, *road.road.tasks[kBands - 1], false, 1.0).rbegin()->first.upper();
    DensityMap amounts;
    for (int k = 0; k < 10; ++k) {
        amounts += std::make_pair(DensityMap::interval_type::right_open(from + (to - from) * k / 10.0,
                                                                        from + (to - from) * (k + 1) / 10.0),
                                  6.0 * (1.0 + k % 3));
    }
    std::size_t polygons = 0;
    for (auto _ : state) {
        polygons = MakePolygons(amounts, base).size();
        benchmark::DoNotOptimize(polygons);
    }
    const DensityMap under = GetMapPart(base, DensityMap::interval_type::right_open(from, to));
    state.counters["basePieces"] = double(std::distance(under.begin(), under.end()));
    state.counters["polygons"] = double(polygons);
}
BENCHMARK(MakePolygonsOfABand)->Name("MakePolygons")->Unit(benchmark::kMillisecond);

void MassHaulUpdateContents(benchmark::State& state)
{
    GetRoad();
    DocumentViewManager manager(nullptr);
    MassHaulView view(manager);
    view.resize(1920, 1080);
    view.Refresh();
    for (auto _ : state) {
        view.UpdateContents();
    }
    state.counters["items"] = double(view.GetScene().items().size());
}
BENCHMARK(MassHaulUpdateContents)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
