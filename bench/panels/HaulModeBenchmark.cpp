// Insert > Haul in the Gantt view of the program's own window, on a plan of four tasks (cut,
// fill, cut, fill; no hauls) fitted into the view, as a planner starts one:
//   HaulModeDialogPaint        a drag from the first cut's bar to the first fill's bar and its
//                              release, up to the New Haul dialog painted (manual time); the
//                              dialog is cancelled. Goal: the dialog paints at once.
//   HaulModeGanttPaint/<zoom>  one paint of the view while the drag is held, the bars that
//                              cannot take from the cut dimmed, zoomed in by <zoom> onto the
//                              cut from the fitted view.
// "peak" is the resident peak of the process meanwhile. A dimmed bar's bounds are its whole
// row band, far wider than the view: the paint must cost what shows. Qt's offscreen platform.

#include <chrono>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <benchmark/benchmark.h>

#include "common/DocumentRoad.h"
#include "common/GanttRoad.h"
#include "common/ProcessMemory.h"
#include "common/RoadProject.h"
#include "common/WindowBenchmarkMain.h"
#include "domain/tasks/Task.h"
#include "gui/graphics/HaulInputHandler.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/hauls/AddHaulDialog.h"
#include "gui/schedule/GanttView.h"
#include "gui/schedule/GanttViewTask.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/GanttViewSettings.h"

namespace mw::gui {
namespace {

using Clock = std::chrono::steady_clock;

bench::RoadProject& GetPlan()
{
    static bench::RoadProject plan = [] {
        InstallObjectDialogHooks();
        bench::RoadSize size;
        size.tasks = 4;
        size.locations = 1;
        size.hauls = 0;
        size.tasksPerSummary = 4;
        return bench::BuildDocumentRoad(
            [](domain::Project&, bench::RoadProject& made) { bench::PlanRoadTasks(made, 0, 0); }, size);
    }();
    return plan;
}

/// The pixel of the scene widget at the middle of the task's bar.
QPoint BarPixel(const GanttView& view, const domain::Task& task)
{
    const auto* bar = dynamic_cast<const GanttViewTask*>(view.GetObjectItem(&task));
    return bar != nullptr ? view.GetSceneWidget().MapFromScene(bar->mapToScene(bar->GetCenter())) : QPoint();
}

/// The plan's Gantt view in front, fitted to the plan, in Insert > Haul, with the pixels of
/// its first cut's and first fill's bars. No view, and the benchmark skipped, when the view
/// offers no haul mode.
struct HaulModeView {
    explicit HaulModeView(benchmark::State& state)
    {
        const bench::RoadProject& plan = GetPlan();
        MainWindow& window = *GetMainWindow();
        auto* gantt = window.findChild<GanttView*>();
        if (gantt == nullptr) {
            window.NewView(presentation::GanttViewSettings::GetStaticClassId());
            gantt = window.findChild<GanttView*>();
        }
        window.SetCurrentView(gantt);
        QApplication::processEvents();
        gantt->GetSceneWidget().SetViewRect(gantt->GetContentsRect());
        QApplication::processEvents();
        ActionManager::GetInstance()->GetAction(QStringLiteral("InsertHaul"))->trigger();
        QApplication::processEvents();
        if (dynamic_cast<HaulInputHandler*>(gantt->GetInputHandler()) == nullptr) {
            state.SkipWithError("no haul mode in the Gantt view");
            return;
        }
        view = gantt;
        cut = BarPixel(*view, *plan.tasks[0]);
        fill = BarPixel(*view, *plan.tasks[1]);
    }

    GanttView* view = nullptr;
    QPoint cut;
    QPoint fill;
};

/// Takes the time of the New Haul dialog's first paint and cancels it once that pass of the
/// event loop is done.
class DialogPaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* dialog = widget != nullptr ? qobject_cast<AddHaulDialog*>(widget->window()) : nullptr;
        if (event->type() == QEvent::Paint && dialog != nullptr && !painted) {
            painted = Clock::now();
            QMetaObject::invokeMethod(dialog, [dialog] { dialog->reject(); }, Qt::QueuedConnection);
        }
        return false;
    }

    std::optional<Clock::time_point> painted;
};

void HaulModeDialogPaint(benchmark::State& state)
{
    const HaulModeView mode(state);
    if (mode.view == nullptr) {
        return;
    }
    SceneWidget& widget = mode.view->GetSceneWidget();
    const QPoint cut = mode.cut;
    const QPoint fill = mode.fill;
    double peak = 0.0;
    for (auto _ : state) {
        if (dynamic_cast<HaulInputHandler*>(mode.view->GetInputHandler()) == nullptr) {
            ActionManager::GetInstance()->GetAction(QStringLiteral("InsertHaul"))->trigger();
            QApplication::processEvents();
        }
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, cut);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(&widget, cut + (fill - cut) * step / 4);
        }
        DialogPaintWatch watch;
        qApp->installEventFilter(&watch);
        bench::ResetPeakMemory();
        const Clock::time_point start = Clock::now();
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, fill);
        qApp->removeEventFilter(&watch);
        peak = std::max(peak, bench::ReadProcessMemory().peak);
        if (!watch.painted) {
            state.SkipWithError("no New Haul dialog was painted");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(*watch.painted - start).count());
        QApplication::setActiveWindow(GetMainWindow());
        QApplication::processEvents();
    }
    state.counters["peak"] = benchmark::Counter(peak, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}
BENCHMARK(HaulModeDialogPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void HaulModeGanttPaint(benchmark::State& state)
{
    const HaulModeView mode(state);
    if (mode.view == nullptr) {
        return;
    }
    SceneWidget& widget = mode.view->GetSceneWidget();
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, mode.cut);
    QTest::mouseMove(&widget, mode.cut + QPoint(10, 10));
    const QPointF centre = widget.MapToScene(mode.cut);
    mode.view->Zoom(widget.GetZoom() * static_cast<double>(state.range(0)));
    QRectF shown = widget.GetViewRect();
    shown.moveCenter(centre);
    widget.SetViewRect(shown);
    QApplication::processEvents();
    bench::ResetPeakMemory();
    for (auto _ : state) {
        widget.repaint();
    }
    state.counters["peak"] = benchmark::Counter(bench::ReadProcessMemory().peak, benchmark::Counter::kDefaults,
                                                benchmark::Counter::kIs1024);
    // Let go outside any bar: the mode ends without a dialog.
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
}
BENCHMARK(HaulModeGanttPaint)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(64)->Iterations(5);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    // Insert > Haul is the program's own command.
    return mw::bench::RunWindowBenchmarks(argc, argv, true);
}
