// The project explorer and what it removes and names, on the road project (5,000 tasks,
// 300 locations, 25,000 hauls) with 100 resources, 20 more materials and 10 calendars:
//   ExplorerRefresh         the used-object set, the tree rebuilt, its state stored and
//                           restored (target 100 ms);
//   ExplorerFilterKeystroke one change of the filter text over the whole tree (target 50 ms);
//   AutomaticNames          the names of the 5,000 tasks from a three-field format through
//                           FormatTextEdit (target 50 ms in all);
//   RemoveTasks             2,000 tasks destroyed with their hauls and links, then rolled back
//                           outside the timing (target 1 s);
//   RemoveDialogTree        the remove dialog's tree for the same 2,000 tasks (target 1 s).
// The program runs on Qt's offscreen platform with a main window and a new document.

#include <string>
#include <vector>

#include <QLineEdit>

#include <benchmark/benchmark.h>

#include "common/DocumentRoad.h"
#include "common/WindowBenchmarkMain.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/views/ProjectView.h"
#include "gui/views/TextEdit.h"
#include "gui/widgets/RemoveDialog.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

constexpr int kResources = 100;
constexpr int kMaterials = 20;
constexpr int kCalendars = 10;
constexpr int kRemoved = 2'000;

const bench::RoadProject& BuildProject()
{
    static const bench::RoadProject road = bench::BuildDocumentRoad([](domain::Project& project, bench::RoadProject&) {
        for (int i = 0; i < kResources; ++i) {
            domain::AnnounceCreated(new domain::Resource(project))->name.Set("Resource " + std::to_string(i));
        }
        for (int i = 0; i < kMaterials; ++i) {
            domain::AnnounceCreated(new domain::Material(static_cast<domain::Object&>(project)))
                ->name.Set("Material " + std::to_string(i));
        }
        for (int i = 1; i < kCalendars; ++i) {
            domain::AnnounceCreated(new domain::Calendar(project))->name.Set("Calendar " + std::to_string(i));
        }
    });
    return road;
}

/// The ids of the tasks that the removal benchmarks take: the first leaf tasks of the project.
std::vector<serialization::ObjectIdType> GetRemovedIds()
{
    BuildProject();
    std::vector<serialization::ObjectIdType> ids;
    for (const domain::Task* task : GetProject()->GetTasks(true)) {
        if (task->GetTasks().empty() && ids.size() < static_cast<std::size_t>(kRemoved)) {
            ids.push_back(task->GetObjectId());
        }
    }
    return ids;
}

ObjectSet FindObjects(const std::vector<serialization::ObjectIdType>& ids)
{
    serialization::ObjectManager& manager = GetProject()->GetManager().GetObjectManager();
    ObjectSet objects;
    for (const serialization::ObjectIdType& id : ids) {
        if (auto* object = dynamic_cast<domain::Object*>(manager.GetObject(id))) {
            objects.insert(object);
        }
    }
    return objects;
}

void BM_ExplorerRefresh(benchmark::State& state)
{
    BuildProject();
    ProjectView view(nullptr);
    view.Refresh();
    for (auto _ : state) {
        view.Refresh();
        benchmark::DoNotOptimize(view.GetTree());
    }
}
BENCHMARK(BM_ExplorerRefresh)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ExplorerFilterKeystroke(benchmark::State& state)
{
    BuildProject();
    ProjectView view(nullptr);
    view.Refresh();
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        view.GetFilterEdit()->setText(longer ? QStringLiteral("Km 12") : QStringLiteral("Km 1"));
    }
}
BENCHMARK(BM_ExplorerFilterKeystroke)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_AutomaticNames(benchmark::State& state)
{
    const bench::RoadProject& road = BuildProject();
    const QString format = QStringLiteral("[className] [id] [material]");
    for (auto _ : state) {
        qsizetype length = 0;
        for (const domain::Task* task : road.tasks) {
            length += FormatTextEdit(format, nullptr, -1, -1, task).size();
        }
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_AutomaticNames)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RemoveTasks(benchmark::State& state)
{
    const std::vector<serialization::ObjectIdType> ids = GetRemovedIds();
    if (FindObjects(ids).size() != ids.size()) {
        state.SkipWithError("the tasks to remove are missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const ObjectSet objects = FindObjects(ids);
        if (objects.size() != ids.size()) {
            state.SkipWithError(("the removed tasks did not come back: " + std::to_string(objects.size())).c_str());
            break;
        }
        {
            // Rolled back as it goes, so that every round removes the same tasks.
            const Transaction transaction = StartTransaction(TransactionFlags::None);
            state.ResumeTiming();
            DestroyObjects(objects);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveTasks)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RemoveDialogTree(benchmark::State& state)
{
    const ObjectSet objects = FindObjects(GetRemovedIds());
    for (auto _ : state) {
        RemoveDialog dialog(objects, nullptr);
        benchmark::DoNotOptimize(dialog.GetTree());
    }
}
BENCHMARK(BM_RemoveDialogTree)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
