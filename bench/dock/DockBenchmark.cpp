// The dock state of a full layout (40 panes, two floating windows, pinned panes) saved and
// restored, and one step of a drag over the main window, on the offscreen platform.

#include <memory>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include "dock/CentralDropArea.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "dock/DropArea.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"
#include "dock/WindowStack.h"

namespace {

using namespace mw::dock;

/// The main window with its layout, made once for all benchmarks.
struct Layout {
    // Members are destroyed in reverse order, so the panes go before the window, which owns
    // `central` as its central widget.
    QMainWindow window;
    CentralDropArea* central = nullptr;
    std::vector<std::unique_ptr<DockWidget>> panes;

    Layout()
    {
        central = new CentralDropArea(nullptr);
        window.setCentralWidget(central);
        window.setGeometry(0, 0, 1600, 1000);
        window.show();
        for (int i = 0; i < 40; ++i) {
            auto pane = std::make_unique<DockWidget>(QStringLiteral("pane%1").arg(i));
            pane->SetWidget(new QLabel(QStringLiteral("Pane %1").arg(i)));
            panes.push_back(std::move(pane));
        }
        // Documents in the central frame, tool panes around it in columns of tabbed frames.
        for (int i = 0; i < 8; ++i) {
            central->AddDockWidgetAsTab(*panes[i]);
        }
        const Qt::DockWidgetArea sides[] = {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea,
                                            Qt::BottomDockWidgetArea};
        // Ten pairs of tabbed panes, 8 to 27, take the sides in turn: i = 8 gives 4 % 3 = 1, the
        // right; 10 the bottom; 12 the left.
        for (int i = 8; i < 28; i += 2) {
            central->Split(*panes[i], sides[(i / 2) % 3], nullptr);
            panes[i]->AddTab(*panes[i + 1]);
        }
        // Panes 28 to 33 are docked above the frame of pane 8 and then pinned, odd ones left and
        // even ones right.
        for (int i = 28; i < 34; ++i) {
            central->Split(*panes[i], Qt::TopDockWidgetArea, panes[8]->GetFrame());
            panes[i]->Pin(i % 2 ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea);
        }
        // Runs for 34 and 37, one floating window each: i and i + 1 share a frame as tabs and i +
        // 2 sits below them. The pane is shown first because the later calls need its frame and
        // floating window.
        for (int i = 34; i < 40; i += 3) {
            panes[i]->show();
            panes[i]->AddTab(*panes[i + 1]);
            panes[i]->GetFrame()->GetFloatingWindow()->Split(*panes[i + 2], Qt::BottomDockWidgetArea, nullptr);
            panes[i]->GetFrame()->GetFloatingWindow()->setGeometry(100 + 40 * i, 100, 300, 400);
        }
        // Works off the events queued by the building, so that they don't fall into the first
        // timed iteration.
        QCoreApplication::processEvents();
    }
};

// Made on first use, gone before the application object.
std::unique_ptr<Layout> g_layout;

// The first benchmark to call this pays for the building, and the others share the same layout, so
// each must leave it usable for the next.
Layout& GetLayout()
{
    if (!g_layout) {
        g_layout = std::make_unique<Layout>();
    }
    return *g_layout;
}

void BM_SaveState(benchmark::State& state)
{
    // Called ahead of the loop to keep the building out of the measured time.
    GetLayout();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DockManager::GetInstance().SaveState());
    }
}
BENCHMARK(BM_SaveState)->Unit(benchmark::kMillisecond);

void BM_RestoreState(benchmark::State& state)
{
    GetLayout();
    // Saved once, so every iteration restores the same state.
    const QString text = DockManager::GetInstance().SaveState();
    for (auto _ : state) {
        DockManager::GetInstance().RestoreState(text);
        // The deferred deletions of emptied frames belong to a restore.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_RestoreState)->Unit(benchmark::kMillisecond);

void BM_DragStep(benchmark::State& state)
{
    Layout& layout = GetLayout();
    // Pane and window are looked up on each run and not kept, since restores in between can
    // replace frames.
    DockWidget& dragged = *layout.panes[34];
    FloatingWindow& window = *dragged.GetFrame()->GetFloatingWindow();
    WindowStack::GetInstance().Raise(window);
    // In global coordinates, like the positions made from it below.
    const QRect area(layout.central->mapToGlobal(QPoint(0, 0)), layout.central->size());
    layout.central->ShowOverlay(true);
    int step = 0;
    int hits = 0;
    for (auto _ : state) {
        // Spreads the positions over the area in a fixed, repeatable pattern: in an area of 1600
        // by 1000, step 44 lands at 1628 % 1600 = 28 across and 2332 % 1000 = 332 down.
        const QPoint pos(area.left() + (step * 37) % area.width(), area.top() + (step * 53) % area.height());
        ++step;
        DropArea* target = DockManager::GetInstance().GetDropAreaAt(pos, window);
        if (target) {
            target->UpdateDropIndicator(window, pos);
            ++hits;
        }
        benchmark::DoNotOptimize(target);
    }
    layout.central->ShowOverlay(false);
    state.counters["hitRatio"] = step ? static_cast<double>(hits) / step : 0.0;
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform when constructed; a platform already
    // set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    WindowStack::GetInstance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As a global, the layout would otherwise outlive `application`, and widgets must not be
    // destroyed after it.
    g_layout.reset();
    return 0;
}
