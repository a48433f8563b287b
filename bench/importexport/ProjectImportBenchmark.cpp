// Copying one project into another, and the two quantity policies behind it, at road size.
//
// Rows:
//   BM_ProjectImport/N      an importer over a source of about N objects (road locations and
//                           intersections, summary tasks and quantity tasks, two materials)
//                           built and run under the policy NORMAL into an empty project, in
//                           one transaction; at 7,500 and 30,000 objects, whose ratio shows
//                           whether the run grows linearly;
//   BM_CanImportAll/N       CanImport of every registered object after a mapping edit;
//   BM_UpdateAmounts        8,000 tasks over 300 locations x 40 materials, 20,000 imported
//                           segments over 10,000 of the pairs (2,000 of them without a task);
//   BM_ImportActuals        the same project and quantities recorded as actuals.
// The target's transaction is rolled back outside the timing after each iteration.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "common/RoadProject.h"
#include "domain/project/Project.h"
#include "importexport/projects/ActualsImporter.h"
#include "importexport/projects/AmountUpdater.h"
#include "importexport/projects/RegisterClasses.h"
#include "importexport/projects/TavrikProjectImporter.h"
#include "presentation/views/Settings.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "utils/Log.h"

namespace {

using namespace mw;

struct Document {
    std::unique_ptr<serialization::StateManager> manager;
    domain::Project* project = nullptr;
};

/// A committed project with its presentation settings; `build` fills it inside the transaction.
template <class F>
Document MakeDocument(F&& build)
{
    Document document;
    document.manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
    document.manager->SetTransactionRequired(true);
    serialization::Transaction transaction(document.manager->GetTransactionManager());
    document.project = domain::AnnounceCreated(new domain::Project(*document.manager));
    domain::AnnounceCreated(new presentation::Settings(*document.project));
    build(*document.project);
    transaction.Commit("new project");
    return document;
}

/// A road source of about `objects` objects: one location per 100 of them, summary tasks of 50.
const Document& GetSource(int objects)
{
    static std::map<int, Document> sources;
    auto found = sources.find(objects);
    if (found == sources.end()) {
        found = sources
                    .emplace(objects, MakeDocument([objects](domain::Project& project) {
                                 bench::RoadProject road;
                                 const int locations = objects / 100;
                                 const int tasks = objects - 2 * locations;
                                 bench::BuildRoadProject(project, road, tasks * 50 / 51, locations, 0, 50, nullptr);
                             }))
                    .first;
    }
    return found->second;
}

void BM_ProjectImport(benchmark::State& state)
{
    const Document& source = GetSource(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Document target = MakeDocument([](domain::Project&) {});
        auto transaction = std::make_unique<serialization::Transaction>(target.manager->GetTransactionManager());
        state.ResumeTiming();
        importexport::TavrikProjectImporter importer(*target.project, *source.project);
        importer.Import();
        state.PauseTiming();
        state.counters["objects"] = double(importer.m_objects.size());
        transaction.reset();
        target.manager.reset();
        state.ResumeTiming();
    }
}

/// What the mapping page asks of every registered object after an edit.
void BM_CanImportAll(benchmark::State& state)
{
    const Document& source = GetSource(static_cast<int>(state.range(0)));
    Document target = MakeDocument([](domain::Project&) {});
    importexport::TavrikProjectImporter importer(*target.project, *source.project);
    const domain::Object* any = *importer.m_objects.begin();
    for (auto _ : state) {
        // An edit of the mapping forgets what was worked out before.
        importer.SetMapping(*any, nullptr);
        int importable = 0;
        for (const domain::Object* object : importer.m_objects) {
            importable += importer.CanImport(*object) ? 1 : 0;
        }
        benchmark::DoNotOptimize(importable);
    }
}

constexpr int kLocations = 300;
constexpr int kMaterials = 40;
constexpr int kTasks = 8000;
constexpr int kImportedPairs = 10000;

struct QuantityProject {
    Document document;
    importexport::LocationMaterialQuantities quantities;
};

/// Task i works on pair i (location i mod 300, material i / 300) over [0, 1000); the import
/// brings two segments for each of the first 10,000 pairs.
const QuantityProject& GetQuantityProject()
{
    static QuantityProject project = [] {
        QuantityProject result;
        std::vector<domain::Location*> locations;
        std::vector<domain::Material*> materials;
        result.document = MakeDocument([&](domain::Project& target) {
            for (int k = 0; k < kLocations; ++k) {
                locations.push_back(domain::AnnounceCreated(new domain::Location(target)));
            }
            for (int m = 0; m < kMaterials; ++m) {
                materials.push_back(
                    domain::AnnounceCreated(new domain::Material(static_cast<domain::Object&>(target))));
            }
            for (int i = 0; i < kTasks; ++i) {
                domain::AnnounceCreated(new domain::Task(*target.rootTask(), materials[i / kLocations],
                                                         locations[i % kLocations], 0.0, 1000.0, 1000.0));
            }
        });
        for (int p = 0; p < kImportedPairs; ++p) {
            domain::QuantityIntervalMap& map = result.quantities[{locations[p % kLocations], materials[p / kLocations]}];
            map += domain::Task::MakeMapValue(0.0, 500.0, 400.0);
            map += domain::Task::MakeMapValue(500.0, 1000.0, 700.0);
        }
        return result;
    }();
    return project;
}

template <class F>
void RunOnQuantityProject(benchmark::State& state, F&& run)
{
    const QuantityProject& project = GetQuantityProject();
    for (auto _ : state) {
        state.PauseTiming();
        auto transaction =
            std::make_unique<serialization::Transaction>(project.document.manager->GetTransactionManager());
        state.ResumeTiming();
        run(*project.document.project, project.quantities);
        state.PauseTiming();
        transaction.reset();
        state.ResumeTiming();
    }
}

void BM_UpdateAmounts(benchmark::State& state)
{
    RunOnQuantityProject(state, [](domain::Project& target, const importexport::LocationMaterialQuantities& quantities) {
        importexport::UpdateAmounts(target, quantities);
    });
}

void BM_ImportActuals(benchmark::State& state)
{
    RunOnQuantityProject(state, [](domain::Project& target, const importexport::LocationMaterialQuantities& quantities) {
        importexport::ImportActuals(target, quantities, date::Date(2024, 5, 6, 8), date::Date(2024, 5, 20, 16));
    });
}

BENCHMARK(BM_ProjectImport)->Arg(7500)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CanImportAll)->Arg(7500)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateAmounts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportActuals)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    utils::SetLogLevel(int(utils::Severity::Error));
    importexport::RegisterClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
