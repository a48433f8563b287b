// The predecessor table of the task dialog on the road project (20,000 tasks, 50,000 hauls)
// with 20 more materials in a chain of predecessor links and 15,000 hard dependencies
// (each task of the first 15,000 before the next task):
//   PredecessorTableUpdateAndEditor   the table built on a task with predecessors, its
//                                     first update, then the task editor opened in its
//                                     empty row (target 100 ms).
// The program runs on Qt's offscreen platform with a main window and a new document.

#include <string>
#include <vector>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "common/RoadProject.h"
#include "common/WindowBenchmarkMain.h"
#include "common/WorkCalendar.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/panels/tasks/DependencyWidget.h"

namespace mw::gui {
namespace {

constexpr int kTasks = 20'000;
constexpr int kLocations = 3'000;
constexpr int kHauls = 50'000;
constexpr int kTasksPerSummary = 50;
constexpr int kMaterials = 20;
constexpr int kDependencies = 15'000;
/// The task whose predecessors the table shows: inside the linked run, with its own
/// predecessor and three more.
constexpr int kShownTask = 7'500;

domain::Task& BuildProject()
{
    static domain::Task* shown = [] {
        domain::Project& project = *GetProject();
        Transaction transaction = StartTransaction(TransactionFlags::None);
        bench::RoadProject road;
        bench::BuildRoadProject(project, road, kTasks, kLocations, kHauls, kTasksPerSummary,
                                bench::MakeWorkCalendar(project));
        domain::Material* previous = nullptr;
        for (int i = 0; i < kMaterials; ++i) {
            auto* material = domain::AnnounceCreated(new domain::Material(static_cast<domain::Object&>(project)));
            material->name.Set("Material " + std::to_string(i));
            if (previous != nullptr) {
                material->SetPredecessor(*previous, date::Seconds(3600));
            }
            previous = material;
        }
        std::vector<domain::HardLink> links;
        links.reserve(kDependencies + 3);
        for (int i = 0; i < kDependencies; ++i) {
            links.push_back({road.tasks[i], road.tasks[i + 1], domain::DependencyType::FinishStart, date::Seconds(0)});
        }
        for (const int before : {kShownTask - 100, kShownTask - 200, kShownTask - 300}) {
            links.push_back(
                {road.tasks[before], road.tasks[kShownTask], domain::DependencyType::StartStart, date::Seconds(0)});
        }
        domain::CreateHardDependencies(links);
        transaction.Commit(QStringLiteral("Build road"));
        return road.tasks[kShownTask];
    }();
    return *shown;
}

/// Opens the editor of the empty row's task cell, as a click into it does.
class Table : public DependencyWidget {
public:
    using DependencyWidget::DependencyWidget;

    bool OpenTaskEditor()
    {
        const QModelIndex cell = GetModel().index(GetRowCount() - 1, 0);
        return edit(cell, QAbstractItemView::AllEditTriggers, nullptr);
    }
};

void BM_PredecessorTableUpdateAndEditor(benchmark::State& state)
{
    domain::Task& task = BuildProject();
    for (auto _ : state) {
        Table table(task, true, nullptr);
        table.resize(800, 400);
        table.show();
        QCoreApplication::processEvents();
        if (table.GetRowCount() != 5 || !table.OpenTaskEditor()) {
            state.SkipWithError("the table did not fill or the editor did not open");
            break;
        }
        benchmark::DoNotOptimize(table.GetRowCount());
    }
}
BENCHMARK(BM_PredecessorTableUpdateAndEditor)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
