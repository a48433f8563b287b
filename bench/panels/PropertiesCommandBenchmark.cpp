// Home > Properties in the program's own window, on a road project of 20,000 tasks in
// summaries of 50, 300 locations, 50,000 hauls and 20,000 links, with the Gantt view and its
// twenty columns in front and a task's row selected by its header:
//   PropertiesCommandOnTask  a click on the ribbon's Properties button up to the task's
//                            dialog painted with its tabs (manual time); goal 500 ms.
//                            "closed" is the whole click, up to the dialog cancelled and
//                            gone; "peak" the resident peak of the process meanwhile.
// The program runs on Qt's offscreen platform.

#include <chrono>
#include <optional>

#include <QApplication>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include "common/DocumentRoad.h"
#include "common/GanttRoad.h"
#include "common/ProcessMemory.h"
#include "common/RoadProject.h"
#include "common/WindowCommands.h"
#include "common/WindowBenchmarkMain.h"
#include "domain/tasks/Task.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/schedule/GanttView.h"
#include "gui/shell/MainWindow.h"

namespace mw::gui {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDependencies = 20'000;

bench::RoadProject& GetRoad()
{
    static bench::RoadProject road = [] {
        InstallObjectDialogHooks();
        bench::RoadSize size;
        size.tasks = 20'000;
        size.hauls = 50'000;
        return bench::BuildGanttDocumentRoad(size, kDependencies);
    }();
    return road;
}

/// Waits in the dialog's modal loop for its tab bar's first paint; once that pass of the
/// event loop has painted the rest, it takes the time and cancels the dialog.
class DialogPaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || dialog != nullptr) {
            return false;
        }
        auto* bar = qobject_cast<QTabBar*>(watched);
        auto* shown = bar != nullptr ? dynamic_cast<ObjectDialog*>(bar->window()) : nullptr;
        if (shown != nullptr) {
            dialog = shown;
            tabs = shown->GetTabWidget()->count();
            QMetaObject::invokeMethod(
                shown,
                [this] {
                    painted = Clock::now();
                    dialog->reject();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

    QPointer<ObjectDialog> dialog;
    std::optional<Clock::time_point> painted;
    int tabs = 0;
};

void PropertiesCommandOnTask(benchmark::State& state)
{
    bench::RoadProject& road = GetRoad();
    MainWindow& window = *GetMainWindow();
    domain::Task& task = *road.tasks[road.tasks.size() / 2];
    const GanttView& view = bench::SelectInGantt(window, task);
    QToolButton* button = bench::FindCommandButton(window, QStringLiteral("Properties"));
    if (button == nullptr || !button->isEnabled() || view.GetSelection().count(&task) == 0) {
        state.SkipWithError("no Properties button for the selected task");
        return;
    }
    double closed = 0.0;
    double peak = 0.0;
    int tabs = 0;
    for (auto _ : state) {
        DialogPaintWatch watch;
        qApp->installEventFilter(&watch);
        bench::ResetPeakMemory();
        const Clock::time_point start = Clock::now();
        QTest::mouseClick(button, Qt::LeftButton);
        const Clock::time_point end = Clock::now();
        qApp->removeEventFilter(&watch);
        peak = std::max(peak, bench::ReadProcessMemory().peak);
        if (!watch.painted) {
            state.SkipWithError("the dialog was not painted");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(*watch.painted - start).count());
        closed = std::max(closed, std::chrono::duration<double, std::milli>(end - start).count());
        tabs = watch.tabs;
        // Back in the window, as the user is after the dialog.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    state.counters["closed ms"] = closed;
    state.counters["tabs"] = tabs;
    state.counters["peak"] = benchmark::Counter(peak, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}
BENCHMARK(PropertiesCommandOnTask)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    // The Properties button is the program's own ribbon command.
    return mw::bench::RunWindowBenchmarks(argc, argv, true);
}
