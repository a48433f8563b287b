// The rebuild of the schedule views over a generated road of 300 stretches, 8,000 tasks in
// summaries of 50, 15,000 dependencies and a calendar with weekends and yearly holidays over
// four years:
//   TimeLocationUpdateContents  TimeLocationView::UpdateContents at 1920 x 1080: every task
//                               line, label and dependency made anew. Target under 500 ms.
// The program runs on Qt's offscreen platform with a main window and a new document.

#include <memory>

#include <QApplication>
#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include "common/RoadProject.h"
#include "common/WindowBenchmarkMain.h"
#include "common/WorkCalendar.h"
#include "date/Date.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/document/Transaction.h"
#include "gui/foundation/DialogBase.h"
#include "gui/foundation/Global.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/schedule/TimeLocationView.h"
#include "gui/views/DocumentViewManager.h"

namespace mw::gui {
namespace {

constexpr int kLocations = 300;
constexpr int kTasks = 8000;
constexpr int kDependencies = 15000;

/// The road, built once into the window's document: tasks start every four hours, so that
/// the plan covers about four years, and each one waits for the one or two before it.
void BuildRoad()
{
    static bool built = false;
    if (built) {
        return;
    }
    built = true;
    domain::Project& project = *GetProject();
    Transaction transaction = StartTransaction(TransactionFlags::None);
    domain::Calendar* calendar = bench::MakeWorkCalendar(project);
    auto* earth = new domain::Material(static_cast<domain::Object&>(project));
    earth->NotifyCreated();
    earth->name.Set("Earth");
    bench::RoadProject road;
    bench::BuildRoadLocations(project, road, kLocations);
    bench::BuildRoadTasks(project, road, kTasks, 50, *earth, *earth, calendar);
    const date::Date first(2024, 1, 1);
    for (int i = 0; i < kTasks; ++i) {
        domain::Task& task = *road.tasks[static_cast<std::size_t>(i)];
        task.order.Set(i % 5 == 0 ? domain::TaskOrder::NON_LINEAR : domain::TaskOrder::LOW);
        const date::Date start = first + date::Hours(4 * i);
        task.startTime.Set(start);
        task.finishTime.Set(start + date::Hours(24 + 24 * (i % 7)));
    }
    int made = 0;
    for (int i = 1; i < kTasks && made < kDependencies; ++i) {
        for (int back = 1; back <= 2 && i - back >= 0 && made < kDependencies; ++back) {
            auto* dependency = new domain::Dependency(*road.tasks[static_cast<std::size_t>(i - back)],
                                                      *road.tasks[static_cast<std::size_t>(i)],
                                                      domain::DependencyType::FinishStart, date::Seconds(0), true, true);
            dependency->NotifyCreated();
            ++made;
        }
    }
    transaction.Commit(QStringLiteral("Build road"));
}

void TimeLocationUpdateContents(benchmark::State& state)
{
    BuildRoad();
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

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
