// The "Allowed hauls" page of a task's object dialog in the program's own window, on the
// road project of 20,000 tasks in summaries of 50, 3,000 locations, 50,000 hauls and 20,000
// links, with the Gantt view and its twenty columns in front and the cut's row selected by
// its header, Home > Properties:
//   AllowedHaulsTabOnCut  with the dialog of the cut "Earth 3" (the sixth row) on its first
//                         page, a click on the "Allowed hauls" tab up to the page painted
//                         with its partners (manual time); goal 1 s. "stall ms" is the
//                         longest time the event loop then went without running in the
//                         next 1.5 s; "again ms" a click on the Hauls tab and back on this
//                         one up to that pass of the event loop done, before Cancel is
//                         clicked; "rows" the rows painted.
//   PropertiesCommandOnAllowedHauls  the next Home > Properties, which opens the dialog on
//                         that page, up to the page painted with its partners; goal 1 s,
//                         "stall ms" and "again ms" as above.
// The program runs on Qt's offscreen platform.

#include <chrono>
#include <optional>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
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
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/hauls/AllowedHaulsWidget.h"
#include "gui/schedule/GanttView.h"
#include "gui/shell/MainWindow.h"

namespace mw::gui {
namespace {

using Clock = std::chrono::steady_clock;

bench::RoadProject& GetRoad()
{
    static bench::RoadProject road = [] {
        InstallObjectDialogHooks();
        return bench::BuildGanttDocumentRoad(bench::kWindowRoad, 20'000);
    }();
    return road;
}

/// Drives the object dialog from inside its modal loop: once the dialog is painted it clicks
/// the "Allowed hauls" tab when asked to; when that page's table has been painted with its
/// partners it takes the time, watches the event loop for 1.5 s and clicks Cancel.
class AllowedHaulsWatch : public QObject {
public:
    explicit AllowedHaulsWatch(bool clickTab) : m_clickTab(clickTab) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint) {
            return false;
        }
        if (dialog == nullptr) {
            auto* bar = qobject_cast<QTabBar*>(watched);
            auto* shown = bar != nullptr ? dynamic_cast<ObjectDialog*>(bar->window()) : nullptr;
            if (shown != nullptr) {
                dialog = shown;
                if (m_clickTab) {
                    QMetaObject::invokeMethod(shown, [this, bar] { ClickTab(*bar); }, Qt::QueuedConnection);
                }
            }
            return false;
        }
        auto* table = dialog->findChild<CherryTable*>();
        if (!drawn && !m_waiting && table != nullptr && watched == table->viewport() && table->isVisible() &&
            table->GetRowCount() > 0) {
            m_waiting = true;
            QMetaObject::invokeMethod(
                dialog,
                [this, table] {
                    drawn = Clock::now();
                    rows = table->GetRowCount();
                    // A picture of the page to look at, when asked for.
                    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                        dialog->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath("allowed-hauls-road.png"));
                    }
                    m_stalls.Start();
                    QTimer::singleShot(1500, dialog, [this] {
                        stall = m_stalls.Stop();
                        ShowAgain();
                        Cancel();
                    });
                },
                Qt::QueuedConnection);
        }
        return false;
    }

    QPointer<ObjectDialog> dialog;
    std::optional<Clock::time_point> clicked;
    std::optional<Clock::time_point> drawn;
    double stall = 0.0;
    /// The page shown again after the Hauls page, in milliseconds.
    double again = 0.0;
    int rows = 0;

private:
    /// Clicks the tab titled `title`; false when there is none.
    static bool ClickTab(QTabBar& bar, const QString& title)
    {
        for (int index = 0; index < bar.count(); ++index) {
            if (bar.tabText(index) == title) {
                QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.tabRect(index).center());
                return true;
            }
        }
        return false;
    }

    void ClickTab(QTabBar& bar)
    {
        clicked = Clock::now();
        if (!ClickTab(bar, QStringLiteral("Allowed hauls"))) {
            clicked.reset();
            Cancel();
        }
    }

    /// To the Hauls page and back, as the user looks at both.
    void ShowAgain()
    {
        QTabBar& bar = *dialog->GetTabWidget()->tabBar();
        ClickTab(bar, QStringLiteral("Hauls"));
        QApplication::processEvents();
        const Clock::time_point start = Clock::now();
        ClickTab(bar, QStringLiteral("Allowed hauls"));
        QApplication::processEvents();
        again = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    void Cancel()
    {
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    }

    bool m_clickTab;
    bool m_waiting = false;
    bench::EventLoopStalls m_stalls;
};

struct AllowedHaulsRun {
    std::optional<double> seconds;
    double stall = 0.0;
    double again = 0.0;
    int rows = 0;
};

/// Lets the task's next dialog open on its first page.
void OpenOnFirstPage(const domain::Task& task)
{
    QSettings().setValue(GetClassIdentifier(task.GetClassId()) + QStringLiteral("ObjectDialog/currentIndex"), 0);
}

/// One Home > Properties on the selected cut; with `clickTab` the dialog opens on its first
/// page and the tab is clicked, else it opens on the page last shown.
AllowedHaulsRun OpenAllowedHauls(MainWindow& window, QToolButton& button, const domain::Task& task, bool clickTab)
{
    if (clickTab) {
        OpenOnFirstPage(task);
    }
    AllowedHaulsWatch watch(clickTab);
    qApp->installEventFilter(&watch);
    const Clock::time_point start = Clock::now();
    QTest::mouseClick(&button, Qt::LeftButton);
    qApp->removeEventFilter(&watch);
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    AllowedHaulsRun run;
    if (watch.drawn && (!clickTab || watch.clicked)) {
        run.seconds = std::chrono::duration<double>(*watch.drawn - (clickTab ? *watch.clicked : start)).count();
    }
    run.stall = watch.stall;
    run.again = watch.again;
    run.rows = watch.rows;
    return run;
}

void RunAllowedHauls(benchmark::State& state, bool clickTab)
{
    bench::RoadProject& road = GetRoad();
    MainWindow& window = *GetMainWindow();
    // "Earth 3", the sixth row under the first summary.
    domain::Task& task = *road.tasks[4];
    const GanttView& view = bench::SelectInGantt(window, task);
    QToolButton* button = bench::FindCommandButton(window, QStringLiteral("Properties"));
    if (button == nullptr || !button->isEnabled() || view.GetSelection().count(&task) == 0) {
        state.SkipWithError("no Properties button for the selected task");
        return;
    }
    if (!clickTab && !OpenAllowedHauls(window, *button, task, true).seconds) {
        state.SkipWithError("the Allowed hauls page was not shown");
        return;
    }
    double stall = 0.0;
    double again = 0.0;
    double peak = 0.0;
    int rows = 0;
    for (auto _ : state) {
        bench::ResetPeakMemory();
        const AllowedHaulsRun run = OpenAllowedHauls(window, *button, task, clickTab);
        peak = std::max(peak, bench::ReadProcessMemory().peak);
        if (!run.seconds) {
            state.SkipWithError("the Allowed hauls page was not painted with partners");
            return;
        }
        state.SetIterationTime(*run.seconds);
        stall = std::max(stall, run.stall);
        again = std::max(again, run.again);
        rows = run.rows;
    }
    // The other benchmarks of tasks' dialogs find them as the user left them at first.
    OpenOnFirstPage(task);
    state.SetLabel(task.GetName());
    state.counters["stall ms"] = stall;
    state.counters["again ms"] = again;
    state.counters["rows"] = rows;
    state.counters["peak"] = benchmark::Counter(peak, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

void AllowedHaulsTabOnCut(benchmark::State& state)
{
    RunAllowedHauls(state, true);
}
BENCHMARK(AllowedHaulsTabOnCut)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PropertiesCommandOnAllowedHauls(benchmark::State& state)
{
    RunAllowedHauls(state, false);
}
BENCHMARK(PropertiesCommandOnAllowedHauls)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    // The Properties button is the program's own ribbon command.
    return mw::bench::RunWindowBenchmarks(argc, argv, true);
}
