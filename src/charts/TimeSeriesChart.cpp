/*
 * Lays out time series on one shared vertical scale and paints their curves through an image kept
 * between paints. Adding a series only marks the layout stale; the next paint runs Layout, which
 * rebuilds the paths, sets the common transform and drops the image. PaintPicture then copies from
 * the image or first has DrawPicture render it again, split over threads. The steps meet in
 * m_picture: its rect, transform and ratio must describe its image, because they alone decide
 * whether a copy is enough.
 */
#include "charts/TimeSeriesChart.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <vector>

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QThread>

#include "charts/TimeSeries.h"
#include "charts/TimeSeriesCursor.h"
#include "utils/Numeric.h"
#include "utils/Series.h"

namespace mw::charts {

TimeSeriesChart::TimeSeriesChart(QGraphicsItem* parent, Qt::WindowFlags flags) : QGraphicsWidget(parent, flags)
{
    // The cursor is a child item, so the item tree deletes it. Its high z value stacks it above
    // siblings with lower ones, whenever they are added.
    m_cursor = new TimeSeriesCursor(this);
    m_cursor->setZValue(1000.0);
    m_cursor->SetColor(palette().brush(QPalette::Current, QPalette::Mid).color());
}

TimeSeriesChart::~TimeSeriesChart() = default;

void TimeSeriesChart::AddSeries(std::unique_ptr<TimeSeries> series)
{
    // Ownership passes from the unique_ptr to the item tree through setParentItem. The pointer in
    // m_series only observes, so nothing here may delete it.
    TimeSeries* item = series.release();
    item->setParentItem(this);
    m_series.push_back(item);
    m_valid = false;
    update();
}

void TimeSeriesChart::SetCursorMode(int mode)
{
    m_cursor->SetMode(mode);
}

int TimeSeriesChart::GetCursorMode() const
{
    return m_cursor->GetMode();
}

QString TimeSeriesChart::FormatX(double x) const
{
    return m_xFormatter ? m_xFormatter(x) : QString::number(x, 'g', 6);
}

void TimeSeriesChart::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // Layout has to come before the picture is used, because it drops the picture drawn from the
    // old paths. Child items paint after this method returns, so highlights and the cursor land on
    // top of the curves.
    if (!m_valid) {
        Layout();
    }
    QGraphicsWidget::paint(painter, option, widget);
    if (KeepsPicture(*painter)) {
        PaintPicture(*painter);
    }
}

bool TimeSeriesChart::KeepsPicture(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    return engine != nullptr && engine->type() == QPaintEngine::Raster;
}

void TimeSeriesChart::ForgetPicture()
{
    // Releases the image and resets `valid`, which makes the next PaintPicture draw again. It
    // schedules no repaint itself.
    m_picture = Picture();
}

void TimeSeriesChart::PaintPicture(QPainter& painter)
{
    const QTransform world = painter.worldTransform();
    // Curves may reach outside the chart's rectangle, by pen width or markers for instance. The
    // widest margin among the series, plus 2 device pixels, keeps those edges within the picture.
    double margin = 2.0;
    for (const TimeSeries* series : m_series) {
        margin = std::max(margin, series->GetPaintMargin() + 2.0);
    }
    const QRectF bounds = world.mapRect(rect()).adjusted(-margin, -margin, margin, margin);
    QRectF area = QRectF(painter.viewport()) & bounds;
    if (painter.hasClipping()) {
        area &= world.mapRect(painter.clipBoundingRect());
    }
    if (area.isEmpty()) {
        return;
    }
    // Rounded outwards to whole device pixels, so that the copy below moves pixels one to one and
    // does not resample them.
    const QRect needed = area.toAlignedRect();
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The picture serves any paint at the same scale whose device origin moved by whole
    // pixels: a scroll.
    const auto isWhole = [](double value) { return std::abs(value - std::round(value)) < 1e-3; };
    const QTransform& kept = m_picture.transform;
    // Example: the picture was drawn at dx 100 and the chart now sits at 60. The difference is
    // -40, so a picture whose left edge was -20 now starts at -60. If `needed` starts at 50, the
    // copy begins 110 columns in, which is image pixel 220 at a ratio of 2.
    const double dx = world.dx() - kept.dx();
    const double dy = world.dy() - kept.dy();
    QRect shown = m_picture.rect.translated(static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)));
    // Scale and rotation must match exactly, since any difference would call for resampling. A
    // projective transform is drawn anew each time, as its extra terms are not compared here.
    if (!m_picture.valid || m_picture.ratio != ratio || world.m11() != kept.m11() || world.m12() != kept.m12() ||
        world.m21() != kept.m21() || world.m22() != kept.m22() || world.type() == QTransform::TxProject ||
        !isWhole(dx) || !isWhole(dy) || !shown.contains(needed)) {
        DrawPicture(world, area, bounds, ratio);
        shown = m_picture.rect;
    }
    painter.save();
    // `needed` is already in device coordinates, so the world transform must not apply a second
    // time. The painter's opacity stays in force for the copy.
    painter.resetTransform();
    const QRectF source(QPointF(needed.topLeft() - shown.topLeft()) * ratio, QSizeF(needed.size()) * ratio);
    painter.drawImage(QRectF(needed), m_picture.image, source);
    painter.restore();
}

void TimeSeriesChart::DrawPicture(const QTransform& world, const QRectF& area, const QRectF& bounds, qreal ratio)
{
    // Example: a visible area of 800 x 400 grows to at most 2400 x 1200, less whatever lies
    // outside the chart's bounds.
    const QRect drawn = (area.adjusted(-area.width(), -area.height(), area.width(), area.height()) & bounds)
                            .toAlignedRect();
    // Lets go of the old image before the new one is allocated, so that the two need not be in
    // memory together.
    m_picture = Picture();
    m_picture.image = QImage(drawn.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    m_picture.image.setDevicePixelRatio(ratio);
    m_picture.image.fill(Qt::transparent);
    m_picture.rect = drawn;
    m_picture.transform = world;
    m_picture.ratio = ratio;
    m_picture.valid = true;
    if (m_picture.image.isNull()) {
        return;
    }
    // In the order the scene stacks the items.
    struct Drawn {
        const TimeSeries* series;
        QTransform transform;
        qreal opacity;
    };
    std::vector<Drawn> drawnSeries;
    for (QGraphicsItem* child : childItems()) {
        const auto* series = dynamic_cast<const TimeSeries*>(child);
        if (series != nullptr && series->isVisible()) {
            // opacity() is the series' own value without that of its parents. The chart's opacity
            // is on the painter that later copies the picture, so including it here would apply it
            // twice.
            drawnSeries.push_back({series, series->itemTransform(this), series->opacity()});
            // A pen works out its dash pattern on first use and keeps it in the data that its
            // copies share: worked out here, so that the strips drawn side by side only read it.
            static_cast<void>(series->GetLinePen().dashPattern());
            static_cast<void>(series->GetMarkerPen().dashPattern());
        }
    }
    // Drawn in strips of whole columns side by side, one thread each: the strips share the
    // picture's memory, each its own columns, and every pixel is covered as by one drawing
    // of the whole. The series are only read meanwhile. The area shown is split among the
    // threads; the margins kept for scrolling, mostly empty, are a strip each.
    const int scale = static_cast<int>(ratio);
    const int width = drawn.width();
    std::vector<int> columns{0};
    const int shownLeft = std::clamp(static_cast<int>(std::floor(area.left())) - drawn.left(), 0, width);
    const int shownRight = std::clamp(static_cast<int>(std::ceil(area.right())) - drawn.left(), shownLeft, width);
    const int threads = scale == ratio ? std::clamp(QThread::idealThreadCount(), 1, 8) : 1;
    // A strip of the visible area is at least 128 columns wide, unless the whole area is narrower.
    // Example: 1000 visible columns and 8 threads give 1000 / 128 = 7 strips, with borders at 0,
    // 142, 285 and so on from the left edge.
    const int strips = std::clamp((shownRight - shownLeft) / 128, 1, threads);
    for (int i = 0; i < strips; ++i) {
        columns.push_back(shownLeft + i * (shownRight - shownLeft) / strips);
    }
    columns.push_back(shownRight);
    columns.push_back(width);
    // The borders ascend, so equal ones are neighbours. They arise when the visible area touches
    // an edge of the picture, and would otherwise give strips of zero width.
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    if (threads == 1) {
        columns = {0, width};
    }
    // Taken once, before any thread starts: bits() may detach the image, which must not happen
    // while strips write to its memory.
    uchar* const bits = m_picture.image.bits();
    const qsizetype bytesPerLine = m_picture.image.bytesPerLine();
    const int height = m_picture.image.height();
    const auto drawStrip = [&](int left, int right) {
        // Wraps the picture's own memory without copying: 4 bytes per pixel, and the full
        // picture's line length as stride, so that each row of the strip skips the other strips'
        // columns.
        QImage strip(bits + static_cast<qsizetype>(left) * scale * 4, (right - left) * scale, height, bytesPerLine,
                     QImage::Format_ARGB32_Premultiplied);
        strip.setDevicePixelRatio(ratio);
        QPainter painter(&strip);
        // Qt applies the left factor first: series to chart, chart to device, then device to the
        // strip's own origin.
        const QTransform toStrip = world * QTransform::fromTranslate(-(drawn.left() + left), -drawn.top());
        for (const Drawn& entry : drawnSeries) {
            painter.save();
            painter.setWorldTransform(entry.transform * toStrip);
            painter.setOpacity(entry.opacity);
            entry.series->PaintCurve(painter, &strip);
            painter.restore();
        }
    };
    // Declared after everything the lambda captures by reference. Futures from std::async wait in
    // their destructor, so the threads finish before those variables go, even when a strip throws.
    std::vector<std::future<void>> others;
    for (std::size_t i = 1; i + 1 < columns.size(); ++i) {
        others.push_back(std::async(std::launch::async, drawStrip, columns[i], columns[i + 1]));
    }
    // The calling thread draws the first strip itself instead of idling.
    drawStrip(columns[0], columns[1]);
    for (std::future<void>& other : others) {
        other.get();
    }
}

void TimeSeriesChart::Layout()
{
    utils::Series stack(utils::Fill::DefaultValue, 0.0);
    QPainterPath outline;
    for (TimeSeries* series : m_series) {
        series->UpdatePaths(stack, &outline);
    }
    QRectF extent;
    for (const TimeSeries* series : m_series) {
        const QRectF rect = series->boundingRect();
        // An extent without width and height is replaced, not united, so the starting rectangle at
        // the origin does not count. A flat series still counts through its width.
        if (extent.width() == 0.0 && extent.height() == 0.0) {
            extent = rect;
        } else {
            extent = extent.united(rect);
        }
    }
    double height = extent.height();
    // Series that are all flat have no height to divide by; 1 leaves their values unscaled.
    if (utils::AreEqual(height, 0.0, 1e-9, 1e-9)) {
        height = 1.0;
    }
    // Scales and flips first, then shifts down by 1. With a height of 50, value 0 lands at y = 1,
    // value 25 at 0.5 and value 50 at 0.
    const QTransform transform = QTransform::fromScale(1.0, -1.0 / height) * QTransform::fromTranslate(0.0, 1.0);
    for (TimeSeries* series : m_series) {
        series->setTransform(transform);
    }
    // The cursor notices only a changed number of series, so its swatches have to be dropped
    // explicitly here.
    m_cursor->ClearSwatches();
    ForgetPicture();
    // Set before the signal, so that connected code already finds the chart laid out.
    m_valid = true;
    Q_EMIT MaxVerticalChanged(height);
}

}  // namespace mw::charts
