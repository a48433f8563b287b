// The time-location view over a generated road of 300 stretches, tasks in summaries of 50
// that start every four hours, two dependencies per task and a calendar with weekends and
// yearly holidays:
//   TimeLocationUpdateContents  TimeLocationView::UpdateContents at 1920 x 1080 with 8,000
//                               tasks and 15,000 dependencies (about four years): every task
//                               line, label and dependency made anew. Target under 500 ms.
//   TimeLocationScrollFrame     with 10,000 tasks, a quarter year shown: one wheel step down
//                               or up (a tenth of the view) and the whole view repainted into
//   TimeLocationZoomFrame       a 1920 x 1080 image; likewise one Ctrl+wheel zoom step in or
//                               out about the view's centre. Counters "mean" and "p95" are
//                               milliseconds per frame; target under 16 ms for both. The
//                               frames run back to back.
//   QtFloorScrollFrame, QtFloorZoomFrame   the Qt floor's frames (common/QtFloor.h) in rows
//                               of their own, /before and /after all other rows.
//   QtFloorRatios               the last row: each frame row's mean over the floor's mean of
//                               the same kind ("TimeLocationScrollFrame",
//                               "TimeLocationZoomFrame").
//   TimeLocationRenameUpdateChanged   with 10,000 tasks: the update after one commit that
//   TimeLocationDatesUpdateChanged    renames a task, or moves the dates of one that waits for
//                               no other, against the full update of the same view (counter
//                               "full"). Part of the 100 ms of one edit with seven views open.
// The program runs on Qt's offscreen platform with a main window and a new document.

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QGraphicsScene>
#include <QImage>

#include <benchmark/benchmark.h>

#include "common/GanttRoad.h"
#include "common/QtFloor.h"
#include "common/RoadProject.h"
#include "common/WheelFrame.h"
#include "common/WindowBenchmarkMain.h"
#include "common/WorkCalendar.h"
#include "date/Date.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/CalendarAxis.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/schedule/TimeLocationView.h"
#include "gui/services/DialogBase.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui {
namespace {

constexpr int kLocations = 300;
constexpr int kTasks = 8000;
constexpr int kDependencies = 15000;
constexpr int kFrameTasks = 10000;

/// The road, built into the window's document and grown on demand: each task waits for the
/// one or two before it, up to `dependencies` in all.
const bench::RoadProject& BuildRoad(int tasks, int dependencies)
{
    static bench::RoadProject road;
    static domain::Calendar* calendar = nullptr;
    static domain::Material* earth = nullptr;
    static int made = 0;
    const int first = static_cast<int>(road.tasks.size());
    if (first >= tasks) {
        return road;
    }
    domain::Project& project = *GetProject();
    Transaction transaction = StartTransaction(TransactionFlags::None);
    if (calendar == nullptr) {
        calendar = bench::MakeWorkCalendar(project);
        earth = new domain::Material(static_cast<domain::Object&>(project));
        earth->NotifyCreated();
        earth->name.Set("Earth");
        bench::BuildRoadLocations(project, road, kLocations);
    }
    bench::BuildRoadTasks(project, road, tasks - first, 50, *earth, *earth, calendar);
    const date::Date start(2024, 1, 1);
    for (int i = first; i < tasks; ++i) {
        domain::Task& task = *road.tasks[static_cast<std::size_t>(i)];
        task.order.Set(i % 5 == 0 ? domain::TaskOrder::NON_LINEAR : domain::TaskOrder::LOW);
        const date::Date begin = start + date::Hours(4 * i);
        task.startTime.Set(begin);
        task.finishTime.Set(begin + date::Hours(24 + 24 * (i % 7)));
    }
    for (int i = std::max(first, 1); i < tasks && made < dependencies; ++i) {
        for (int back = 1; back <= 2 && i - back >= 0 && made < dependencies; ++back) {
            auto* dependency = new domain::Dependency(*road.tasks[static_cast<std::size_t>(i - back)],
                                                      *road.tasks[static_cast<std::size_t>(i)],
                                                      domain::DependencyType::FinishStart, date::Seconds(0), true, true);
            dependency->NotifyCreated();
            ++made;
        }
    }
    transaction.Commit(QStringLiteral("Build road"));
    return road;
}

/// A time-location view laid out at 1920 x 1080 that the platform never paints, so that
/// each frame is painted once, into the image.
struct FrameFixture {
    FrameFixture() : manager(nullptr), view(nullptr)
    {
        BuildRoad(kFrameTasks, 2 * kFrameTasks);
        QObject::disconnect(qApp, &QApplication::focusChanged, &manager, nullptr);
        view = std::make_unique<TimeLocationView>(manager);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(1920, 1080);
        view->show();
        QApplication::processEvents();
        view->Refresh();
        // All stations across, a quarter year down from the middle of the plan.
        const CalendarAxis& axis = *view->GetCalendarAxis();
        const double top = axis.MapToScene(date::Date(2026, 1, 1));
        const double bottom = axis.MapToScene(date::Date(2026, 4, 1));
        view->GetSceneWidget().SetViewRect(QRectF(-0.01, top, 1.02, bottom - top));
        QApplication::processEvents();
        image = QImage(view->size(), QImage::Format_ARGB32_Premultiplied);
    }

    double Frame(int delta, Qt::KeyboardModifiers modifiers)
    {
        return bench::PaintWheelFrame(*view, view->GetSceneWidget(), image, delta, modifiers);
    }

    void Report(benchmark::State& state, const char* name, bool zoom, std::vector<double> frames) const
    {
        const bench::FrameFigures figures = bench::MakeFrameFigures(std::move(frames));
        state.counters["mean"] = figures.mean;
        state.counters["p95"] = figures.p95;
        state.counters["items"] = static_cast<double>(view->GetScene().items().size());
        bench::RecordFrameRow(name, zoom, figures.mean);
    }

    DocumentViewManager manager;
    std::unique_ptr<TimeLocationView> view;
    QImage image;
};

void TimeLocationScrollFrame(benchmark::State& state)
{
    FrameFixture fixture;
    std::vector<double> frames;
    int step = 0;
    for (auto _ : state) {
        // Down and back up, so that every frame shows as much of the plan.
        frames.push_back(fixture.Frame(step++ % 2 == 0 ? -120 : 120, Qt::NoModifier));
    }
    fixture.Report(state, "TimeLocationScrollFrame", false, std::move(frames));
}

void TimeLocationZoomFrame(benchmark::State& state)
{
    FrameFixture fixture;
    std::vector<double> frames;
    int step = 0;
    for (auto _ : state) {
        frames.push_back(fixture.Frame(step++ % 2 == 0 ? 120 : -120, Qt::ControlModifier));
    }
    fixture.Report(state, "TimeLocationZoomFrame", true, std::move(frames));
}

void TimeLocationUpdateContents(benchmark::State& state)
{
    BuildRoad(kTasks, kDependencies);
    DocumentViewManager manager(nullptr);
    QObject::disconnect(qApp, &QApplication::focusChanged, &manager, nullptr);
    TimeLocationView view(manager);
    view.resize(1920, 1080);
    view.show();
    QApplication::processEvents();
    view.Refresh();
    for (auto _ : state) {
        view.UpdateContents();
    }
    state.counters["items"] = static_cast<double>(view.GetScene().items().size());
}
BENCHMARK(TimeLocationUpdateContents)->Unit(benchmark::kMillisecond)->Iterations(3);

/// With 10,000 tasks: per iteration `edit` changes the task in one commit (not timed), then
/// the view takes the commit's changes as the main window passes them. Counter "full" is one
/// whole UpdateContents of the same view in milliseconds, "taken" is 1 when every update was
/// made item by item, "changed" the objects that the last commit changed.
void RunUpdateChanged(benchmark::State& state, domain::Task& task, const std::function<void(domain::Task&, int)>& edit)
{
    DocumentViewManager manager(nullptr);
    QObject::disconnect(qApp, &QApplication::focusChanged, &manager, nullptr);
    bench::ChangedRowsView<TimeLocationView> view(manager);
    view.resize(1920, 1080);
    view.show();
    QApplication::processEvents();
    view.Refresh();
    const auto begin = std::chrono::steady_clock::now();
    view.UpdateContents();
    view.FinishUpdate();
    state.counters["full"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();

    bench::RunCommitUpdates(state, view, [&task, &edit](int round) { edit(task, round); });
}

/// A task in the middle of the road.
domain::Task& MiddleTask()
{
    return *BuildRoad(kFrameTasks, 2 * kFrameTasks).tasks[kFrameTasks / 2];
}

/// A task beside the middle one, inside its summary's time and on its stretch, that waits for
/// no other: the dates of a task in the chain move those of all that follow it, and the
/// project's finish with them.
domain::Task& LooseTask()
{
    static domain::Task* loose = nullptr;
    if (loose == nullptr) {
        domain::Task& middle = MiddleTask();
        Transaction transaction = StartTransaction(TransactionFlags::None);
        loose = new domain::Task(dynamic_cast<domain::Task&>(*middle.parent()), middle.GetMaterial(), middle.location(),
                                 *middle.GetStartStation(), *middle.GetEndStation(), 1000.0);
        loose->NotifyCreated();
        loose->calendar.Set(middle.calendar());
        loose->startTime.Set(middle.startTime() + date::Hours(4));
        loose->finishTime.Set(middle.finishTime() - date::Hours(4));
        transaction.Commit(QStringLiteral("Loose task"));
    }
    return *loose;
}

void TimeLocationRenameUpdateChanged(benchmark::State& state)
{
    domain::Task& task = MiddleTask();
    const std::string name = task.GetName();
    RunUpdateChanged(state, task, [&name](domain::Task& renamed, int round) {
        renamed.name.Set(name + (round % 2 == 0 ? "" : "b"));
    });
}

void TimeLocationDatesUpdateChanged(benchmark::State& state)
{
    RunUpdateChanged(state, LooseTask(), [](domain::Task& task, int round) {
        const auto shift = date::Hours(round % 2 == 0 ? -2 : 2);
        task.startTime.Set(task.startTime() + shift);
        task.finishTime.Set(task.finishTime() + shift);
    });
}
BENCHMARK(TimeLocationScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(TimeLocationZoomFrame)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(TimeLocationRenameUpdateChanged)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(TimeLocationDatesUpdateChanged)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    mw::bench::RegisterClosingQtFloorRows();
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
