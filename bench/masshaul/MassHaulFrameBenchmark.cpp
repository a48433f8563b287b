// The mass-haul view at road scale, beside its floors in the same run: the generated road of
// 400 stretches with 10,000 cut and fill bands of 10 segments and 25,000 hauls, and the
// Gantt view's twenty columns (for the rebuilds also dated in four-hour steps with two links
// per task), offscreen in a main window with a new document:
//   MassHaulScrollFrame/S  one wheel step down or up (a tenth of the view) and the whole view
//                          painted into a 1920 x 1080 image, with 0.8 of the height shown
//                          and S = 1 the whole road across (10,000 bands on screen), S = 10 a
//                          tenth of it (1,000), as a planner looks at a stretch.
//   MassHaulZoomFrame/S    likewise one Ctrl+wheel zoom step in or out about the centre.
//                          Counters "mean" and "p95" are milliseconds per frame; the frames
//                          run back to back.
//   QtFloorScrollFrame, QtFloorZoomFrame   the Qt floor's frames (common/QtFloor.h) in rows of
//                          their own, /before and /after all other rows.
//   QtFloorRatios          the last row: each frame row's mean over the floor's mean of the
//                          same kind ("MassHaulScrollFrame/share:1" and so on). Target: ratio
//                          at most 2.
//   MassHaulUpdateContents the view's rebuild in plan mode: every band, marker and arc made
//                          anew. Each is followed by a rebuild of the Gantt view of the same
//                          document (not timed): "gantt" is its mean in milliseconds, "ratio"
//                          the row's over it. Target: ratio at most 1.5.
//   GanttUpdateContents    the Gantt view's rebuild on its own.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QGraphicsScene>
#include <QImage>

#include <benchmark/benchmark.h>

#include "MassHaulRoad.h"
#include "common/GanttRoad.h"
#include "common/QtFloor.h"
#include "common/WheelFrame.h"
#include "common/WindowBenchmarkMain.h"
#include "common/WorkCalendar.h"
#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/masshaul/MassHaulView.h"
#include "gui/schedule/GanttView.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui {
namespace {

constexpr int kLocations = 400;
constexpr int kTasks = 10000;
constexpr int kSegments = 10;
constexpr int kHauls = 25000;

bench::MassHaulRoad& GetFrameRoad()
{
    static bench::MassHaulRoad road;
    static const bool built = [] {
        domain::Project& project = *GetProject();
        Transaction transaction = StartTransaction(TransactionFlags::None);
        bench::BuildMassHaulRoad(project, road, kLocations, kTasks, kSegments, kHauls);
        bench::SetGanttColumns(project, bench::MakeWorkCalendar(project));
        transaction.Commit(QStringLiteral("Build road"));
        return true;
    }();
    (void)built;
    return road;
}

/// The road with the Gantt benchmarks' dates and links, which the mass-haul view does not
/// read and the Gantt view does; added for the rebuilds only, since making the links takes
/// long.
void EnsurePlannedRoad()
{
    static const bool planned = [] {
        Transaction transaction = StartTransaction(TransactionFlags::None);
        bench::PlanRoadTasks(GetFrameRoad().road, 0, 2 * kTasks - 3);
        transaction.Commit(QStringLiteral("Plan road"));
        return true;
    }();
    (void)planned;
}

/// A view laid out at 1920 x 1080 that the platform never paints, so that each frame is
/// painted once, into the image.
template <class View>
std::unique_ptr<View> MakeShownView(DocumentViewManager& manager)
{
    QObject::disconnect(qApp, &QApplication::focusChanged, &manager, nullptr);
    auto view = std::make_unique<View>(manager);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(1920, 1080);
    view->show();
    QApplication::processEvents();
    view->Refresh();
    QApplication::processEvents();
    return view;
}

struct FrameFixture {
    /// `share`: the part of the road's width shown (1: all of it).
    explicit FrameFixture(int share) : manager(nullptr)
    {
        GetFrameRoad();
        view = MakeShownView<MassHaulView>(manager);
        // 0.8 of the height, so that a scroll step has room either way.
        const double width = share > 1 ? 1.0 / share : 1.02;
        view->GetSceneWidget().SetViewRect(QRectF(0.5 - width / 2.0, -0.8, width, 1.6));
        QApplication::processEvents();
        image = QImage(view->size(), QImage::Format_ARGB32_Premultiplied);
        view->render(&image);
    }

    double Frame(int delta, Qt::KeyboardModifiers modifiers)
    {
        return bench::PaintWheelFrame(*view, view->GetSceneWidget(), image, delta, modifiers);
    }

    DocumentViewManager manager;
    std::unique_ptr<MassHaulView> view;
    QImage image;
};

void RunFrames(benchmark::State& state, Qt::KeyboardModifiers modifiers)
{
    FrameFixture fixture(static_cast<int>(state.range(0)));
    const bool zoom = modifiers.testFlag(Qt::ControlModifier);
    std::vector<double> frames;
    int step = 0;
    for (auto _ : state) {
        // One way and back, so that every frame shows as much of the road.
        const double frame = fixture.Frame(step++ % 2 == 0 ? (zoom ? 120 : -120) : (zoom ? -120 : 120), modifiers);
        state.SetIterationTime(frame / 1000.0);
        frames.push_back(frame);
    }
    const bench::FrameFigures figures = bench::MakeFrameFigures(std::move(frames));
    state.counters["mean"] = figures.mean;
    state.counters["p95"] = figures.p95;
    state.counters["items"] = static_cast<double>(fixture.view->GetScene().items().size());
    bench::RecordFrameRow(std::string(zoom ? "MassHaulZoomFrame" : "MassHaulScrollFrame") +
                              "/share:" + std::to_string(state.range(0)),
                          zoom, figures.mean);
}

void MassHaulScrollFrame(benchmark::State& state)
{
    RunFrames(state, Qt::NoModifier);
}
BENCHMARK(MassHaulScrollFrame)->ArgName("share")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

void MassHaulZoomFrame(benchmark::State& state)
{
    RunFrames(state, Qt::ControlModifier);
}
BENCHMARK(MassHaulZoomFrame)->ArgName("share")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

/// One rebuild of the view, after the event loop has run as the program runs it between two
/// rebuilds (the scene polishes and indexes the last one's items there); milliseconds.
template <class View>
double Rebuild(View& view)
{
    QCoreApplication::processEvents();
    const auto begin = std::chrono::steady_clock::now();
    view.UpdateContents();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

void MassHaulUpdateContents(benchmark::State& state)
{
    EnsurePlannedRoad();
    DocumentViewManager manager(nullptr);
    const std::unique_ptr<MassHaulView> view = MakeShownView<MassHaulView>(manager);
    DocumentViewManager ganttManager(nullptr);
    const std::unique_ptr<GanttView> gantt = MakeShownView<GanttView>(ganttManager);
    std::vector<double> rebuilds;
    std::vector<double> ganttRebuilds;
    for (auto _ : state) {
        const double rebuild = Rebuild(*view);
        state.SetIterationTime(rebuild / 1000.0);
        rebuilds.push_back(rebuild);
        ganttRebuilds.push_back(Rebuild(*gantt));
    }
    const double mean = bench::MakeFrameFigures(std::move(rebuilds)).mean;
    const double ganttMean = bench::MakeFrameFigures(std::move(ganttRebuilds)).mean;
    state.counters["mean"] = mean;
    state.counters["gantt"] = ganttMean;
    state.counters["ratio"] = ganttMean > 0.0 ? mean / ganttMean : 0.0;
    state.counters["items"] = static_cast<double>(view->GetScene().items().size());
}
BENCHMARK(MassHaulUpdateContents)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void GanttUpdateContents(benchmark::State& state)
{
    EnsurePlannedRoad();
    DocumentViewManager manager(nullptr);
    const std::unique_ptr<GanttView> view = MakeShownView<GanttView>(manager);
    for (auto _ : state) {
        state.SetIterationTime(Rebuild(*view) / 1000.0);
    }
    state.counters["items"] = static_cast<double>(view->GetScene().items().size());
}
BENCHMARK(GanttUpdateContents)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    mw::bench::RegisterClosingQtFloorRows();
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
