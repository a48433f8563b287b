// The Microsoft Project XML export of a generated road plan (tasks in sum tasks of 50, two
// links per task of every type, work calendars with holidays, resources on every task,
// several materials, two user properties per task), against the uncompressed XML archive
// writer on the same project: the export should stay within 1.5x of the archive writer, and
// 20,000 tasks within 5x of 5,000.

#include <any>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/RoadProject.h"
#include "common/WorkCalendar.h"
#include "domain/RegisterClasses.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Dependency.h"
#include "importexport/msproject/MsProjectWriter.h"
#include "serialization/HistoryManager.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "serialization/XmlOutputArchive.h"

namespace {

using namespace mw;

// Also the distance of the second link in GetPlan. With 50, a task's two link types are (i + 1) %
// 4 and (i + 2) % 4, so they always differ; a value such as 49 would make them equal.
constexpr int kTasksPerSummary = 50;
constexpr int kResources = 300;
constexpr int kMaterials = 8;
constexpr int kCalendars = 10;

// The temporary folder lives as long as the plan and is deleted with it. A non-null `project` also
// marks the plan as built.
struct Plan {
    QTemporaryDir folder;
    std::unique_ptr<serialization::StateManager> manager;
    domain::Project* project = nullptr;
};

/// The display texts the property editor would hand over for a few task properties.
const importexport::MsProjectWriter::PropertyTexts& GetPropertyTexts()
{
    static const importexport::MsProjectWriter::PropertyTexts texts = {
        {"name", "Name"},
        {"priority", "Priority"},
        {"completion", "Completion"},
        {"actualStartTime", "Actual start"},
        {"actualFinishTime", "Actual finish"},
        {"mustHaul", "Must haul"},
        {"comment", "Comment"},
        {"productionPerHour", "Production per hour"},
    };
    return texts;
}

// Builds the plan for a task count on the first call and returns the same one afterwards. Both
// benchmarks call it before their timed loops, so they measure the same project and generation is
// not counted.
Plan& GetPlan(int tasks)
{
    static std::map<int, Plan> plans;
    Plan& plan = plans[tasks];
    if (plan.project != nullptr) {
        return plan;
    }
    domain::RegisterClasses();
    plan.manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
    plan.manager->SetTransactionRequired(true);
    // Everything down to Commit belongs to this one transaction.
    serialization::Transaction transaction(plan.manager->GetTransactionManager());
    auto* project = new domain::Project(*plan.manager);
    project->NotifyCreated();
    plan.project = project;
    project->name.Set("Road plan");
    project->startTime.Set(date::Date(2024, 1, 8, 7, 0, 0));

    std::vector<domain::Calendar*> calendars;
    for (int i = 0; i < kCalendars; ++i) {
        // The two remainders repeat together only after 12 steps, so the ten calendars get ten
        // different pairs: (6, 15) for i = 0, (6, 16) for i = 9.
        calendars.push_back(bench::MakeWorkCalendar(*project, 6 + i % 3, 15 + i % 4));
    }
    project->defaultCalendar.Set(calendars.front());
    std::vector<domain::Material*> materials;
    for (int i = 0; i < kMaterials; ++i) {
        auto* material = new domain::Material(static_cast<domain::Object&>(*project));
        material->NotifyCreated();
        material->name.Set("Material " + std::to_string(i));
        material->unit.Set(i % 2 == 0 ? "m3" : "t");
        materials.push_back(material);
    }
    std::vector<domain::Resource*> resources;
    for (int i = 0; i < kResources; ++i) {
        auto* resource = new domain::Resource(*project);
        resource->NotifyCreated();
        resource->name.Set("Machine " + std::to_string(i));
        // Every third resource gets a limit, cycling through 1, 4, 3, 2; the others keep their
        // default.
        if (i % 3 == 0) {
            resource->maxUnits.Set(1 + i % 4);
        }
        resources.push_back(resource);
    }

    bench::RoadProject road;
    // The lower bound keeps one location for plans of fewer than ten tasks.
    bench::BuildRoadLocations(*project, road, std::max(1, tasks / 10));
    // The materials and calendar passed here are replaced for each task in the loop below, which
    // needs at least `tasks` entries in road.tasks.
    bench::BuildRoadTasks(*project, road, tasks, kTasksPerSummary, *materials[0], *materials[1], calendars.front());
    std::vector<domain::HardLink> links;
    const domain::DependencyType types[] = {domain::DependencyType::FinishStart, domain::DependencyType::StartStart,
                                            domain::DependencyType::FinishFinish, domain::DependencyType::StartFinish};
    for (int i = 0; i < tasks; ++i) {
        domain::Task& task = *road.tasks[i];
        task.material.Set(materials[i % kMaterials]);
        task.calendar.Set(calendars[i % kCalendars]);
        task.SetResourceUnits(resources[i % kResources], 1.0);
        // Never the resource of the line above: the indexes differ by 6i + 1, which is odd and so
        // no multiple of 300. Task 50 gets resources 50 and 51.
        task.SetResourceUnits(resources[(i * 7 + 1) % kResources], 0.5);
        task.SetDynamicProperty("custom/Client", std::any(std::string("Client ") + std::to_string(i % 17)));
        task.SetDynamicProperty("custom/Lot", std::any(double(i % 40)));
        // Two links into every task, from earlier tasks only, so that no loop arises.
        for (const int back : {1, kTasksPerSummary}) {
            // Task 0 gets no link, tasks 1 to 49 get one, later ones two. Task 50 follows task 49
            // with StartFinish and task 0 with FinishStart, both with a lag of 50 % 7 - 3 = -2
            // hours.
            if (i >= back) {
                links.push_back({road.tasks[i - back], &task, types[(i + back) % 4], date::Hours((i % 7) - 3)});
            }
        }
    }
    domain::CreateHardDependencies(links);
    transaction.Commit("generate");
    return plan;
}

std::int64_t FileSize(const QString& path)
{
    // A missing file gives 0.
    return QFileInfo(path).size();
}

void BM_MsProjectExport(benchmark::State& state)
{
    Plan& plan = GetPlan(static_cast<int>(state.range(0)));
    const QString path = plan.folder.filePath(QStringLiteral("export.xml"));
    for (auto _ : state) {
        importexport::ExportMsProjectXml(*plan.project, path, GetPropertyTexts());
    }
    state.counters["MiB"] = double(FileSize(path)) / (1024.0 * 1024.0);
}

void BM_XmlArchiveWrite(benchmark::State& state)
{
    Plan& plan = GetPlan(static_cast<int>(state.range(0)));
    const QString path = plan.folder.filePath(QStringLiteral("archive.xml"));
    // Fetched outside the loop, so only opening, writing and closing the file are timed.
    const serialization::Snapshot& snapshot = plan.manager->GetHistoryManager().GetFullSnapshot();
    for (auto _ : state) {
        std::ofstream stream(path.toStdString(), std::ios::binary | std::ios::trunc);
        serialization::XmlOutputArchive writer(stream, "Marlowen", "0.1.0");
        writer.WriteSnapshot(snapshot);
        // Closing flushes the buffered rest, so the check must come after it to catch a late write
        // failure. SkipWithError does not leave the loop by itself, hence the break.
        stream.close();
        if (!stream) {
            state.SkipWithError("write error");
            break;
        }
    }
    state.counters["MiB"] = double(FileSize(path)) / (1024.0 * 1024.0);
}

// Both rows use the same sizes and so share the cached plans.
BENCHMARK(BM_MsProjectExport)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XmlArchiveWrite)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
