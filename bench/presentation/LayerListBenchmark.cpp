// The layer list of a view as it grows one object at a time, in one transaction of a new
// document with presentation settings: locations, each of which joins the map view's list
// and goes beneath its drawings, and drawn objects created in the map view; and as it
// loses many of them at once. A program of its own, so that the Qt libraries of the
// presentation code do not count in the memory figures of bench_model.

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "presentation/RegisterClasses.h"
#include "presentation/graphics/Rectangle.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace {

using namespace mw;

/// What a row measures, `state.range(1)`.
enum Mode : std::int64_t {
    /// Locations created one by one.
    CREATE_LOCATIONS = 0,
    /// Drawn objects created one by one.
    CREATE_DRAWN = 1,
    /// Committed locations destroyed in one transaction, first created first.
    DESTROY_LOCATIONS = 2,
    /// Committed drawn objects destroyed in one transaction, first created first.
    DESTROY_DRAWN = 3,
    /// The step that created the drawn objects undone.
    UNDO_DRAWN = 4,
};

/// `state.range(0)` objects of the mode's kind; the list then holds one entry per object
/// besides its null entry (`layers`, before any removal). The rows that remove objects
/// time only the removal (and its commit). `close_s` is the end of the committed
/// document, outside the row's time.
void BM_LayerList(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    const auto mode = static_cast<Mode>(state.range(1));
    const bool drawn = mode == CREATE_DRAWN || mode == DESTROY_DRAWN || mode == UNDO_DRAWN;
    const bool removes = mode != CREATE_LOCATIONS && mode != CREATE_DRAWN;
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
        if (removes) {
            transaction->Commit("settings");
            transaction.emplace(manager->GetTransactionManager());
        } else {
            state.ResumeTiming();
        }
        std::vector<domain::Object*> created;
        created.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            if (drawn) {
                auto* rectangle = new presentation::Rectangle(i, 0.0, i + 1.0, 1.0, map);
                rectangle->NotifyCreated();
                created.push_back(rectangle);
            } else {
                auto* location = new domain::Location(*project);
                location->NotifyCreated();
                created.push_back(location);
            }
        }
        if (!removes) {
            state.PauseTiming();
        }
        state.counters["layers"] = static_cast<double>(map.graphicsObjects().size());
        transaction->Commit("layers");
        transaction.reset();
        if (removes) {
            state.ResumeTiming();
            if (mode == UNDO_DRAWN) {
                manager->SetTransactionRequired(false);
                manager->GetHistoryManager().Undo();
                manager->SetTransactionRequired(true);
            } else {
                serialization::Transaction removal(manager->GetTransactionManager());
                for (domain::Object* object : created) {
                    object->Destroy();
                }
                removal.Commit("removal");
            }
            state.PauseTiming();
            if (map.graphicsObjects().size() != 1) {
                state.SkipWithError("objects left in the layer list");
            }
        }
        const auto t0 = std::chrono::steady_clock::now();
        manager.reset();
        state.counters["close_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LayerList)
    ->Args({2000, CREATE_LOCATIONS})
    ->Args({5000, CREATE_LOCATIONS})
    ->Args({20000, CREATE_LOCATIONS})
    ->Args({2000, CREATE_DRAWN})
    ->Args({5000, CREATE_DRAWN})
    ->Args({20000, CREATE_DRAWN})
    ->Args({2000, DESTROY_LOCATIONS})
    ->Args({5000, DESTROY_LOCATIONS})
    ->Args({20000, DESTROY_LOCATIONS})
    ->Args({2000, DESTROY_DRAWN})
    ->Args({5000, DESTROY_DRAWN})
    ->Args({20000, DESTROY_DRAWN})
    ->Args({2000, UNDO_DRAWN})
    ->Args({5000, UNDO_DRAWN})
    ->Args({20000, UNDO_DRAWN})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
