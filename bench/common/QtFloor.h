#pragma once

// The floor of the views' frames: what Qt itself takes for one wheel step of a plain scene.
// The floor runs in rows of its own, QtFloorScrollFrame/before and QtFloorZoomFrame/before
// ahead of the program's rows and QtFloorScrollFrame/after and QtFloorZoomFrame/after behind
// them, so that the view's frames run back to back, untouched by the floor's (a floor frame
// between two of a view's slows the view's next one). A frame row records its mean with
// RecordFrameRow; the last row, QtFloorRatios, divides each by the mean of the floor's runs
// of the same kind before and after it ("floorScroll", "floorZoom"; "driftScroll" and
// "driftZoom" the later run's mean over the earlier one's, which shows how far the machine's
// load moved meanwhile). A filter keeps the ratios only with the floor's rows, for example
// --benchmark_filter='QtFloor|Frame'.

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QGraphicsRectItem>
#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QScrollBar>
#include <QSize>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

namespace mw::bench {

/// A bare Qt scene of 5,000 outlined, filled rectangles in a grid that fills a QGraphicsView
/// of the views' frame size. A frame is what a view's frame is: one wheel notch sent to the
/// widget (a tenth of the view's height down or up, as the views scroll, or the views' zoom
/// factor in or out about the centre, one way and back in turn), the scene's queued work,
/// and the whole widget painted into an image of its size.
class QtFloorFrames {
public:
    static constexpr int kColumns = 100;
    static constexpr int kRows = 50;

    explicit QtFloorFrames(QSize size = QSize(1920, 1080))
        : m_view(&m_scene), m_image(size, QImage::Format_ARGB32_Premultiplied)
    {
        const QPen pen(QColor(100, 100, 100), 0.0);
        for (int i = 0; i < kColumns * kRows; ++i) {
            auto* item = m_scene.addRect(QRectF((i % kColumns) * kCell, (i / kColumns) * kCell, kCell * 0.8,
                                                kCell * 0.6),
                                         pen, QBrush(QColor::fromHsv(i * 7 % 360, 160, 220)));
            item->setFlag(QGraphicsItem::ItemIsSelectable);
        }
        const QRectF grid(0.0, 0.0, kColumns * kCell, kRows * kCell);
        // Room to scroll and zoom out on every side.
        m_scene.setSceneRect(grid.adjusted(-grid.width(), -grid.height(), grid.width(), grid.height()));
        m_view.setAttribute(Qt::WA_DontShowOnScreen);
        m_view.setTransformationAnchor(QGraphicsView::AnchorViewCenter);
        m_view.resize(size);
        m_view.show();
        QCoreApplication::processEvents();
        m_view.fitInView(grid, Qt::IgnoreAspectRatio);
        // One notch scrolls a tenth of the view, as the views' wheel does.
        m_view.verticalScrollBar()->setSingleStep(
            std::max(1, m_view.viewport()->height() / (10 * QApplication::wheelScrollLines())));
        Paint();
    }

    /// One wheel step and its paint; milliseconds.
    double Frame(bool zoom)
    {
        const auto begin = std::chrono::steady_clock::now();
        const bool forth = m_step++ % 2 == 0;
        if (zoom) {
            const double factor = forth ? kZoomFactor : 1.0 / kZoomFactor;
            m_view.scale(factor, factor);
        } else {
            QWidget* viewport = m_view.viewport();
            const QPointF centre(viewport->width() * 0.5, viewport->height() * 0.5);
            QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, forth ? -120 : 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
        }
        QCoreApplication::sendPostedEvents(&m_scene, QEvent::MetaCall);
        Paint();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    }

    int GetItemCount() const { return static_cast<int>(m_scene.items().size()); }

private:
    static constexpr double kCell = 10.0;
    static constexpr double kZoomFactor = 1.3;

    void Paint()
    {
        QPainter painter(&m_image);
        m_view.render(&painter);
    }

    QGraphicsScene m_scene;
    QGraphicsView m_view;
    QImage m_image;
    int m_step = 0;
};

/// The mean and the 95th percentile of frame times.
struct FrameFigures {
    double mean = 0.0;
    double p95 = 0.0;
};

inline FrameFigures MakeFrameFigures(std::vector<double> frames)
{
    if (frames.empty()) {
        return {};
    }
    std::sort(frames.begin(), frames.end());
    const double mean = std::accumulate(frames.begin(), frames.end(), 0.0) / static_cast<double>(frames.size());
    return {mean, frames[(frames.size() * 95 + 99) / 100 - 1]};
}

/// What the floor's runs and the frame rows measured, for the ratios of the last row.
struct FloorLedger {
    struct Row {
        std::string name;
        bool zoom = false;
        double mean = 0.0;
    };
    /// Indexed by kind (0 scroll, 1 zoom): the mean of each of the floor's runs before and
    /// after the frame rows.
    std::vector<double> before[2];
    std::vector<double> after[2];
    std::vector<Row> rows;
};

inline FloorLedger& GetFloorLedger()
{
    static FloorLedger ledger;
    return ledger;
}

/// Records the mean frame time of the frame row `name` of a scroll or a zoom (`zoom`), whose
/// ratio to the floor the last row reports.
inline void RecordFrameRow(const std::string& name, bool zoom, double mean)
{
    GetFloorLedger().rows.push_back({name, zoom, mean});
}

/// The floor on its own: "mean" and "p95" in milliseconds; the mean is kept for the ratios,
/// as a run before the frame rows or after them (`after`).
inline void RunQtFloorFrames(benchmark::State& state, bool zoom, bool after)
{
    QtFloorFrames floor;
    std::vector<double> frames;
    for (auto _ : state) {
        const double frame = floor.Frame(zoom);
        state.SetIterationTime(frame / 1000.0);
        frames.push_back(frame);
    }
    const FrameFigures figures = MakeFrameFigures(std::move(frames));
    state.counters["mean"] = figures.mean;
    state.counters["p95"] = figures.p95;
    state.counters["items"] = floor.GetItemCount();
    (after ? GetFloorLedger().after : GetFloorLedger().before)[zoom].push_back(figures.mean);
}

inline void RegisterQtFloorRows(bool after)
{
    for (const bool zoom : {false, true}) {
        const std::string name =
            std::string(zoom ? "QtFloorZoomFrame" : "QtFloorScrollFrame") + (after ? "/after" : "/before");
        benchmark::RegisterBenchmark(name.c_str(),
                                     [zoom, after](benchmark::State& state) { RunQtFloorFrames(state, zoom, after); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(40);
    }
}

/// The mean of the floor's runs of one kind before and after the frame rows; 0 without any.
inline double GetFloorMean(bool zoom)
{
    FloorLedger& ledger = GetFloorLedger();
    std::vector<double> runs = ledger.before[zoom];
    runs.insert(runs.end(), ledger.after[zoom].begin(), ledger.after[zoom].end());
    return MakeFrameFigures(std::move(runs)).mean;
}

/// The last row: each frame row's mean over the floor's of its kind, under the row's name.
inline void ReportFloorRatios(benchmark::State& state)
{
    for (auto _ : state) {
    }
    FloorLedger& ledger = GetFloorLedger();
    for (const bool zoom : {false, true}) {
        const double floor = GetFloorMean(zoom);
        state.counters[zoom ? "floorZoom" : "floorScroll"] = floor;
        const double before = MakeFrameFigures(ledger.before[zoom]).mean;
        const double after = MakeFrameFigures(ledger.after[zoom]).mean;
        state.counters[zoom ? "driftZoom" : "driftScroll"] = before > 0.0 ? after / before : 0.0;
    }
    for (const FloorLedger::Row& row : ledger.rows) {
        const double floor = GetFloorMean(row.zoom);
        state.counters[row.name] = floor > 0.0 ? row.mean / floor : 0.0;
    }
}

/// The floor's rows ahead of the program's rows, which register after this header's.
inline const bool g_qtFloorRows = [] {
    RegisterQtFloorRows(false);
    return true;
}();

/// The floor's rows behind the program's and the ratios; the program's main calls it before
/// it runs the rows.
inline void RegisterClosingQtFloorRows()
{
    RegisterQtFloorRows(true);
    benchmark::RegisterBenchmark("QtFloorRatios", &ReportFloorRatios)->Iterations(1);
}

}  // namespace mw::bench
