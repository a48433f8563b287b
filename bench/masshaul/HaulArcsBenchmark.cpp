// The haul arcs of the mass-haul view over the generated road (400 stretches, 4,000 cut and
// fill tasks of 10 segments, 25,000 hauls):
//   GroupAndClusterHauls/N   GroupHauls over the first N hauls, then ClusterHaulItems over
//                            the arcs of their groups. 25,000 hauls at most 2.3 times the
//                            time of 12,500: no quadratic merge.
//   ClusterHaulSpans/N       ClusterSpans over the x ranges of N hauls, one range each.
//   MassHaulPlanUpdate/N     MassHaulView::UpdateContents in plan mode with N of the
//                            hauls shown, N arcs (2,000 and 5,000; 0 gives the rebuild
//                            without arcs, so the arcs' share shows). Target under 1 s.
// The program runs on Qt's offscreen platform with a main window and a new document.

#include <algorithm>
#include <memory>
#include <vector>

#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include "MassHaulRoad.h"
#include "common/WindowBenchmarkMain.h"
#include "domain/locations/Haul.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/masshaul/MassHaulArcs.h"
#include "gui/masshaul/MassHaulHaul.h"
#include "gui/masshaul/MassHaulItem.h"
#include "gui/masshaul/MassHaulView.h"
#include "gui/views/DocumentViewManager.h"
#include "presentation/filters/Filter.h"

namespace mw::gui {
namespace {

/// The view over the whole road, built once with its bars and markers.
struct Fixture {
    DocumentViewManager manager{nullptr};
    std::unique_ptr<MassHaulView> view;
    HaulVector hauls;
    HaulGroupingOptions options;
    HaulEndLookup lookup;
};

Fixture& GetFixture()
{
    static Fixture* fixture = nullptr;
    if (fixture == nullptr) {
        fixture = new Fixture;
        {
            Transaction transaction = StartTransaction(TransactionFlags::None);
            bench::MassHaulRoad road;
            bench::BuildMassHaulRoad(*GetProject(), road);
            // Hauls are hidden in the view until the user shows them.
            for (domain::Task* task : road.road.tasks) {
                for (domain::Haul* haul : task->GetOutgoingHauls()) {
                    haul->SetProperty("MassHaulView/visible", true);
                }
            }
            transaction.Commit(QStringLiteral("Road"));
        }
        fixture->view = std::make_unique<MassHaulView>(fixture->manager);
        fixture->view->resize(1920, 1080);
        fixture->view->show();
        fixture->view->Refresh();
        fixture->view->UpdateContents();
        for (const domain::Haul* haul : fixture->view->GetFilter()->GetHauls()) {
            fixture->hauls.push_back(haul);
        }
        // The filter's set has no order of its own.
        std::sort(fixture->hauls.begin(), fixture->hauls.end(),
                  [](const domain::Haul* a, const domain::Haul* b) { return a->GetObjectId() < b->GetObjectId(); });
        fixture->options = ReadHaulGroupingOptions(*GetProject());
        fixture->lookup.axis = fixture->view->GetLocationAxis();
        MassHaulView* view = fixture->view.get();
        fixture->lookup.findItem = [view](const domain::Object& object, bool source) {
            return view->GetItem(&object, source);
        };
    }
    return *fixture;
}

void GroupAndClusterHauls(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    const HaulVector hauls(fixture.hauls.begin(), fixture.hauls.begin() + state.range(0));
    // The arcs are made once: the item's text and path work is not what is measured.
    const HaulGroups groups = GroupHauls(hauls, fixture.options, fixture.lookup);
    std::vector<std::unique_ptr<MassHaulHaul>> owned;
    HaulItemVector arcs;
    for (const auto& [key, members] : groups.groups) {
        owned.push_back(
            std::make_unique<MassHaulHaul>(*fixture.view, *key.source, *key.destination, members, false, 1.0));
        arcs.push_back(owned.back().get());
    }
    for (auto _ : state) {
        HaulGroups grouped = GroupHauls(hauls, fixture.options, fixture.lookup);
        std::vector<HaulItemVector> clusters = ClusterHaulItems(arcs);
        benchmark::DoNotOptimize(grouped);
        benchmark::DoNotOptimize(clusters);
    }
    state.counters["groups"] = static_cast<double>(groups.groups.size());
}
BENCHMARK(GroupAndClusterHauls)->Arg(12500)->Arg(25000)->Unit(benchmark::kMillisecond);

void ClusterHaulSpans(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    const LocationAxis& axis = *fixture.view->GetLocationAxis();
    std::vector<std::pair<double, double>> spans;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const domain::Haul& haul = *fixture.hauls[static_cast<std::size_t>(i)];
        const auto from = axis.GetCoordinate(*haul.GetSource()->location(), haul.sourceCenterStation(), false,
                                             nullptr, true);
        const auto to = axis.GetCoordinate(*haul.destination()->location(), haul.destinationCenterStation(), false,
                                           nullptr, true);
        spans.emplace_back(from.value_or(0.0), to.value_or(0.0));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ClusterSpans(spans));
    }
}
BENCHMARK(ClusterHaulSpans)->Arg(12500)->Arg(25000)->Unit(benchmark::kMillisecond);

void MassHaulPlanUpdate(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    // The road's hauls each join another pair of bands: showing every k-th one gives that
    // many arcs.
    const std::size_t step =
        state.range(0) > 0 ? fixture.hauls.size() / static_cast<std::size_t>(state.range(0)) : fixture.hauls.size() + 1;
    {
        Transaction transaction = StartTransaction(TransactionFlags::None);
        for (std::size_t i = 0; i < fixture.hauls.size(); ++i) {
            const_cast<domain::Haul*>(fixture.hauls[i])->SetProperty("MassHaulView/visible", (i + 1) % step == 0);
        }
        transaction.Commit(QStringLiteral("Show hauls"));
    }
    // The filter and the axis catch up with the change once, outside the measurement.
    fixture.view->UpdateContents();
    for (auto _ : state) {
        fixture.view->UpdateContents();
    }
    int arcs = 0;
    for (QGraphicsItem* item : fixture.view->GetScene().items()) {
        arcs += dynamic_cast<MassHaulHaul*>(item) != nullptr ? 1 : 0;
    }
    state.counters["arcs"] = arcs;
}
BENCHMARK(MassHaulPlanUpdate)->Arg(0)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
