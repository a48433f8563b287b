// The Gantt view's rebuild after an edit (grid rows, cells, bars and dependency lines) over
// the generated road: 300 stretches, 8,000 tasks, 15,000 dependencies, 20 grid columns and
// a calendar with holidays across four years.

#include <string>
#include <vector>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "common/RoadProject.h"
#include "common/WindowBenchmarkMain.h"
#include "common/WorkCalendar.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/document/Transaction.h"
#include "gui/foundation/Global.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/graphics/TaskItem.h"
#include "gui/schedule/GanttView.h"
#include "gui/views/DocumentViewManager.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/StateManager.h"

namespace {

using namespace mw;

constexpr int kLocations = 300;
constexpr int kTasks = 8000;
constexpr int kDependencies = 15000;

void BuildRoad()
{
    domain::Project& project = *gui::GetProject();
    gui::Transaction transaction(gui::GetDocument()->GetStateManager().GetTransactionManager(),
                                 gui::TransactionFlags::None);
    domain::Calendar* calendar = bench::MakeWorkCalendar(project);
    auto* earth = new domain::Material(static_cast<domain::Object&>(project));
    earth->NotifyCreated();
    earth->name.Set("Earth");
    bench::RoadProject road;
    bench::BuildRoadLocations(project, road, kLocations);
    bench::BuildRoadTasks(project, road, kTasks, 50, *earth, *earth, calendar);
    // Each task leads to the next two; the plan spans four years.
    const std::size_t count = road.tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        road.tasks[i]->startTime.Set(date::Date(2024, 1, 1) + date::Seconds(static_cast<long long>(i) * 4 * 3600));
        road.tasks[i]->finishTime.Set(date::Date(2024, 1, 1) +
                                      date::Seconds(static_cast<long long>(i) * 4 * 3600 + 5 * 86400));
    }
    int made = 0;
    for (std::size_t step = 1; made < kDependencies && step <= 2; ++step) {
        for (std::size_t i = 0; i + step < count && made < kDependencies; ++i, ++made) {
            gui::CreateDependency(*road.tasks[i], *road.tasks[i + step], domain::DependencyType::FinishStart);
        }
    }
    presentation::GanttViewSettings& settings = *presentation::FindSettings(project)->ganttViewSettings();
    settings.columns.Set({"name", "startTime", "finishTime", "duration", "comment", "material", "quantity_u",
                          "location", "actualStartTime", "actualFinishTime", "completion", "calendar", "milestone",
                          "baselineStart", "baselineFinish", "totalFloat", "freeFloat", "earlyStart", "lateStart",
                          "lateFinish"});
    settings.calendar.Set(calendar);
    transaction.Commit(QStringLiteral("Build road"));
}

/// Built once, for whichever benchmark runs first.
void EnsureRoad()
{
    static const bool built = (BuildRoad(), true);
    (void)built;
}

void BM_GanttUpdateContents(benchmark::State& state)
{
    EnsureRoad();
    gui::DocumentViewManager manager(nullptr);
    gui::GanttView view(manager);
    view.resize(1920, 1080);
    view.Refresh();
    for (auto _ : state) {
        // The program runs its event loop between two rebuilds: the scene polishes and
        // indexes the items of the last one there.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        view.UpdateContents();
    }
    state.counters["rows"] = double(view.GetGrid()->GetRowCount());
    state.counters["columns"] = double(view.GetColumns().size());
}
BENCHMARK(BM_GanttUpdateContents)->Unit(benchmark::kMillisecond)->Iterations(5);

/// The same rows and columns in the plain task grid: the share of the rebuild that is the
/// grid's, without bars and dependency lines.
void BM_TaskGridUpdateContents(benchmark::State& state)
{
    EnsureRoad();
    presentation::Settings& all = *presentation::FindSettings(*gui::GetProject());
    {
        gui::Transaction transaction(gui::GetDocument()->GetStateManager().GetTransactionManager(),
                                     gui::TransactionFlags::None);
        all.taskGridViewSettings()->columns.Set(all.ganttViewSettings()->columns());
        transaction.Commit(QStringLiteral("Columns"));
    }
    gui::DocumentViewManager manager(nullptr);
    gui::ObjectGridView view(manager, domain::Task::GetStaticClassId(), 0);
    view.resize(1920, 1080);
    view.Refresh();
    for (auto _ : state) {
        view.UpdateContents();
    }
    state.counters["rows"] = double(view.GetGrid()->GetRowCount());
}
BENCHMARK(BM_TaskGridUpdateContents)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
