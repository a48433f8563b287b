// The Gantt view's rebuild after an edit (grid rows, cells, bars and dependency lines) over
// the generated road: 300 stretches, 8,000 tasks, 15,000 dependencies, 20 grid columns and
// a calendar with holidays across four years. Then its frames: a wheel scroll step and a
// wheel zoom step of the view with 10,000 tasks at 1920 x 1080, each repainted into an image,
// back to back. The Qt floor (common/QtFloor.h) runs in rows of its own before and after all
// of them; the last row, QtFloorRatios, gives each frame row's mean over the floor's mean of
// the same kind ("BM_GanttFrameScroll", "BM_GanttFrameZoom").
// Beside the rebuilds, the update of the Gantt view and of the task grid after a commit that
// renames one task, also with the columns that name its linked tasks.

#include <chrono>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include "common/GanttRoad.h"
#include "common/QtFloor.h"
#include "common/RoadProject.h"
#include "common/WindowBenchmarkMain.h"
#include "common/WorkCalendar.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/schedule/GanttView.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/StateManager.h"
#include "signals/Signal.h"

namespace {

using namespace mw;

constexpr int kLocations = 300;
constexpr int kTasks = 8000;
constexpr int kDependencies = 15000;
constexpr int kFrameTasks = 10000;

bench::RoadProject g_road;
domain::Calendar* g_calendar = nullptr;
domain::Material* g_earth = nullptr;

void BuildRoad()
{
    domain::Project& project = *gui::GetProject();
    gui::Transaction transaction(gui::GetDocument()->GetStateManager().GetTransactionManager(),
                                 gui::TransactionFlags::None);
    g_calendar = bench::MakeWorkCalendar(project);
    g_earth = &bench::MakeMaterial(project, "Earth");
    bench::BuildRoadLocations(project, g_road, kLocations);
    bench::BuildRoadTasks(project, g_road, kTasks, 50, *g_earth, *g_earth, g_calendar);
    bench::PlanRoadTasks(g_road, 0, kDependencies);
    bench::SetGanttColumns(project, g_calendar);
    transaction.Commit(QStringLiteral("Build road"));
}

/// Built once, for whichever benchmark runs first.
void EnsureRoad()
{
    static const bool built = (BuildRoad(), true);
    (void)built;
}

/// The road with 2,000 more tasks (and their dependencies) for the frames, built once after
/// the rebuild benchmarks have had theirs.
void EnsureFrameRoad()
{
    EnsureRoad();
    static const bool built = [] {
        gui::Transaction transaction(gui::GetDocument()->GetStateManager().GetTransactionManager(),
                                     gui::TransactionFlags::None);
        const std::size_t first = g_road.tasks.size();
        bench::BuildRoadTasks(*gui::GetProject(), g_road, kFrameTasks - kTasks, 50, *g_earth, *g_earth, g_calendar);
        bench::PlanRoadTasks(g_road, first, 2 * (kFrameTasks - kTasks));
        transaction.Commit(QStringLiteral("More tasks"));
        return true;
    }();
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

/// The road, with the Gantt view's columns in the task grid.
void EnsureTaskGridColumns()
{
    EnsureRoad();
    static const bool set = [] {
        presentation::Settings& all = *presentation::FindSettings(*gui::GetProject());
        gui::Transaction transaction(gui::GetDocument()->GetStateManager().GetTransactionManager(),
                                     gui::TransactionFlags::None);
        all.taskGridViewSettings()->columns.Set(all.ganttViewSettings()->columns());
        transaction.Commit(QStringLiteral("Columns"));
        return true;
    }();
    (void)set;
}

/// The same rows and columns in the plain task grid: the share of the rebuild that is the
/// grid's, without bars and dependency lines.
void BM_TaskGridUpdateContents(benchmark::State& state)
{
    EnsureTaskGridColumns();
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

/// Per iteration one task of the middle of the road is renamed in one commit (not timed);
/// the view then takes the commit's changes.
template <class View>
void RunRename(benchmark::State& state, View& view)
{
    domain::Task& task = *g_road.tasks[g_road.tasks.size() / 2];
    const std::string name = task.GetName();
    bench::RunCommitUpdates(state, view,
                            [&task, &name](int round) { task.name.Set(name + (round % 2 == 0 ? "" : "b")); });
}

void BM_GanttRenameUpdateChanged(benchmark::State& state)
{
    EnsureRoad();
    gui::DocumentViewManager manager(nullptr);
    bench::ChangedRowsView<gui::GanttView> view(manager);
    view.resize(1920, 1080);
    view.Refresh();
    RunRename(state, view);
}
BENCHMARK(BM_GanttRenameUpdateChanged)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TaskGridRenameUpdateChanged(benchmark::State& state)
{
    EnsureTaskGridColumns();
    gui::DocumentViewManager manager(nullptr);
    bench::ChangedRowsView<gui::ObjectGridView> view(manager, domain::Task::GetStaticClassId(), 0);
    view.resize(1920, 1080);
    view.Refresh();
    RunRename(state, view);
}
BENCHMARK(BM_TaskGridRenameUpdateChanged)->Unit(benchmark::kMillisecond)->Iterations(20);

/// The task grid that also tells which rows its last update wrote.
class LinkedRowsGrid : public bench::ChangedRowsView<gui::ObjectGridView> {
public:
    using ChangedRowsView::ChangedRowsView;
    using ChangedRowsView::GetChangedRows;
};

/// The task sheet's own columns, which name the tasks at the other ends of the links: the
/// renamed task's row, its summary's and those of its two predecessors and two successors are
/// written, no others ("rows").
void BM_TaskSheetLinkedRenameUpdateChanged(benchmark::State& state)
{
    EnsureRoad();
    presentation::ObjectGridViewSettings& settings =
        *presentation::FindSettings(*gui::GetProject())->taskGridViewSettings();
    const presentation::ObjectGridViewSettings::ColumnList columns = settings.columns();
    const auto setColumns = [&settings](const presentation::ObjectGridViewSettings::ColumnList& list) {
        gui::Transaction transaction(gui::GetDocument()->GetStateManager().GetTransactionManager(),
                                     gui::TransactionFlags::None);
        settings.columns.Set(list);
        transaction.Commit(QStringLiteral("Columns"));
    };
    setColumns(settings.GetDefaultColumns(domain::Task::GetStaticClassId()));
    {
        gui::DocumentViewManager manager(nullptr);
        LinkedRowsGrid view(manager, domain::Task::GetStaticClassId(), 0);
        view.resize(1920, 1080);
        view.Refresh();
        RunRename(state, view);
        state.counters["rows"] = double(view.GetChangedRows().size());
    }
    setColumns(columns);
}
BENCHMARK(BM_TaskSheetLinkedRenameUpdateChanged)->Unit(benchmark::kMillisecond)->Iterations(20);

void SendWheel(QWidget& widget, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &event);
}

/// One frame per iteration: a wheel step over the chart (alternately one way and back, so
/// that the view stays where it was set up), the events it leaves, and the whole view
/// painted into a 1920 x 1080 image. Mean and 95th percentile in milliseconds.
void RunFrames(benchmark::State& state, const char* name, Qt::KeyboardModifiers modifiers)
{
    EnsureFrameRoad();
    gui::DocumentViewManager manager(nullptr);
    // The view is shown undocked: the manager's focus tracking looks for a dock of it.
    QObject::disconnect(qApp, &QApplication::focusChanged, &manager, nullptr);
    gui::GanttView view(manager);
    view.resize(1920, 1080);
    view.show();
    view.Refresh();
    QCoreApplication::processEvents();
    gui::SceneWidget& chart = view.GetSceneWidget();
    // A month across the chart, from the middle of the plan.
    const QRectF shown = chart.GetViewRect();
    const double left = view.GetDateCoordinate(date::Date(2025, 6, 1));
    chart.SetViewRect(QRectF(left, shown.top(), view.GetDateCoordinate(date::Date(2025, 7, 1)) - left, shown.height()));
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
    std::vector<double> frames;
    int delta = -120;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SendWheel(chart, delta, modifiers);
        QCoreApplication::processEvents();
        view.render(&image);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        frames.push_back(elapsed.count() * 1000.0);
        delta = -delta;
    }
    const bench::FrameFigures figures = bench::MakeFrameFigures(std::move(frames));
    state.counters["tasks"] = double(g_road.tasks.size());
    state.counters["meanMs"] = figures.mean;
    state.counters["p95Ms"] = figures.p95;
    bench::RecordFrameRow(name, modifiers.testFlag(Qt::ControlModifier), figures.mean);
}

void BM_GanttFrameScroll(benchmark::State& state)
{
    RunFrames(state, "BM_GanttFrameScroll", Qt::NoModifier);
}
BENCHMARK(BM_GanttFrameScroll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

void BM_GanttFrameZoom(benchmark::State& state)
{
    RunFrames(state, "BM_GanttFrameZoom", Qt::ControlModifier);
}
BENCHMARK(BM_GanttFrameZoom)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

}  // namespace

int main(int argc, char** argv)
{
    mw::bench::RegisterClosingQtFloorRows();
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
