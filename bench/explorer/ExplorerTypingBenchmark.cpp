// Typing into the Project Explorer's filter in the program's own window, on the road project
// of 20,000 tasks in summaries of 50, 3,000 locations and 50,000 hauls, with the explorer
// pane where the window puts it:
//   ExplorerFilterTyping  "Earth 3" typed into "Filter project" one key at a time, the event
//                         loop let run after each key as it does between a user's keys
//                         (manual time: the seven keys in all). "stall ms" is the longest
//                         time the event loop did not answer (one key's filtering, or one
//                         pass of the events after it); goal at most 1 s. "shown" counts the
//                         tasks left in sight, "peak" is the resident peak meanwhile.
// The program runs on Qt's offscreen platform.

#include <algorithm>
#include <chrono>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <benchmark/benchmark.h>

#include "common/DocumentRoad.h"
#include "common/ProcessMemory.h"
#include "common/RoadProject.h"
#include "common/WindowBenchmarkMain.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "domain/tasks/Task.h"
#include "gui/views/ProjectView.h"

namespace mw::gui {
namespace {

using Clock = std::chrono::steady_clock;

const QString kTyped = QStringLiteral("Earth 3");

bench::RoadProject& GetTypingRoad()
{
    static bench::RoadProject road = [] {
        bench::RoadSize size;
        size.tasks = 20'000;
        size.locations = 3'000;
        size.hauls = 50'000;
        return bench::BuildDocumentRoad([](domain::Project&, bench::RoadProject&) {}, size);
    }();
    return road;
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

/// Runs the event loop until nothing is left to do; the longest single pass in ms.
double RunEventLoop()
{
    double longest = 0.0;
    for (int pass = 0; pass < 5; ++pass) {
        const Clock::time_point start = Clock::now();
        QApplication::processEvents();
        longest = std::max(longest, Milliseconds(Clock::now() - start));
    }
    return longest;
}

/// Whether the item and its ancestors are in sight: none hidden, every ancestor open.
bool IsInSight(const QTreeWidgetItem& item)
{
    if (item.isHidden()) {
        return false;
    }
    for (const QTreeWidgetItem* node = item.parent(); node != nullptr; node = node->parent()) {
        if (node->isHidden() || !node->isExpanded()) {
            return false;
        }
    }
    return true;
}

void ExplorerFilterTyping(benchmark::State& state)
{
    GetTypingRoad();
    dock::DockWidget* pane = dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("projectExplorer"));
    auto* explorer = pane != nullptr ? dynamic_cast<ProjectView*>(pane->GetWidget()) : nullptr;
    if (explorer == nullptr || !explorer->isVisible()) {
        state.SkipWithError("the Project Explorer pane is not shown");
        return;
    }
    // The window's refresh after the road's commit.
    RunEventLoop();
    QLineEdit& filter = *explorer->GetFilterEdit();
    double stall = 0.0;
    double peak = 0.0;
    int shown = 0;
    bool matchShown = false;
    for (auto _ : state) {
        filter.clear();
        RunEventLoop();
        // A click into the field, as the user starts.
        QTest::mouseClick(&filter, Qt::LeftButton);
        RunEventLoop();
        bench::ResetPeakMemory();
        const Clock::time_point start = Clock::now();
        for (const QChar key : kTyped) {
            const Clock::time_point pressed = Clock::now();
            QTest::keyClick(&filter, key.toLatin1());
            stall = std::max(stall, Milliseconds(Clock::now() - pressed));
            stall = std::max(stall, RunEventLoop());
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        peak = std::max(peak, bench::ReadProcessMemory().peak);
        if (filter.text() != kTyped) {
            state.SkipWithError("the typed text is not in the filter field");
            return;
        }
        shown = 0;
        matchShown = false;
        for (QTreeWidgetItemIterator it(explorer->GetTree()); *it != nullptr; ++it) {
            const auto* task = dynamic_cast<const domain::Task*>(explorer->GetItemObject(**it));
            if (task == nullptr || !IsInSight(**it)) {
                continue;
            }
            ++shown;
            matchShown = matchShown || (*it)->text(0) == kTyped;
        }
    }
    if (!matchShown) {
        state.SkipWithError("the task \"Earth 3\" is not in sight");
        return;
    }
    state.counters["stall ms"] = stall;
    state.counters["shown"] = shown;
    state.counters["peak"] = benchmark::Counter(peak, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}
BENCHMARK(ExplorerFilterTyping)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    // The explorer pane of the program's own window.
    return mw::bench::RunWindowBenchmarks(argc, argv, true);
}
