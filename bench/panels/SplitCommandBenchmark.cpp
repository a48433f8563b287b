// Task commands in the program's own window, on the road project of 20,000 tasks in
// summaries of 50, 3,000 locations, 50,000 hauls and 20,000 links, with the Gantt view and
// its twenty columns in front, the Project Explorer shown and the cut "Earth 3" (the sixth
// row) selected by its row header. Each figure runs from the command to the event loop idle
// again with every view and pane updated (manual time); goal at most 1 s each. "views ms"
// is the part after the command's commit (the views' and panes' update), "stall ms" the
// longest time the event loop did not answer, "peak" the resident peak meanwhile.
//   SplitByStation  Project > Split tasks by station, OK at the preset station (the cut's
//                   middle): from the click on OK.
//   UndoSplit       the Undo button of the quick access toolbar after that split.
//   RedoSplit       the Redo button after that undo.
//   InsertTask      Insert > Task, then a bar drawn in the chart; from the mouse release.
//   DeleteTask      Home > Delete with the cut's row selected, Yes to the removal of its
//                   hauls (taken back after); from the click on Yes.
//   Indent, Outdent Data > Indent and Data > Outdent on the cut's row, Yes where the program
//                   asks first; SortColumn Data > Sort descending with the Name column
//                   selected by its header; ChainTasks Project > Chain tasks on the cut and
//                   the row below it, OK. Each also as the Undo and the Redo after it
//                   (/0 the command, /1 its undo, /2 its redo).
// With MW_TASKS_SHEET set, the Tasks sheet is open behind the Gantt view.
// The program runs on Qt's offscreen platform.

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include "common/DocumentRoad.h"
#include "common/EventLoopStalls.h"
#include "common/GanttRoad.h"
#include "common/ProcessMemory.h"
#include "common/RoadProject.h"
#include "common/WindowBenchmarkMain.h"
#include "common/WindowCommands.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/tasks/SplitByStationDialog.h"
#include "gui/schedule/GanttView.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "gui/views/SceneWidget.h"
#include "serialization/HistoryManager.h"
#include "serialization/StateManager.h"
#include "signals/Signal.h"

namespace mw::gui {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

bench::RoadProject& GetRoad()
{
    static bench::RoadProject road = [] {
        InstallObjectDialogHooks();
        return bench::BuildGanttDocumentRoad(bench::kWindowRoad, 20'000);
    }();
    return road;
}

/// The project's task named `name`: an undo of its removal makes it anew.
domain::Task* FindTask(const std::string& name)
{
    for (domain::Task* task : GetProject()->GetTasks(true)) {
        if (task->GetName() == name) {
            return task;
        }
    }
    return nullptr;
}

/// Runs the event loop until a few passes in a row found nothing to do.
void RunToIdle()
{
    for (int idle = 0; idle < 3;) {
        const Clock::time_point start = Clock::now();
        QApplication::processEvents();
        idle = Clock::now() - start < std::chrono::microseconds(500) ? idle + 1 : 0;
    }
}

/// The Gantt view in front with the task's row selected by a click on its header.
GanttView* SelectRow(MainWindow& window, const domain::Task& task)
{
    auto* view = window.findChild<GanttView*>();
    if (view == nullptr) {
        return &bench::SelectInGantt(window, task);
    }
    window.SetCurrentView(view);
    bench::ClickGanttRow(*view, task);
    RunToIdle();
    return view;
}

/// What one command cost, from its start to the event loop idle again.
struct CommandCost {
    double total = 0.0;
    double views = 0.0;
    double stall = 0.0;
    double peak = 0.0;
};

/// Keeps the time of the last change the history reported.
class CommitClock {
public:
    CommitClock()
    {
        GetDocument()->GetStateManager().GetHistoryManager().GetChangesSignal().Connect(
            m_observer, [this](const serialization::DiffStats&) { last = Clock::now(); });
    }

    std::optional<Clock::time_point> last;

private:
    signals::Observer m_observer;
};

/// `start` gives the command (and returns once its own event handling is done); the cost
/// runs from `started`, which `start` sets, to the event loop idle again.
CommandCost Measure(const std::function<void(std::optional<Clock::time_point>& started,
                                             bench::EventLoopStalls& stalls)>& start)
{
    CommitClock commits;
    bench::EventLoopStalls stalls;
    bench::ResetPeakMemory();
    std::optional<Clock::time_point> started;
    start(started, stalls);
    RunToIdle();
    const Clock::time_point end = Clock::now();
    CommandCost cost;
    cost.stall = stalls.Stop();
    cost.peak = bench::ReadProcessMemory().peak;
    if (started) {
        cost.total = Milliseconds(end - *started);
    }
    if (commits.last) {
        cost.views = Milliseconds(end - *commits.last);
    }
    return cost;
}

/// A click on the command's button on the ribbon tab `tab` (none for the quick access
/// toolbar), measured.
CommandCost Click(MainWindow& window, const char* id, const char* tab = nullptr)
{
    if (tab != nullptr) {
        bench::ShowRibbonTab(window, QString::fromUtf8(tab));
    }
    QToolButton* button = bench::FindCommandButton(window, QString::fromUtf8(id));
    if (button == nullptr || !button->isEnabled()) {
        return {};
    }
    return Measure([button](std::optional<Clock::time_point>& started, bench::EventLoopStalls& stalls) {
        stalls.Start();
        started = Clock::now();
        QTest::mouseClick(button, Qt::LeftButton);
    });
}

/// A click on the command's button on the ribbon tab `tab`, answered in the dialog that it
/// opens by a click on the button that `pick` finds there (any dialog without one is closed);
/// measured from that click, or with `fromCommand` from the click on the command.
CommandCost ClickThroughDialog(MainWindow& window, const char* id, const char* tab,
                               const std::function<QAbstractButton*(QWidget& modal)>& pick, bool fromCommand = false)
{
    bench::ShowRibbonTab(window, QString::fromUtf8(tab));
    QToolButton* button = bench::FindCommandButton(window, QString::fromUtf8(id));
    if (button == nullptr || !button->isEnabled()) {
        return {};
    }
    return Measure([&](std::optional<Clock::time_point>& started, bench::EventLoopStalls& stalls) {
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible()) {
                return;
            }
            QAbstractButton* chosen = pick(*modal);
            if (chosen == nullptr || !chosen->isEnabled()) {
                modal->close();
                return;
            }
            if (!fromCommand) {
                answer.stop();
                stalls.Start();
                started = Clock::now();
            }
            QTest::mouseClick(chosen, Qt::LeftButton);
        });
        answer.start(10);
        if (fromCommand) {
            stalls.Start();
            started = Clock::now();
        }
        QTest::mouseClick(button, Qt::LeftButton);
        // Back in the window, as the user is after the dialog.
        QApplication::setActiveWindow(&window);
    });
}

/// Project > Split tasks by station on the selection, OK at the preset station.
CommandCost Split(MainWindow& window)
{
    return ClickThroughDialog(window, "SplitTasksByStation", "project", [](QWidget& modal) -> QAbstractButton* {
        auto* dialog = dynamic_cast<SplitByStationDialog*>(&modal);
        return dialog != nullptr ? dialog->GetButtons().button(QDialogButtonBox::Ok) : nullptr;
    });
}

/// Home > Delete on the selection, Yes in the dialog that asks about the task's hauls.
CommandCost Delete(MainWindow& window)
{
    return ClickThroughDialog(window, "Delete", "home", [](QWidget& modal) -> QAbstractButton* {
        auto* buttons = modal.findChild<QDialogButtonBox*>();
        return buttons != nullptr ? buttons->button(QDialogButtonBox::Yes) : nullptr;
    });
}

struct Figures {
    double views = 0.0;
    double stall = 0.0;
    double peak = 0.0;

    void Add(const CommandCost& cost)
    {
        views = std::max(views, cost.views);
        stall = std::max(stall, cost.stall);
        peak = std::max(peak, cost.peak);
    }

    void Report(benchmark::State& state) const
    {
        state.counters["views ms"] = views;
        state.counters["stall ms"] = stall;
        state.counters["peak"] = benchmark::Counter(peak, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    }
};

/// The window with the cut "Earth 3" selected in the Gantt view, or null with the reason
/// given to the state.
MainWindow* Prepare(benchmark::State& state, domain::Task*& cut)
{
    GetRoad();
    MainWindow& window = *GetMainWindow();
    dock::DockWidget* pane = dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("projectExplorer"));
    if (pane == nullptr || !pane->GetWidget()->isVisible()) {
        state.SkipWithError("the Project Explorer pane is not shown");
        return nullptr;
    }
    static const bool sheet = [&window] {
        if (qEnvironmentVariableIsEmpty("MW_TASKS_SHEET")) {
            return false;
        }
        window.NewView(domain::Task::GetStaticClassId());
        return true;
    }();
    state.counters["sheet"] = sheet ? 1.0 : 0.0;
    cut = FindTask("Earth 3");
    if (cut == nullptr) {
        state.SkipWithError("no task \"Earth 3\"");
        return nullptr;
    }
    const GanttView& view = *SelectRow(window, *cut);
    if (view.GetSelection().count(cut) == 0) {
        state.SkipWithError("the cut's row is not selected");
        return nullptr;
    }
    return &window;
}

std::size_t CountTasks()
{
    return GetProject()->GetTasks(true).size();
}

/// Undoes the last step by the document, as the benchmarks take a measured step back.
void TakeBack(MainWindow&)
{
    GetDocument()->Undo();
    RunToIdle();
}

/// Per iteration `give` (the measured step after any untimed steps of its own), which must
/// leave `made` tasks more than before, then `takeBack` (not timed) to the plan as it was and
/// the cut's row selected again.
void RunCommand(benchmark::State& state, const std::function<CommandCost(MainWindow&)>& give, int made,
                const char* failure, const std::function<void(MainWindow&)>& takeBack)
{
    domain::Task* cut = nullptr;
    MainWindow* window = Prepare(state, cut);
    if (window == nullptr) {
        return;
    }
    const auto before = static_cast<long long>(CountTasks());
    Figures figures;
    for (auto _ : state) {
        const CommandCost cost = give(*window);
        if (const auto after = static_cast<long long>(CountTasks()); after != before + made) {
            state.SkipWithError((std::string(failure) + ": " + std::to_string(before) + " -> " + std::to_string(after)).c_str());
            return;
        }
        state.SetIterationTime(cost.total / 1000.0);
        figures.Add(cost);
        takeBack(*window);
        // An undo of a removal makes the task anew.
        cut = FindTask("Earth 3");
        SelectRow(*window, *cut);
    }
    figures.Report(state);
}

void SplitByStation(benchmark::State& state)
{
    RunCommand(
        state,
        [](MainWindow& window) {
            const CommandCost cost = Split(window);
            // A picture of the window after the split, when asked for.
            if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                window.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath("split-road.png"));
            }
            return cost;
        },
        1, "the split made no task", TakeBack);
}
BENCHMARK(SplitByStation)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void UndoSplit(benchmark::State& state)
{
    RunCommand(
        state,
        [](MainWindow& window) {
            Split(window);
            return Click(window, "Undo");
        },
        0, "the undo left the split", [](MainWindow&) {});
}
BENCHMARK(UndoSplit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void RedoSplit(benchmark::State& state)
{
    RunCommand(
        state,
        [](MainWindow& window) {
            Split(window);
            Click(window, "Undo");
            return Click(window, "Redo");
        },
        1, "the redo made no task", TakeBack);
}
BENCHMARK(RedoSplit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

/// Insert > Task, then a bar drawn across the middle of the chart; measured from the release.
CommandCost DrawTask(MainWindow& window)
{
    bench::ShowRibbonTab(window, QStringLiteral("insert"));
    QToolButton* button = bench::FindCommandButton(window, QStringLiteral("InsertTask"));
    if (button == nullptr || !button->isEnabled()) {
        return {};
    }
    QTest::mouseClick(button, Qt::LeftButton);
    RunToIdle();
    QWidget& chart = window.findChild<GanttView*>()->GetSceneWidget();
    const QPoint from(chart.width() / 3, chart.height() / 2);
    const QPoint to(chart.width() / 2, chart.height() / 2);
    QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&chart, to);
    RunToIdle();
    return Measure([&](std::optional<Clock::time_point>& started, bench::EventLoopStalls& stalls) {
        stalls.Start();
        started = Clock::now();
        QTest::mouseRelease(&chart, Qt::LeftButton, Qt::NoModifier, to);
    });
}

void InsertTask(benchmark::State& state)
{
    RunCommand(
        state,
        [](MainWindow& window) {
            const CommandCost cost = DrawTask(window);
            if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                window.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath("drawn-road.png"));
            }
            return cost;
        },
        1, "the drawn bar made no task", TakeBack);
}
BENCHMARK(InsertTask)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void DeleteTask(benchmark::State& state)
{
    RunCommand(state, Delete, -1, "the delete left the task",
               [](MainWindow& window) { Click(window, "Undo"); });
}
// Once: the task made anew by the undo does not take the next click on its row header.
BENCHMARK(DeleteTask)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

/// A click on the command's button, with Yes or OK given to any box or dialog it opens.
CommandCost ClickAnswered(MainWindow& window, const char* id, const char* tab)
{
    return ClickThroughDialog(
        window, id, tab,
        [](QWidget& modal) -> QAbstractButton* {
            auto* buttons = modal.findChild<QDialogButtonBox*>();
            if (buttons == nullptr) {
                return nullptr;
            }
            QAbstractButton* yes = buttons->button(QDialogButtonBox::Yes);
            return yes != nullptr ? yes : buttons->button(QDialogButtonBox::Ok);
        },
        true);
}

/// The Name column of the Gantt grid selected by a click on its header.
void SelectNameColumn(MainWindow& window)
{
    auto& view = *window.findChild<GanttView*>();
    GraphicalView::Table& grid = *view.GetGrid();
    const int column = static_cast<int>(view.GetColumns().indexOf(QStringLiteral("name")));
    QHeaderView& header = *grid.horizontalHeader();
    QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header.sectionViewportPosition(column) + header.sectionSize(column) / 2, header.height() / 2));
    RunToIdle();
}

/// The cut's row and the one below it, selected by their headers (a click, then Shift+click).
void SelectCutAndNext(MainWindow& window)
{
    auto& view = *window.findChild<GanttView*>();
    GraphicalView::Table& grid = *view.GetGrid();
    QHeaderView& header = *grid.verticalHeader();
    int row = 0;
    while (row < grid.GetRowCount() && view.GetRowTask(row) != FindTask("Earth 3")) {
        ++row;
    }
    const auto click = [&](int at, Qt::KeyboardModifiers keys) {
        QTest::mouseClick(header.viewport(), Qt::LeftButton, keys,
                          QPoint(header.width() / 2, header.sectionViewportPosition(at) + header.sectionSize(at) / 2));
    };
    click(row, Qt::NoModifier);
    click(row + 1, Qt::ShiftModifier);
    RunToIdle();
}

/// Whether the last row command made a step, which its iteration then takes back.
bool g_stepMade = false;

/// The row commands: what each selects first (untimed), and its button.
struct RowCommand {
    const char* name;
    const char* id;
    const char* tab;
    void (*select)(MainWindow&);
    /// The tasks it makes.
    int made;
};

/// The second summary, which an indent puts under the first: a task linked to the one above
/// it cannot go under that one.
void SelectSecondSummary(MainWindow& window)
{
    SelectRow(window, *GetRoad().summaries.at(1));
}

/// The last task of the first summary, which an outdent puts after that summary.
void SelectLastOfFirstSummary(MainWindow& window)
{
    const auto& children = GetRoad().summaries.at(0)->children();
    SelectRow(window, dynamic_cast<const domain::Task&>(*children.back()));
}

const RowCommand kRowCommands[] = {
    {"Indent", "Indent", "data", SelectSecondSummary, 0},
    {"Outdent", "Outdent", "data", SelectLastOfFirstSummary, 0},
    {"SortColumn", "SortDescending", "data", SelectNameColumn, 0},
    {"ChainTasks", "ChainTasks", "project", SelectCutAndNext, 0},
};

/// Arg 0: which of kRowCommands; arg 1: the command itself (0), its undo (1) or its redo (2).
void RowCommandStep(benchmark::State& state)
{
    const RowCommand& command = kRowCommands[state.range(0)];
    const auto step = state.range(1);
    state.SetLabel(std::string(command.name) + (step == 0 ? "" : step == 1 ? " undo" : " redo"));
    RunCommand(
        state,
        [&command, step](MainWindow& window) {
            if (command.select != nullptr) {
                command.select(window);
            }
            const serialization::Snapshot* head = &GetDocument()->GetStateManager().GetHistoryManager().GetHead();
            CommandCost cost = ClickAnswered(window, command.id, command.tab);
            // A command that made no step has nothing to undo.
            g_stepMade = &GetDocument()->GetStateManager().GetHistoryManager().GetHead() != head;
            if (step == 0 || !g_stepMade) {
                return cost;
            }
            cost = Click(window, "Undo");
            return step == 1 ? cost : Click(window, "Redo");
        },
        0, "the command changed the number of tasks",
        [step](MainWindow& window) {
            if (step != 1 && g_stepMade) {
                TakeBack(window);
            }
        });
    if (!g_stepMade) {
        state.SkipWithError("the command made no step");
    }
}
BENCHMARK(RowCommandStep)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    // The ribbon's commands and the explorer pane of the program's own window.
    return mw::bench::RunWindowBenchmarks(argc, argv, true);
}
