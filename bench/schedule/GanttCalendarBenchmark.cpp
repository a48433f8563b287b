// The Gantt view and the task grid after a commit that changes the lengths of a calendar, on
// a road of 20,000 tasks of which one in twenty work on a calendar of their own ("Shift") and
// the others on the road's, beside the whole rebuild of the same view: the commit rewrites
// the rows of the tasks on the calendar.

#include <vector>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "common/GanttRoad.h"
#include "common/RoadProject.h"
#include "common/WindowBenchmarkMain.h"
#include "common/WorkCalendar.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/schedule/GanttView.h"
#include "gui/views/DocumentViewManager.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/StateManager.h"
#include "signals/Signal.h"

namespace {

using namespace mw;

constexpr int kLocations = 300;
constexpr int kTasks = 20000;
constexpr int kDependencies = 20000;
constexpr int kShiftEvery = 20;

bench::RoadProject g_road;
domain::Calendar* g_main = nullptr;
domain::Calendar* g_shift = nullptr;

/// Built once, for whichever benchmark runs first.
void EnsureRoad()
{
    static const bool built = [] {
        domain::Project& project = *gui::GetProject();
        gui::Transaction transaction(gui::GetDocument()->GetStateManager().GetTransactionManager(),
                                     gui::TransactionFlags::None);
        domain::Calendar* calendar = bench::MakeWorkCalendar(project);
        g_main = calendar;
        g_shift = bench::MakeWorkCalendar(project, 6, 14);
        g_shift->name.Set("Shift");
        domain::Material& earth = bench::MakeMaterial(project, "Earth");
        bench::BuildRoadLocations(project, g_road, kLocations);
        bench::BuildRoadTasks(project, g_road, kTasks, 50, earth, earth, calendar);
        for (std::size_t i = 0; i < g_road.tasks.size(); i += kShiftEvery) {
            g_road.tasks[i]->calendar.Set(g_shift);
        }
        bench::PlanRoadTasks(g_road, 0, kDependencies);
        bench::SetGanttColumns(project, calendar);
        presentation::Settings& all = *presentation::FindSettings(project);
        all.taskGridViewSettings()->columns.Set(all.ganttViewSettings()->columns());
        transaction.Commit(QStringLiteral("Build road"));
        return true;
    }();
    (void)built;
}

/// Per iteration the calendar's day becomes 8 or 7.5 hours in one commit (not timed); the
/// view then takes the commit's changes.
template <class View>
void RunLengthChange(benchmark::State& state, View& view, domain::Calendar& calendar)
{
    bench::RunCommitUpdates(state, view,
                            [&calendar](int round) { calendar.hoursPerWorkDay.Set(round % 2 == 0 ? 8.0 : 7.5); });
    state.counters["rows"] = double(view.GetGrid()->GetRowCount());
}

/// Argument 0: the shift calendar (one task in twenty); 1: the road's own (the others).
domain::Calendar& ChangedCalendar(const benchmark::State& state)
{
    return state.range(0) == 0 ? *g_shift : *g_main;
}

void BM_GanttCalendarLengthUpdateChanged(benchmark::State& state)
{
    EnsureRoad();
    gui::DocumentViewManager manager(nullptr);
    bench::ChangedRowsView<gui::GanttView> view(manager);
    view.resize(1920, 1080);
    view.Refresh();
    RunLengthChange(state, view, ChangedCalendar(state));
}
BENCHMARK(BM_GanttCalendarLengthUpdateChanged)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_TaskGridCalendarLengthUpdateChanged(benchmark::State& state)
{
    EnsureRoad();
    gui::DocumentViewManager manager(nullptr);
    bench::ChangedRowsView<gui::ObjectGridView> view(manager, domain::Task::GetStaticClassId(), 0);
    view.resize(1920, 1080);
    view.Refresh();
    RunLengthChange(state, view, ChangedCalendar(state));
}
BENCHMARK(BM_TaskGridCalendarLengthUpdateChanged)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6);

/// The whole rebuild of the same Gantt view, which a calendar change took before.
void BM_GanttCalendarRoadUpdateContents(benchmark::State& state)
{
    EnsureRoad();
    gui::DocumentViewManager manager(nullptr);
    gui::GanttView view(manager);
    view.resize(1920, 1080);
    view.Refresh();
    for (auto _ : state) {
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        view.UpdateContents();
    }
    state.counters["rows"] = double(view.GetGrid()->GetRowCount());
}
BENCHMARK(BM_GanttCalendarRoadUpdateContents)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The whole rebuild of the task grid; with argument 1 after each change of the road
/// calendar's lengths (not timed), which has the rows on it written anew.
void BM_TaskGridCalendarRoadUpdateContents(benchmark::State& state)
{
    EnsureRoad();
    gui::DocumentViewManager manager(nullptr);
    gui::ObjectGridView view(manager, domain::Task::GetStaticClassId(), 0);
    view.resize(1920, 1080);
    view.Refresh();
    int round = 0;
    for (auto _ : state) {
        if (state.range(0) == 1) {
            state.PauseTiming();
            gui::Transaction transaction(gui::GetDocument()->GetStateManager().GetTransactionManager(),
                                         gui::TransactionFlags::None);
            g_main->hoursPerWorkDay.Set(++round % 2 == 0 ? 8.0 : 7.5);
            transaction.Commit(QStringLiteral("Change calendar"));
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        view.UpdateContents();
    }
    state.counters["rows"] = double(view.GetGrid()->GetRowCount());
}
BENCHMARK(BM_TaskGridCalendarRoadUpdateContents)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
