// The main window's paths a user waits for, offscreen: opening the program with a large
// road project up to its first refresh, and with no project, the refresh after a one-task
// edit, a change of the active contexts with 250 registered commands, and the layout of each
// of the program's own ribbon tabs as the window narrows and widens. With the seven views of
// a planner open (Gantt, time-location, mass haul, mass curve, map, the Tasks and Locations
// sheets): one rename committed, undone and redone, an unchanged "Calculate timings", each
// up to the end of its refresh, the rename again with each of the five drawn views in front,
// and opening the plan with those views restored, with the peak memory.

#include <fstream>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLayout>
#include <QTimer>
#include <QToolButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "common/GuiBenchmarkMain.h"
#include "common/RoadProject.h"
#include "common/WorkCalendar.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Transaction.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/DocumentView.h"
#include "gui/views/DocumentViewManager.h"
#include "presentation/RegisterClasses.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonGroup.h"
#include "serialization/StateManager.h"

namespace {

using namespace mw;

constexpr int kTasks = 20000;
constexpr int kLocations = 3000;
constexpr int kHauls = 10000;

struct Data {
    QTemporaryDir folder;
    QString file;
};

/// The persistent classes and item types, registered once as the program's start does: the
/// window names its commands after the registered classes.
void EnsureRegistered()
{
    static std::once_flag once;
    std::call_once(once, [] {
        presentation::RegisterClasses();
        gui::RegisterMetaTypes();
    });
}

/// Builds the road project of 20,000 tasks with `hauls` hauls and saves it as `name`.
void SaveRoad(Data& data, const QString& name, int hauls)
{
    gui::Document document{QString()};
    domain::Project& project = *document.GetProject();
    gui::Transaction transaction(document.GetStateManager().GetTransactionManager(), gui::TransactionFlags::None);
    domain::Calendar* calendar = bench::MakeWorkCalendar(project);
    auto* earth = new domain::Material(static_cast<domain::Object&>(project));
    earth->NotifyCreated();
    earth->name.Set("Earth");
    bench::RoadProject road;
    bench::BuildRoadLocations(project, road, kLocations);
    bench::BuildRoadTasks(project, road, kTasks, 50, *earth, *earth, calendar);
    if (hauls > 0) {
        bench::BuildRoadHauls(road, hauls);
    }
    transaction.Commit(QStringLiteral("Build road"));
    data.file = data.folder.filePath(name);
    document.Save(data.file);
}

/// A road project of 20,000 tasks, saved once.
const Data& GetData()
{
    static Data data;
    static std::once_flag once;
    std::call_once(once, [] {
        EnsureRegistered();
        SaveRoad(data, QStringLiteral("road.mwproj"), 0);
    });
    return data;
}

gui::StartOptions MakeOptions(const QString& file)
{
    gui::StartOptions options;
    options.file = file;
    options.noDialog = true;
    options.noUpdate = true;
    options.noConfirm = true;
    options.noLock = true;
    return options;
}

void BM_MainWindowOpenRoad(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state) {
        // The constructor shows the window, opens the file and runs its first refresh.
        auto window = std::make_unique<gui::MainWindow>(MakeOptions(data.file));
        QApplication::processEvents();
        benchmark::DoNotOptimize(window->GetDocument());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowOpenRoad)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The window without a document up to its first refresh: the ribbon, the panes and the
/// start of a process's first window (its first iteration reads the coordinate systems).
void BM_MainWindowEmpty(benchmark::State& state)
{
    EnsureRegistered();
    for (auto _ : state) {
        auto window = std::make_unique<gui::MainWindow>(MakeOptions(QString()));
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.get());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowEmpty)->Unit(benchmark::kMillisecond);

void BM_RefreshAfterOneTaskEdit(benchmark::State& state)
{
    gui::MainWindow window(MakeOptions(GetData().file));
    QApplication::processEvents();
    gui::Document& document = *window.GetDocument();
    std::vector<domain::Task*> tasks = document.GetProject()->GetTasks(true);
    int edit = 0;
    for (auto _ : state) {
        gui::Transaction transaction(document.GetStateManager().GetTransactionManager(), gui::TransactionFlags::None);
        ++edit;
        tasks[edit % tasks.size()]->name.Set("Edited " + std::to_string(edit));
        transaction.Commit(QStringLiteral("Rename"));
        // The edit's one deferred refresh.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RefreshAfterOneTaskEdit)->Unit(benchmark::kMillisecond);

/// The road project with hauls between its cuts and fills, saved once; a project of its own,
/// so that the views restored with it never open with the plain road's.
const Data& GetViewData()
{
    static Data data;
    static std::once_flag once;
    std::call_once(once, [] {
        EnsureRegistered();
        SaveRoad(data, QStringLiteral("road-views.mwproj"), kHauls);
    });
    return data;
}

/// Runs the event loop until the deferred work that the last step started is done: three
/// rounds of zero-time timers (a refresh may schedule another) and the deferred deletions.
void ProcessEventsUntilIdle()
{
    for (int round = 0; round < 3; ++round) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

/// Opens the seven views through the commands the ribbon uses, the Locations sheet last (in front).
void OpenSevenViews(gui::MainWindow& window)
{
    for (const serialization::ClassIdType& id :
         {presentation::GanttViewSettings::GetStaticClassId(), presentation::TimeLocationViewSettings::GetStaticClassId(),
          presentation::MassHaulViewSettings::GetStaticClassId(), presentation::MassCurveViewSettings::GetStaticClassId(),
          presentation::MapViewSettings::GetStaticClassId(), domain::Task::GetStaticClassId(),
          domain::Location::GetStaticClassId()}) {
        window.NewView(id);
        ProcessEventsUntilIdle();
    }
}

/// A memory figure of this process in bytes, by its field name in /proc/self/status
/// ("VmHWM:", "VmRSS:").
double ReadMemoryStatus(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stod(line.substr(field.size())) * 1024.0;
        }
    }
    return 0.0;
}

/// The process's peak resident memory in bytes; ResetPeakMemory starts a new peak.
double ReadPeakMemory()
{
    return ReadMemoryStatus("VmHWM:");
}

double ReadRss()
{
    return ReadMemoryStatus("VmRSS:");
}

void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

enum class Commit { Rename, Undo, Redo, UnchangedTimings };

void CommitRename(gui::Document& document, domain::Task& task, int edit)
{
    gui::Transaction transaction(document.GetStateManager().GetTransactionManager(), gui::TransactionFlags::None);
    task.name.Set("Edited " + std::to_string(edit));
    transaction.Commit(QStringLiteral("Rename"));
}

/// One commit on the plan with its seven views open, timed to the end of its refresh.
void BM_SevenViewsCommit(benchmark::State& state)
{
    gui::MainWindow window(MakeOptions(GetViewData().file));
    ProcessEventsUntilIdle();
    OpenSevenViews(window);
    gui::Document& document = *window.GetDocument();
    std::vector<domain::Task*> tasks = document.GetProject()->GetTasks(true);
    QAction* calculate = gui::ActionManager::GetInstance()->GetAction(QStringLiteral("CalculateTimings"));
    const auto kind = static_cast<Commit>(state.range(0));
    if (kind == Commit::UnchangedTimings) {
        // The first calculation sets the timings; the timed ones find them as they are.
        calculate->trigger();
        ProcessEventsUntilIdle();
    }
    int edit = 0;
    for (auto _ : state) {
        ++edit;
        domain::Task& task = *tasks[static_cast<std::size_t>(edit) * 7919 % tasks.size()];
        switch (kind) {
        case Commit::Rename:
            CommitRename(document, task, edit);
            break;
        case Commit::Undo:
            state.PauseTiming();
            CommitRename(document, task, edit);
            ProcessEventsUntilIdle();
            state.ResumeTiming();
            window.UndoSteps(1);
            break;
        case Commit::Redo:
            state.PauseTiming();
            CommitRename(document, task, edit);
            ProcessEventsUntilIdle();
            window.UndoSteps(1);
            ProcessEventsUntilIdle();
            state.ResumeTiming();
            window.RedoSteps(1);
            break;
        case Commit::UnchangedTimings:
            calculate->trigger();
            break;
        }
        ProcessEventsUntilIdle();
    }
    static const char* const labels[] = {"rename", "undo", "redo", "unchanged timings"};
    state.SetLabel(labels[state.range(0)]);
    state.counters["views"] = double(window.GetDocumentViewManager()->GetViews().size());
}
BENCHMARK(BM_SevenViewsCommit)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

/// A rename with the seven views open and one of the schedule and mass views in front
/// (0 Gantt, 1 time-location, 2 mass haul, 3 mass curve, 4 map), so that it updates at once;
/// "visible" counts the views shown.
void BM_SevenViewsRenameInFront(benchmark::State& state)
{
    static const serialization::ClassIdType fronts[] = {
        presentation::GanttViewSettings::GetStaticClassId(), presentation::TimeLocationViewSettings::GetStaticClassId(),
        presentation::MassHaulViewSettings::GetStaticClassId(), presentation::MassCurveViewSettings::GetStaticClassId(),
        presentation::MapViewSettings::GetStaticClassId()};
    static const char* const labels[] = {"Gantt", "time-location", "mass haul", "mass curve", "map"};
    gui::MainWindow window(MakeOptions(GetViewData().file));
    ProcessEventsUntilIdle();
    OpenSevenViews(window);
    const serialization::ClassIdType& front = fronts[state.range(0)];
    window.NewView(front);
    ProcessEventsUntilIdle();
    gui::Document& document = *window.GetDocument();
    std::vector<domain::Task*> tasks = document.GetProject()->GetTasks(true);
    int edit = 0;
    for (auto _ : state) {
        ++edit;
        CommitRename(document, *tasks[static_cast<std::size_t>(edit) * 7919 % tasks.size()], edit);
        ProcessEventsUntilIdle();
    }
    state.SetLabel(labels[state.range(0)]);
    int visible = 0;
    for (const auto& [id, view] : window.GetDocumentViewManager()->GetViews()) {
        visible += view->isVisible() ? 1 : 0;
    }
    state.counters["visible"] = visible;
    const gui::DocumentView* shown = window.GetDocumentViewManager()->FindView(front);
    state.counters["front shown"] = shown != nullptr && shown->isVisible() ? 1 : 0;
}
BENCHMARK(BM_SevenViewsRenameInFront)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Opening the plan whose seven views the last session left open, up to a window that
/// answers; "peak" is the resident peak of the process during the open, "start" what was
/// resident before it.
void BM_MainWindowOpenSevenViews(benchmark::State& state)
{
    const Data& data = GetViewData();
    {
        // Closing the document keeps its views for the next open.
        gui::MainWindow window(MakeOptions(data.file));
        ProcessEventsUntilIdle();
        OpenSevenViews(window);
    }
    ProcessEventsUntilIdle();
    // A closed window's memory is freed, but the allocator keeps it resident; handed back
    // before each open, the peak is the open's own, as in a process that has just started.
    malloc_trim(0);
    double peak = 0.0;
    double start = 0.0;
    std::size_t views = 0;
    for (auto _ : state) {
        ResetPeakMemory();
        start = std::max(start, ReadRss());
        auto window = std::make_unique<gui::MainWindow>(MakeOptions(data.file));
        ProcessEventsUntilIdle();
        state.PauseTiming();
        peak = std::max(peak, ReadPeakMemory());
        views = window->GetDocumentViewManager()->GetViews().size();
        window.reset();
        ProcessEventsUntilIdle();
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.counters["peak"] = benchmark::Counter(peak, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    state.counters["start"] = benchmark::Counter(start, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    state.counters["views"] = double(views);
}
BENCHMARK(BM_MainWindowOpenSevenViews)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ContextChange(benchmark::State& state)
{
    EnsureRegistered();
    gui::MainWindow window(MakeOptions(QString()));
    gui::ActionManager& actions = *gui::ActionManager::GetInstance();
    state.counters["program"] = double(actions.GetActions().size());
    std::vector<std::unique_ptr<QAction>> extra;
    const QString contexts[] = {QStringLiteral("Object"), QStringLiteral("Document"), QStringLiteral("Grid"),
                                QStringLiteral("GraphicalView")};
    for (int i = 0; actions.GetActions().size() < 250; ++i) {
        extra.push_back(std::make_unique<QAction>(QStringLiteral("Command %1").arg(i)));
        actions.Register(QStringLiteral("BenchCommand%1").arg(i), extra.back().get(), contexts[i % 4]);
    }
    gui::ContextManager& manager = gui::ContextManager::Instance();
    bool on = false;
    for (auto _ : state) {
        on = !on;
        if (on) {
            manager.AddContext(QStringLiteral("Object"));
        } else {
            manager.RemoveContext(QStringLiteral("Object"));
        }
    }
    state.counters["commands"] = double(actions.GetActions().size());
    actions.Clear();
}
BENCHMARK(BM_ContextChange)->Unit(benchmark::kMicrosecond);

/// One tab of the program's ribbon (its index the argument) laid out at widths from 1,900
/// down to 600 pixels and back, as in the ribbon's own benchmark.
void BM_ProgramRibbonResize(benchmark::State& state)
{
    EnsureRegistered();
    gui::MainWindow window(MakeOptions(QString()));
    auto* strip = window.findChild<ribbon::Ribbon*>();
    const int index = static_cast<int>(state.range(0));
    strip->setCurrentIndex(index);
    QWidget* tab = strip->widget(index);
    strip->resize(1900, 140);
    QApplication::processEvents();
    constexpr int kSteps = 200;
    int step = 0;
    for (auto _ : state) {
        const int phase = step % (2 * kSteps);
        const int offset = phase < kSteps ? phase : 2 * kSteps - 1 - phase;
        const int width = 1900 - offset * (1900 - 600) / (kSteps - 1);
        tab->resize(width, 120);
        tab->layout()->activate();
        ++step;
    }
    state.SetLabel(tab->objectName().toStdString());
    state.counters["groups"] = double(tab->findChildren<ribbon::RibbonGroup*>().size());
    state.counters["buttons"] = double(tab->findChildren<QToolButton*>().size());
    state.counters["commands"] = double(gui::ActionManager::GetInstance()->GetActions().size());
}
BENCHMARK(BM_ProgramRibbonResize)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    return mw::bench::RunGuiBenchmarks(argc, argv);
}
