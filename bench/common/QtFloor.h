#pragma once

// The floor of the views' frames: what Qt itself takes for one wheel step of a plain scene.
// A frame row runs one floor frame after each of its own, so that both meet the same load,
// and reports its mean against the floor's as "ratio".

#include <algorithm>
#include <chrono>
#include <numeric>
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

/// The floor's counters beside a frame row's: "floor" the floor's mean, "ratio" the row's
/// mean over it.
inline void ReportFloor(benchmark::State& state, double mean, const std::vector<double>& floorFrames)
{
    const double floor = MakeFrameFigures(floorFrames).mean;
    state.counters["floor"] = floor;
    state.counters["ratio"] = floor > 0.0 ? mean / floor : 0.0;
}

/// The floor on its own: "mean" and "p95" in milliseconds.
inline void RunQtFloorFrames(benchmark::State& state, bool zoom)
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
}

/// The floor's own rows, QtFloorScrollFrame and QtFloorZoomFrame, in every program that
/// measures frames beside it.
inline const bool g_qtFloorRows = [] {
    for (const bool zoom : {false, true}) {
        benchmark::RegisterBenchmark(zoom ? "QtFloorZoomFrame" : "QtFloorScrollFrame",
                                     [zoom](benchmark::State& state) { RunQtFloorFrames(state, zoom); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(40);
    }
    return true;
}();

}  // namespace mw::bench
