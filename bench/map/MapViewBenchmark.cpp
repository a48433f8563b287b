// The hot paths of the map view's scene, over a road of 400 stretches of 1000 m (centre
// lines with a point every metre, outlines of about 2,000 points) with 20 tasks each:
//   MapViewLocationBuild   the 400 location items with their status stretches, as a
//                          rebuild makes them (limit 200 ms);
//   FindLocationItemAt     the location under a mouse position beside the road (limit 2 ms).

#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include "common/RoadProject.h"
#include "common/WindowBenchmarkMain.h"
#include "common/WorkCalendar.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/map/MapView.h"
#include "gui/map/MapViewLocation.h"
#include "gui/views/DocumentViewManager.h"

namespace mw::gui {
namespace {

constexpr int kLocations = 400;
constexpr int kTasksPerLocation = 20;

struct Road {
    bench::RoadProject road;
    std::unordered_map<const domain::Location*, std::unordered_set<const domain::Task*>> tasks;
};

/// The stretches lie side by side, 100 m apart, each a gentle curve of 1000 points.
Road& GetRoad()
{
    static Road* road = [] {
        auto* result = new Road;
        domain::Project& project = *GetProject();
        Transaction transaction = StartTransaction(TransactionFlags::None);
        domain::Calendar* calendar = bench::MakeWorkCalendar(project);
        auto* earth = new domain::Material(static_cast<domain::Object&>(project));
        earth->NotifyCreated();
        auto* fill = new domain::Material(static_cast<domain::Object&>(project));
        fill->NotifyCreated();
        bench::BuildRoadLocations(project, result->road, kLocations);
        for (std::size_t k = 0; k < result->road.locations.size(); ++k) {
            domain::Location::Centerline centerline;
            for (int s = 0; s < 1000; ++s) {
                const double x = 25.0 * std::sin(s / 150.0);
                centerline.emplace(s, geometry::Point(static_cast<double>(k) * 100.0 + x, s));
            }
            result->road.locations[k]->centerline.Set(centerline);
        }
        bench::BuildRoadTasks(project, result->road, kLocations * kTasksPerLocation, 50, *earth, *fill, calendar);
        transaction.Commit(QStringLiteral("Build road"));
        for (const domain::Task* task : result->road.tasks) {
            result->tasks[task->location()].insert(task);
        }
        return result;
    }();
    return *road;
}

MapView& GetView()
{
    static auto* manager = new DocumentViewManager(nullptr);
    static MapView* view = new MapView(*manager);
    return *view;
}

void MapViewLocationBuild(benchmark::State& state)
{
    Road& road = GetRoad();
    MapView& view = GetView();
    std::size_t points = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<MapViewLocation>> items;
        items.reserve(road.road.locations.size());
        for (domain::Location* location : road.road.locations) {
            items.push_back(std::make_unique<MapViewLocation>(*location, road.tasks[location], view));
        }
        points = static_cast<std::size_t>(items.front()->GetPolygon().size());
        state.PauseTiming();
        items.clear();
        state.ResumeTiming();
    }
    state.counters["outline_points"] = static_cast<double>(points);
}
BENCHMARK(MapViewLocationBuild)->Unit(benchmark::kMillisecond);

void FindLocationItemAtBeside(benchmark::State& state)
{
    Road& road = GetRoad();
    MapView& view = GetView();
    QGraphicsScene& scene = view.GetScene();
    scene.clear();
    for (domain::Location* location : road.road.locations) {
        scene.addItem(new MapViewLocation(*location, road.tasks[location], view));
    }
    // Beside a stretch, off every outline: the search has to measure the distances.
    const QPointF point(20020.0, 500.0);
    const MapViewLocation* found = nullptr;
    for (auto _ : state) {
        found = FindLocationItemAt(view, point);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found != nullptr ? 1.0 : 0.0;
    scene.clear();
}
BENCHMARK(FindLocationItemAtBeside)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
