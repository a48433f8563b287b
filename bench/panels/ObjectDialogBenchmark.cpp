// The object dialogs over a road project of 20,000 tasks in summaries of 50, 300 locations,
// 50,000 hauls and 20 materials:
//   SelectionDialogAllTasks  the task selection dialog over every task of the project,
//                            built (rows with paths, colours and times); goal 200 ms.
//   SelectionFilterKeystroke one key typed into that dialog's filter box (a digit and
//                            Backspace take turns); goal 30 ms.
//   ObjectDialogOnTask       the object dialog on a task with all its tabs built and the first
//                            page refreshed, then closed; goal 300 ms.
// The program runs on Qt's offscreen platform with a main window and a new document.

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include "common/RoadProject.h"
#include "common/WindowBenchmarkMain.h"
#include "common/WorkCalendar.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/ObjectSelectionDialog.h"

namespace mw::gui {
namespace {

constexpr int kTasks = 20'000;
constexpr int kLocations = 300;
constexpr int kHauls = 50'000;
constexpr int kTasksPerSummary = 50;
constexpr int kMaterials = 20;

bench::RoadProject& GetRoad()
{
    static bench::RoadProject road = [] {
        bench::RoadProject made;
        domain::Project& project = *GetProject();
        Transaction transaction = StartTransaction(TransactionFlags::None);
        bench::BuildRoadProject(project, made, kTasks, kLocations, kHauls, kTasksPerSummary,
                                bench::MakeWorkCalendar(project));
        // The road project brings two materials.
        for (int i = 2; i < kMaterials; ++i) {
            auto* material = new domain::Material(static_cast<domain::Object&>(project));
            material->NotifyCreated();
            material->name.Set("Material " + std::to_string(i));
        }
        transaction.Commit(QStringLiteral("Build road"));
        return made;
    }();
    return road;
}

void SelectionDialogAllTasks(benchmark::State& state)
{
    GetRoad();
    for (auto _ : state) {
        ObjectSelectionDialog dialog(domain::Task::GetStaticClassId(), ObjectSelectionDialog::MultipleSelection,
                                     nullptr);
        benchmark::DoNotOptimize(dialog.GetTree());
    }
}
BENCHMARK(SelectionDialogAllTasks)->Unit(benchmark::kMillisecond);

void SelectionFilterKeystroke(benchmark::State& state)
{
    GetRoad();
    ObjectSelectionDialog dialog(domain::Task::GetStaticClassId(), ObjectSelectionDialog::MultipleSelection, nullptr);
    QLineEdit& filter = *dialog.GetFilterBox();
    QTest::keyClicks(&filter, "Task 1");
    bool typed = false;
    for (auto _ : state) {
        QTest::keyClick(&filter, typed ? Qt::Key_Backspace : Qt::Key_7);
        typed = !typed;
    }
}
BENCHMARK(SelectionFilterKeystroke)->Unit(benchmark::kMillisecond);

void ObjectDialogOnTask(benchmark::State& state)
{
    domain::Task& task = *GetRoad().tasks[kTasks / 2];
    for (auto _ : state) {
        ObjectDialog dialog(task, nullptr);
        QApplication::processEvents();
        benchmark::DoNotOptimize(dialog.GetTabWidget());
    }
}
BENCHMARK(ObjectDialogOnTask)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
