// The layer list of a view as it grows one object at a time, in one transaction of a new
// document with presentation settings: locations, each of which joins the map view's list
// and goes beneath its drawings, and drawn objects created in the map view. A program of
// its own, so that the Qt libraries of the presentation code do not count in the memory
// figures of bench_model.

#include <chrono>
#include <memory>
#include <optional>

#include <benchmark/benchmark.h>

#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "presentation/RegisterClasses.h"
#include "presentation/graphics/Rectangle.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace {

using namespace mw;

/// `state.range(0)` locations (`state.range(1)` 0) or drawn objects (1), created one by
/// one; the list then holds one entry per object besides its null entry. `close_s` is the
/// end of the committed document, outside the row's time.
void BM_LayerList(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    const bool drawn = state.range(1) != 0;
    presentation::RegisterClasses();
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
        manager->SetTransactionRequired(true);
        std::optional<serialization::Transaction> transaction(std::in_place, manager->GetTransactionManager());
        auto* project = new domain::Project(*manager);
        project->NotifyCreated();
        auto* settings = new presentation::Settings(*project);
        settings->NotifyCreated();
        presentation::MapViewSettings& map = *settings->mapViewSettings();
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            if (drawn) {
                auto* rectangle = new presentation::Rectangle(i, 0.0, i + 1.0, 1.0, map);
                rectangle->NotifyCreated();
            } else {
                auto* location = new domain::Location(*project);
                location->NotifyCreated();
            }
        }
        state.PauseTiming();
        state.counters["layers"] = static_cast<double>(map.graphicsObjects().size());
        transaction->Commit("layers");
        transaction.reset();
        const auto t0 = std::chrono::steady_clock::now();
        manager.reset();
        state.counters["close_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LayerList)
    ->Args({2000, 0})
    ->Args({5000, 0})
    ->Args({20000, 0})
    ->Args({2000, 1})
    ->Args({5000, 1})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
