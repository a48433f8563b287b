// Filter::Update after a commit on a large road project: 4000 tasks on 150 locations and
// 50000 hauls between tasks of the same location, with and without class filters.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "presentation/RegisterClasses.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/views/Settings.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace {

using namespace mw;

// Measures how long a filter takes to refresh after a small edit, and what one presence lookup
// costs afterwards. The benchmarks share one document, built by the first call to GetDocument and
// kept for the whole process. Run takes a pointer to a Document member to choose the filter,
// commits an edit with the clock stopped, then times Update. The lookup benchmark edits nothing,
// so a single Update before its loop is enough.
constexpr int kLocations = 150;
constexpr int kTasks = 4000;
constexpr int kHauls = 50000;

// The manager is the one member that owns what it points to; the raw pointers are borrowed from
// the object graph and are not deleted here.
struct Document {
    std::unique_ptr<serialization::StateManager> manager;
    domain::Project* project = nullptr;
    presentation::Filter* plain = nullptr;
    presentation::Filter* filtered = nullptr;
    domain::Task* touched = nullptr;
};

// Call it once the constructor has finished. It returns the same pointer with its own type, so
// creation and announcement fit in one expression.
template <class T>
T* Announce(T* object)
{
    object->NotifyCreated();
    return object;
}

Document& GetDocument()
{
    static Document document;
    // A set project marks the document as built, so later calls skip the construction below.
    if (document.project != nullptr) {
        return document;
    }
    presentation::RegisterClasses();
    document.manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
    document.manager->SetTransactionRequired(true);
    serialization::Transaction transaction(document.manager->GetTransactionManager());
    auto* project = Announce(new domain::Project(*document.manager));
    document.project = project;
    auto* settings = Announce(new presentation::Settings(*project));

    std::vector<domain::Material*> materials;
    for (int i = 0; i < 40; ++i) {
        materials.push_back(Announce(new domain::Material(static_cast<domain::Object&>(*project))));
    }
    std::vector<std::vector<domain::Task*>> tasksByLocation(kLocations);
    for (int l = 0; l < kLocations; ++l) {
        auto* location = Announce(new domain::Location(*project));
        location->name.Set("L" + std::to_string(l));
        // The division truncates: 4000 / 150 is 26, and the extra one gives 27 tasks per location,
        // 4050 in all.
        for (int t = 0; t < kTasks / kLocations + 1; ++t) {
            // Tasks of a location lie end to end: t = 2 covers 200 to 300.
            const double from = t * 100.0;
            auto* task = Announce(new domain::Task(*project->rootTask.Get(), materials[(l + t) % 40], location, from,
                                                   from + 100.0, 1000.0));
            task->name.Set("T" + std::to_string(l) + "-" + std::to_string(t));
            tasksByLocation[l].push_back(task);
        }
    }
    int made = 0;
    // A full round adds one haul per location, 150 in all; the inner check on the count stops the
    // last round at exactly kHauls.
    for (int round = 0; made < kHauls; ++round) {
        for (int l = 0; l < kLocations && made < kHauls; ++l) {
            const auto& tasks = tasksByLocation[l];
            domain::Task& source = *tasks[round % tasks.size()];
            domain::Task& destination = *tasks[(round * 7 + 3) % tasks.size()];
            // With 27 tasks both indices meet when round % 9 is 4: round 4 gives 4 and 31 % 27 =
            // 4. Such a round adds nothing, and the next one carries on.
            if (&source == &destination) {
                continue;
            }
            Announce(new domain::Haul(source, *source.GetStartStation(), *source.GetCenterOfMass(),
                                      *source.GetEndStation(), destination, *destination.GetStartStation(),
                                      *destination.GetCenterOfMass(), *destination.GetEndStation(), 1.0,
                                      *source.GetMaterial(), nullptr, 0.0, {}, date::Date(), date::Date(), false));
            ++made;
        }
    }
    document.plain = Announce(new presentation::Filter(*settings));
    document.filtered = Announce(new presentation::Filter(*settings));
    // Tasks whose name does not contain "-1" and hauls of more than half a unit.
    presentation::ObjectFilter* tasks =
        document.filtered->MakeFilterForClass(domain::Task::GetStaticClassId());
    // Of the task numbers 0 to 26, this rejects 1 and 10 to 19, leaving 16 names per location that
    // meet the condition.
    Announce(new presentation::Criterion(*tasks, "name", presentation::Criterion::Operator::DOES_NOT_CONTAIN,
                                         domain::Variant(std::string("-1"))));
    presentation::ObjectFilter* hauls =
        document.filtered->MakeFilterForClass(domain::Haul::GetStaticClassId());
    Announce(new presentation::Criterion(*hauls, "quantity", presentation::Criterion::Operator::GREATER,
                                         domain::Variant(0.5)));
    document.filtered->excludeEmptyLocations.Set(true);
    // This is "T0-0", which meets the name condition; Run edits its comment, not its name, so that
    // result stays the same.
    document.touched = tasksByLocation[0][0];
    transaction.Commit("build");
    return document;
}

/// One small committed change, then the unforced update every view runs before drawing.
void Run(benchmark::State& state, presentation::Filter* Document::*which)
{
    Document& document = GetDocument();
    presentation::Filter& filter = *(document.*which);
    // Brings the filter up to date first, so the first timed pass does not include the initial
    // build.
    filter.Update();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // The inner scope destroys the transaction before the clock resumes.
            serialization::Transaction transaction(document.manager->GetTransactionManager());
            // The counter gives each pass of a run a new text, so the commit carries a real
            // change.
            document.touched->comment.Set(std::to_string(++round));
            transaction.Commit("edit");
        }
        state.ResumeTiming();
        filter.Update();
        benchmark::DoNotOptimize(filter.GetHauls().size());
    }
    state.counters["tasks"] = static_cast<double>(filter.GetTasks().size());
    state.counters["hauls"] = static_cast<double>(filter.GetHauls().size());
}

void BM_FilterUpdateAfterCommit(benchmark::State& state)
{
    Run(state, &Document::plain);
}

void BM_FilterUpdateAfterCommitWithClassFilters(benchmark::State& state)
{
    Run(state, &Document::filtered);
}

/// What a view pays per drawn item once the cache is up to date.
void BM_FilterIsPresent(benchmark::State& state)
{
    Document& document = GetDocument();
    presentation::Filter& filter = *document.filtered;
    filter.Update();
    // Copied to a vector for indexed access; the wrapping index below needs at least one haul to
    // pass the filter.
    const std::vector<domain::Haul*> hauls(filter.GetHauls().begin(), filter.GetHauls().end());
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.IsPresent(*hauls[i++ % hauls.size()]));
    }
}

BENCHMARK(BM_FilterUpdateAfterCommit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterUpdateAfterCommitWithClassFilters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterIsPresent);

}  // namespace

BENCHMARK_MAIN();
