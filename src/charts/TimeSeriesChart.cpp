#include "charts/TimeSeriesChart.h"

#include <QPainterPath>
#include <QPalette>

#include "charts/TimeSeries.h"
#include "charts/TimeSeriesCursor.h"
#include "utils/Numeric.h"
#include "utils/Series.h"

namespace mw::charts {

TimeSeriesChart::TimeSeriesChart(QGraphicsItem* parent, Qt::WindowFlags flags) : QGraphicsWidget(parent, flags)
{
    m_cursor = new TimeSeriesCursor(this);
    m_cursor->setZValue(1000.0);
    m_cursor->SetColor(palette().brush(QPalette::Current, QPalette::Mid).color());
}

TimeSeriesChart::~TimeSeriesChart() = default;

void TimeSeriesChart::AddSeries(std::unique_ptr<TimeSeries> series)
{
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
    if (!m_valid) {
        Layout();
    }
    QGraphicsWidget::paint(painter, option, widget);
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
        if (extent.width() == 0.0 && extent.height() == 0.0) {
            extent = rect;
        } else {
            extent = extent.united(rect);
        }
    }
    double height = extent.height();
    if (utils::AreEqual(height, 0.0, 1e-9, 1e-9)) {
        height = 1.0;
    }
    const QTransform transform = QTransform::fromScale(1.0, -1.0 / height) * QTransform::fromTranslate(0.0, 1.0);
    for (TimeSeries* series : m_series) {
        series->setTransform(transform);
    }
    m_cursor->ClearSwatches();
    m_valid = true;
    Q_EMIT MaxVerticalChanged(height);
}

}  // namespace mw::charts
