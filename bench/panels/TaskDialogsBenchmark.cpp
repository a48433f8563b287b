// The task dialogs on the road project (5,000 tasks, 300 locations, 10,000 hauls) with a
// chain of 2,000 hard dependencies and two more materials of 300 tasks each:
//   DependencyCount              UpdateCount for 300 x 300 pairs (target 100 ms)
//   DependencyCountPerPair       the same count by IsPairAccepted pair by pair, a task graph
//                                search per pair (the peer)
//   DependencyAccept/hard:1      OK on the same pairs, minimum and hard (target 3 s)
//   DependencyAccept/hard:0      the same, minimum and soft
//   SplitInIntervals             OK on 3,000 tasks cut into about 10 pieces each
//   SplitInIntervalsBare         the bare domain loop of the same splits in one transaction
//                                (the peer; target: the dialog within 1.5 times it)
//   SplitByPercentage            OK on 3,000 tasks at the opening 50 percent
//   SplitByPercentageBare        the bare domain loop committed as one step, as the dialog
//                                commits it (the peer; target within 1.5 times)
//   SplitByStation               OK on 1,000 more tasks of the first stretch, cut at its
//                                station 500
//   SplitByStationBare           the bare domain loop of the same cuts committed as one step
//                                (the peer; target within 1.5 times)
//   ChainTasks                   OK on a chain of 1,000 tasks (target 1 s)
//   BaselineTasksUpdate          BaselineTasksWidget::Update over a baseline of every task
//                                (target 150 ms)
// Dialogs are built and their changes taken back outside the timing. The program runs on
// Qt's offscreen platform with a main window and a new document.

#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include "common/DocumentRoad.h"
#include "common/WindowBenchmarkMain.h"
#include "domain/locations/HaulPartRouter.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskSplit.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/tasks/BaselineTasksWidget.h"
#include "gui/panels/tasks/ChainTasksDialog.h"
#include "gui/panels/tasks/DependencyCreatorDialog.h"
#include "gui/panels/tasks/SplitByPercentageDialog.h"
#include "gui/panels/tasks/SplitByStationDialog.h"
#include "gui/panels/tasks/SplitInIntervalsDialog.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/ObjectComboBox.h"

namespace mw::gui {
namespace {

/// The benchmarks' road with fewer hauls.
constexpr bench::RoadSize kRoad{5'000, 300, 10'000, 50};
constexpr int kChain = 2'000;
constexpr int kPairSide = 300;
constexpr int kSplitTasks = 3'000;
/// About a tenth of a road task's length (1,000 m shared by about 17 tasks).
constexpr int kSplitInterval = 6;
constexpr int kStationTasks = 1'000;
constexpr double kSplitStation = 500.0;
constexpr int kChainTasks = 1'000;

struct Road {
    domain::Material* before = nullptr;
    domain::Material* after = nullptr;
    domain::TaskSet splitTasks;
    /// On the first stretch, each across its station 500.
    domain::TaskSet stationTasks;
    domain::Location* stationLocation = nullptr;
    /// Road tasks outside the chain of hard dependencies.
    ObjectSet chainTasks;
    /// Holds every task.
    domain::Baseline* baseline = nullptr;
};

const Road& BuildProject()
{
    static const Road built = [] {
        Road result;
        bench::BuildDocumentRoad([&result](domain::Project& project, bench::RoadProject& road) {
            std::vector<domain::HardLink> links;
            for (int i = 0; i + 1 < kChain; ++i) {
                links.push_back(
                    {road.tasks[i], road.tasks[i + 1], domain::DependencyType::FinishStart, date::Seconds(0)});
            }
            domain::CreateHardDependencies(links);
            const auto makeMaterial = [&](const char* name, int offset) {
                auto* material = domain::AnnounceCreated(new domain::Material(static_cast<domain::Object&>(project)));
                material->name.Set(name);
                for (int i = 0; i < kPairSide; ++i) {
                    domain::Task& summary = *road.summaries[static_cast<std::size_t>(i) % road.summaries.size()];
                    const double from = (i + offset) % 10 * 100.0;
                    domain::Location* location = road.locations[static_cast<std::size_t>(i)];
                    domain::AnnounceCreated(new domain::Task(summary, material, location, from, from + 100, 50));
                }
                return material;
            };
            result.before = makeMaterial("Before", 0);
            result.after = makeMaterial("After", 5);
            result.splitTasks.insert(road.tasks.begin(), road.tasks.begin() + kSplitTasks);
            result.stationLocation = road.locations.front();
            for (int i = 0; i < kStationTasks; ++i) {
                const double from = i % 40 * 10.0;
                result.stationTasks.insert(domain::AnnounceCreated(new domain::Task(
                    *road.summaries[static_cast<std::size_t>(i) % road.summaries.size()], nullptr,
                    result.stationLocation, from, bench::RoadProject::kStretch - from, 100)));
            }
            result.chainTasks.insert(road.tasks.begin() + kSplitTasks, road.tasks.begin() + kSplitTasks + kChainTasks);
            result.baseline = domain::AnnounceCreated(new domain::Baseline(project));
        }, kRoad);
        return result;
    }();
    return built;
}

std::unique_ptr<DependencyCreatorDialog> MakeCreator(bool hard)
{
    const Road& road = BuildProject();
    auto dialog = std::make_unique<DependencyCreatorDialog>(nullptr);
    dialog->GetPredecessorPicker().SetCurrentObject(road.before);
    dialog->GetSuccessorPicker().SetCurrentObject(road.after);
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
        if (box->text() == QStringLiteral("Hard")) {
            box->setChecked(hard);
        }
    }
    return dialog;
}

void BM_DependencyCount(benchmark::State& state)
{
    const auto dialog = MakeCreator(true);
    if (dialog->GetPredecessorList().count() != kPairSide || dialog->GetSuccessorList().count() != kPairSide) {
        state.SkipWithError("the lists did not fill");
        return;
    }
    for (auto _ : state) {
        dialog->UpdateCount();
    }
    benchmark::DoNotOptimize(dialog->GetCountLabel().text());
}
BENCHMARK(BM_DependencyCount)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_DependencyCountPerPair(benchmark::State& state)
{
    const auto dialog = MakeCreator(true);
    std::vector<const domain::Task*> predecessors;
    std::vector<const domain::Task*> successors;
    for (const auto& [list, tasks] : {std::pair{&dialog->GetPredecessorList(), &predecessors},
                                      std::pair{&dialog->GetSuccessorList(), &successors}}) {
        for (int row = 0; row < list->count(); ++row) {
            tasks->push_back(domain::AsTask(ToObject(list->item(row)->data(Qt::UserRole))));
        }
    }
    for (auto _ : state) {
        int count = 0;
        for (const domain::Task* predecessor : predecessors) {
            for (const domain::Task* successor : successors) {
                count += dialog->IsPairAccepted(*predecessor, *successor) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_DependencyCountPerPair)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_DependencyAccept(benchmark::State& state)
{
    const bool hard = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = MakeCreator(hard);
        state.ResumeTiming();
        dialog->accept();
        state.PauseTiming();
        // The dialog's transaction takes the dependencies back.
        dialog.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DependencyAccept)->ArgName("hard")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Runs `split` on each task in one transaction, which is taken back outside the timing;
/// with `commit` it is committed as one step first, as a plain dialog does. The tasks share
/// one router for their split hauls, as in the dialogs.
template <class F>
void RunBare(benchmark::State& state, const domain::TaskSet& taskSet, bool commit, F&& split)
{
    const std::vector<domain::Task*> tasks(taskSet.begin(), taskSet.end());
    for (auto _ : state) {
        {
            Transaction transaction = StartTransaction(TransactionFlags::None);
            domain::HaulPartRouter router(*GetProject());
            for (domain::Task* task : tasks) {
                split(*task, router);
            }
            if (commit) {
                transaction.Commit(QStringLiteral("Split"));
            }
            state.PauseTiming();
        }
        if (commit) {
            GetDocument()->Undo();
        }
        state.ResumeTiming();
    }
}

/// Times the accept of the dialog that `make` builds and prepares untimed; each accepted
/// step is undone outside the timing. A null dialog ends the run (`make` gave the error).
template <class F>
void RunAcceptAndUndo(benchmark::State& state, F&& make)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = make();
        if (!dialog) {
            return;
        }
        state.ResumeTiming();
        dialog->accept();
        state.PauseTiming();
        dialog.reset();
        GetDocument()->Undo();
        state.ResumeTiming();
    }
}

void BM_SplitInIntervals(benchmark::State& state)
{
    const Road& road = BuildProject();
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<SplitInIntervalsDialog>(road.splitTasks, nullptr);
        dialog->findChild<QSpinBox*>()->setValue(kSplitInterval);
        state.ResumeTiming();
        dialog->accept();
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SplitInIntervals)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SplitInIntervalsBare(benchmark::State& state)
{
    const Road& road = BuildProject();
    // The dialog's kernel transaction is taken back too, not committed.
    RunBare(state, road.splitTasks, false, [](domain::Task& task, domain::HaulPartRouter& router) {
        domain::SplitByStations(task, kSplitInterval, router);
    });
}
BENCHMARK(BM_SplitInIntervalsBare)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SplitByPercentage(benchmark::State& state)
{
    const Road& road = BuildProject();
    RunAcceptAndUndo(state, [&] { return std::make_unique<SplitByPercentageDialog>(road.splitTasks, nullptr); });
}
BENCHMARK(BM_SplitByPercentage)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SplitByPercentageBare(benchmark::State& state)
{
    const Road& road = BuildProject();
    RunBare(state, road.splitTasks, true,
            [](domain::Task& task, domain::HaulPartRouter&) { task.SplitByPercentage(0.5); });
}
BENCHMARK(BM_SplitByPercentageBare)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SplitByStation(benchmark::State& state)
{
    const Road& road = BuildProject();
    RunAcceptAndUndo(state, [&] {
        auto dialog = std::make_unique<SplitByStationDialog>(road.stationTasks, nullptr);
        dialog->GetLocationBox().SetCurrentObject(road.stationLocation);
        dialog->GetStationEdit().SetValue(kSplitStation);
        if (dialog->GetSplitStations().size() != road.stationTasks.size()) {
            state.SkipWithError("not every task is split");
            dialog.reset();
        }
        return dialog;
    });
}
BENCHMARK(BM_SplitByStation)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SplitByStationBare(benchmark::State& state)
{
    const Road& road = BuildProject();
    RunBare(state, road.stationTasks, true, [](domain::Task& task, domain::HaulPartRouter& router) {
        task.SplitByStation(kSplitStation, router);
    });
}
BENCHMARK(BM_SplitByStationBare)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ChainTasks(benchmark::State& state)
{
    const Road& road = BuildProject();
    RunAcceptAndUndo(state, [&] { return std::make_unique<ChainTasksDialog>(road.chainTasks, nullptr, nullptr); });
}
BENCHMARK(BM_ChainTasks)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BaselineTasksUpdate(benchmark::State& state)
{
    const Road& road = BuildProject();
    BaselineTasksWidget widget(*road.baseline, nullptr);
    widget.resize(800, 600);
    widget.show();
    for (auto _ : state) {
        widget.Update();
    }
    benchmark::DoNotOptimize(widget.GetTree()->topLevelItemCount());
}
BENCHMARK(BM_BaselineTasksUpdate)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
