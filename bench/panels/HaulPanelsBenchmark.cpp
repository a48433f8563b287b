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
//   CherryTableMakeTasks  the allowed-hauls table of one cut in the middle of the road
//                         judging its partners (about 2,500 fills); goal 300 ms.
//   AddHaulDialogOpen     the new-haul dialog built on a preset cut and fill, its router
//                         cache and haul checker included; goal 300 ms.
//   AddHaulDialogUpdate   one Update of that dialog (route, checks, messages); goal 20 ms.
// The program runs on Qt's offscreen platform with a main window and a new document.

#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include "common/HaulRoad.h"
#include "common/RoadProject.h"
#include "common/WindowBenchmarkMain.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/panels/hauls/AddHaulDialog.h"
#include "gui/panels/hauls/AllowedHaulsWidget.h"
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

/// A cut near the middle of the road and the fill after it.
std::pair<domain::Task*, domain::Task*> GetMiddlePair()
{
    bench::RoadProject& road = GetRoadProject();
    const std::size_t middle = road.tasks.size() / 2 / 2 * 2;
    return {road.tasks[middle], road.tasks[middle + 1]};
}

void CherryTableMakeTasks(benchmark::State& state)
{
    domain::Task& cut = *GetMiddlePair().first;
    CherryTable table(cut, nullptr);
    table.CancelUpdate();
    for (auto _ : state) {
        table.MakeTasks();
    }
    std::size_t candidates = 0;
    for (const auto& [material, group] : table.GetGroups()) {
        candidates += group.size();
    }
    state.counters["candidates"] = static_cast<double>(candidates);
    state.counters["offered"] = static_cast<double>(table.GetOffered().size());
}
BENCHMARK(CherryTableMakeTasks)->Unit(benchmark::kMillisecond);

void AddHaulDialogOpen(benchmark::State& state)
{
    const auto [cut, fill] = GetMiddlePair();
    for (auto _ : state) {
        auto dialog = std::make_unique<AddHaulDialog>(cut, fill, nullptr);
        benchmark::DoNotOptimize(dialog->GetDestination());
        // Closing is not part of opening.
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(AddHaulDialogOpen)->Unit(benchmark::kMillisecond);

void AddHaulDialogUpdate(benchmark::State& state)
{
    const auto [cut, fill] = GetMiddlePair();
    AddHaulDialog dialog(cut, fill, nullptr);
    for (auto _ : state) {
        dialog.Update();
    }
    state.counters["distance_known"] = dialog.GetDistanceLabel()->text().isEmpty() ? 0 : 1;
}
BENCHMARK(AddHaulDialogUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
