// The main window's panes on the road project (5,000 tasks, 300 locations, 25,000 hauls):
//   AnalyzeRoadProject        the analysis pane's Analyze end to end: the project analysis
//                             behind its progress dialog, then the table (target 300 ms);
//   ShowTenThousandMessages   the analysis table filled with 10,000 messages (target 300 ms);
//   QuantityOverviewOfRoot    the quantity pane's overview of the root summary task (all
//                             5,000 tasks), as on every selection change (target 100 ms).
// The program runs on Qt's offscreen platform with a main window and a new document.

#include <vector>

#include <QCoreApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include "common/DocumentRoad.h"
#include "common/WindowBenchmarkMain.h"
#include "domain/core/Message.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/panels/panes/MessageWidget.h"
#include "gui/panels/panes/QuantityWidget.h"

namespace mw::gui {
namespace {

constexpr int kTasks = bench::RoadSize{}.tasks;
constexpr int kMessages = 10'000;

const bench::RoadProject& BuildProject()
{
    static const bench::RoadProject road = bench::BuildDocumentRoad([](domain::Project&, bench::RoadProject&) {});
    return road;
}

void BM_AnalyzeRoadProject(benchmark::State& state)
{
    BuildProject();
    MessageWidget widget(nullptr);
    for (auto _ : state) {
        widget.Analyze();
        benchmark::DoNotOptimize(widget.GetTree().topLevelItemCount());
    }
    state.counters["messages"] = widget.GetTree().topLevelItemCount();
}
BENCHMARK(BM_AnalyzeRoadProject)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ShowTenThousandMessages(benchmark::State& state)
{
    const bench::RoadProject& road = BuildProject();
    std::vector<domain::Message> messages;
    messages.reserve(kMessages);
    // Two findings per task, a warning and an information.
    for (int i = 0; messages.size() < kMessages; ++i) {
        const domain::Task& task = *road.tasks[static_cast<std::size_t>(i % kTasks)];
        messages.emplace_back(task, i < kTasks ? 1003 : 2000);
    }
    MessageWidget widget(nullptr);
    for (auto _ : state) {
        widget.ShowMessages(messages);
        benchmark::DoNotOptimize(widget.GetTree().topLevelItemCount());
    }
}
BENCHMARK(BM_ShowTenThousandMessages)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_QuantityOverviewOfRoot(benchmark::State& state)
{
    BuildProject();
    QuantityWidget* pane = CreateQuantityWidget(nullptr);
    pane->resize(800, 600);
    pane->show();
    const ObjectSet root{GetProject()->rootTask()};
    for (auto _ : state) {
        pane->SetObjects(root, nullptr);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(pane->GetRowCount());
    }
    state.counters["rows"] = pane->GetRowCount();
    delete pane;
}
BENCHMARK(BM_QuantityOverviewOfRoot)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
