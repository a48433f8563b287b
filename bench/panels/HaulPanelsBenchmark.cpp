// The haul dialogs on the haul calculation's road (2000 tasks in 20 material families):
//   CalculateAlone        HaulCalculator::Calculate of the whole task tree on this thread,
//                         the transaction rolled back outside the timing.
//   CalculateThroughDialog the same calculation through the "Calculate Hauls" dialog:
//                         the settings written, the run on the progress dialog's worker
//                         under its guard, the result box closed at once; x_alone is its
//                         time over CalculateAlone's of the same run, goal 1.05.
// On the road project of 5,000 tasks and 25,000 hauls, built after those two have run:
//   HaulWidgetUpdate      the Hauls pane's Update with 20 tasks selected (cuts and fills);
//                         goal 100 ms.
// The program runs on Qt's offscreen platform with a main window and a new document.

#include <atomic>
#include <chrono>
#include <memory>

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include "common/HaulRoad.h"
#include "common/RoadProject.h"
#include "common/WindowBenchmarkMain.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/panels/hauls/HaulCalculationDialog.h"
#include "gui/panels/hauls/HaulWidget.h"
#include "haulcalc/HaulCalculator.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

double g_aloneSeconds = 0.0;

domain::Project& GetRoad()
{
    static domain::Project& project = [] () -> domain::Project& {
        domain::Project& made = *GetProject();
        Transaction transaction = StartTransaction(TransactionFlags::None);
        bench::BuildHaulRoad(made);
        transaction.Commit(QStringLiteral("Build road"));
        return made;
    }();
    return project;
}

/// Closes every message box as soon as it shows, as a user who reads no results would.
class CloseMessageBoxes : public QObject {
public:
    CloseMessageBoxes() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(object)) {
                QTimer::singleShot(0, box, &QMessageBox::accept);
            }
        }
        return false;
    }
};

void CalculateAlone(benchmark::State& state)
{
    domain::Project& project = GetRoad();
    std::chrono::steady_clock::duration total{};
    int hauls = 0;
    for (auto _ : state) {
        auto transaction = std::make_unique<Transaction>(GetDocument()->GetStateManager().GetTransactionManager(),
                                                         TransactionFlags::None);
        const auto start = std::chrono::steady_clock::now();
        std::atomic<bool> cancel{false};
        haulcalc::HaulCalculator calculator(project, *project.rootTask());
        hauls = calculator.Calculate(cancel).second;
        total += std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        transaction.reset();
        state.ResumeTiming();
    }
    g_aloneSeconds = std::chrono::duration<double>(total).count() / static_cast<double>(state.iterations());
    state.counters["hauls"] = hauls;
}
BENCHMARK(CalculateAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void CalculateThroughDialog(benchmark::State& state)
{
    GetRoad();
    CloseMessageBoxes closer;
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<HaulCalculationDialog>(nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        dialog->accept();
        total += std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        // Not executed, so not committed: destroying the dialog rolls the run back.
        dialog.reset();
        state.ResumeTiming();
    }
    const double seconds = std::chrono::duration<double>(total).count() / static_cast<double>(state.iterations());
    if (g_aloneSeconds > 0) {
        state.counters["x_alone"] = seconds / g_aloneSeconds;
    }
}
BENCHMARK(CalculateThroughDialog)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

bench::RoadProject& GetRoadProject()
{
    static bench::RoadProject road = [] {
        bench::RoadProject made;
        Transaction transaction = StartTransaction(TransactionFlags::None);
        bench::BuildRoadProject(*GetProject(), made, 5000, 300, 25000, 50, nullptr);
        transaction.Commit(QStringLiteral("Build road project"));
        return made;
    }();
    return road;
}

void HaulWidgetUpdate(benchmark::State& state)
{
    bench::RoadProject& road = GetRoadProject();
    ObjectSet selection;
    for (std::size_t i = 0; selection.size() < HaulWidget::kMaximumTasks; i += road.tasks.size() / 20) {
        selection.insert(road.tasks[i]);
    }
    HaulWidget pane(nullptr);
    pane.SetObjects(selection, nullptr);
    for (auto _ : state) {
        pane.Update();
    }
    state.counters["rows"] = pane.GetTree()->topLevelItemCount();
}
BENCHMARK(HaulWidgetUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
