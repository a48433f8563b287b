#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QColor>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>

#include "charts/TimeSeries.h"
#include "charts/TimeSeriesChart.h"
#include "charts/TimeSeriesCursor.h"

namespace mw::charts::test {

/// A series drawn by its fill alone, in an opaque colour, or by a line when `lineWidth` > 0.
inline std::unique_ptr<TimeSeries> MakeSeries(const QString& name, const std::vector<QPointF>& points,
                                              const QColor& color, bool stacked = false,
                                              TimeSeries::LineType type = TimeSeries::LineType::StepAfter,
                                              double lineWidth = 0.0)
{
    auto series = std::make_unique<TimeSeries>();
    series->SetName(name);
    series->SetColor(color);
    series->SetLineType(type);
    series->SetDataFill(type == TimeSeries::LineType::Linear ? utils::Fill::Linear : utils::Fill::Step);
    series->SetStacked(stacked);
    if (lineWidth > 0.0) {
        series->SetPen(QPen(QBrush(color), lineWidth));
        series->SetBrush(Qt::NoBrush);
    } else {
        series->SetLinePen(QPen(Qt::NoPen));
        series->SetBrush(QBrush(color));
    }
    for (const QPointF& point : points) {
        series->AddPoint(point);
    }
    return series;
}

/// The chart at the scene origin, as the views place it.
inline TimeSeriesChart* AddChart(QGraphicsScene& scene)
{
    auto* chart = new TimeSeriesChart;
    chart->setGeometry(QRectF(0.0, 0.0, 1.0, 1.0));
    scene.addItem(chart);
    return chart;
}

/// The unit square rendered onto `size` x `size` pixels over the background.
inline QImage Render(QGraphicsScene& scene, int size, const QColor& background = Qt::white)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    scene.render(&painter, QRectF(0.0, 0.0, size, size), QRectF(0.0, 0.0, 1.0, 1.0), Qt::IgnoreAspectRatio);
    return image;
}

/// What `draw` paints over the background onto an image of `size`, drawn antialiased at
/// `scale` times the size (`draw` is given that scale and sizes its shapes and pens) and shrunk
/// by averaging `scale` x `scale` pixels: each pixel takes the share of its area that the shapes
/// cover. (Qt's antialiasing at the size itself adds up
/// the coverage of overlapping outlines, such as the circles of round joins over the lines they
/// join, and so darkens some edge pixels; drawn larger, that stays within a small pixel.)
inline QImage RenderSupersampled(QSize size, const QColor& background, int scale,
                                 const std::function<void(QPainter&, double scale)>& draw)
{
    QImage large(size * scale, QImage::Format_ARGB32_Premultiplied);
    large.fill(background);
    {
        QPainter painter(&large);
        painter.setRenderHint(QPainter::Antialiasing, true);
        draw(painter, scale);
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const int count = scale * scale;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            int sums[4] = {0, 0, 0, 0};
            for (int j = 0; j < scale; ++j) {
                const auto* line = reinterpret_cast<const QRgb*>(large.constScanLine(y * scale + j)) + x * scale;
                for (int i = 0; i < scale; ++i) {
                    sums[0] += qRed(line[i]);
                    sums[1] += qGreen(line[i]);
                    sums[2] += qBlue(line[i]);
                    sums[3] += qAlpha(line[i]);
                }
            }
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] =
                qRgba((sums[0] + count / 2) / count, (sums[1] + count / 2) / count, (sums[2] + count / 2) / count,
                      (sums[3] + count / 2) / count);
        }
    }
    return image;
}

inline void Hover(QGraphicsScene& scene, QGraphicsItem& item, const QPointF& scenePos,
                  QEvent::Type type = QEvent::GraphicsSceneHoverMove)
{
    QGraphicsSceneHoverEvent event(type);
    event.setScenePos(scenePos);
    event.setPos(item.mapFromScene(scenePos));
    scene.sendEvent(&item, &event);
}

}  // namespace mw::charts::test
