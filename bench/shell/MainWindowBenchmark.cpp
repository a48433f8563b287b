// The main window's paths a user waits for, offscreen: opening the program with a large
// road project up to its first refresh, the refresh after a one-task edit, a change of the
// active contexts with 250 registered commands, and the layout of each of the program's own
// ribbon tabs as the window narrows and widens.

#include <memory>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QToolButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "common/GuiBenchmarkMain.h"
#include "common/RoadProject.h"
#include "common/WorkCalendar.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Transaction.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "presentation/RegisterClasses.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonGroup.h"
#include "serialization/StateManager.h"

namespace {

using namespace mw;

constexpr int kTasks = 20000;
constexpr int kLocations = 3000;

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

/// A road project of 20,000 tasks, saved once.
const Data& GetData()
{
    static Data data;
    static std::once_flag once;
    std::call_once(once, [] {
        EnsureRegistered();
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
        transaction.Commit(QStringLiteral("Build road"));
        data.file = data.folder.filePath(QStringLiteral("road.mwproj"));
        document.Save(data.file);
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
