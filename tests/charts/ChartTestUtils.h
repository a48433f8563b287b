#pragma once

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

inline void Hover(QGraphicsScene& scene, QGraphicsItem& item, const QPointF& scenePos,
                  QEvent::Type type = QEvent::GraphicsSceneHoverMove)
{
    QGraphicsSceneHoverEvent event(type);
    event.setScenePos(scenePos);
    event.setPos(item.mapFromScene(scenePos));
    scene.sendEvent(&item, &event);
}

}  // namespace mw::charts::test
