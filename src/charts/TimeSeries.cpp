#include "charts/TimeSeries.h"

#include <cmath>

#include <QPainter>

#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::charts {

namespace {

bool IsZero(double value)
{
    return utils::AreEqual(value, 0.0, 1e-9, 1e-9);
}

QPainterPath MakePath(const utils::Series::Container& points, TimeSeries::LineType type)
{
    QPainterPath path;
    if (points.empty()) {
        return path;
    }
    path.reserve(static_cast<int>(type == TimeSeries::LineType::Linear ? points.size() : 2 * points.size()));
    auto previous = points.front();
    path.moveTo(previous.first, previous.second);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto& [x, y] = points[i];
        switch (type) {
        case TimeSeries::LineType::Linear:
            break;
        case TimeSeries::LineType::StepBefore:
            path.lineTo(previous.first, y);
            break;
        case TimeSeries::LineType::StepAfter:
            path.lineTo(x, previous.second);
            break;
        }
        path.lineTo(x, y);
        previous = points[i];
    }
    return path;
}

}  // namespace

TimeSeries::TimeSeries(QGraphicsItem* parent) : QGraphicsItem(parent)
{
    m_markerPen.setCapStyle(Qt::RoundCap);
    m_markerPen.setJoinStyle(Qt::RoundJoin);
    m_markerPen.setWidthF(5.0);
    m_pen.setCapStyle(Qt::RoundCap);
    m_pen.setJoinStyle(Qt::RoundJoin);
    const QStringList names = QColor::colorNames();
    const auto index = static_cast<qsizetype>(utils::GetRandomNumber() * static_cast<double>(names.size()));
    SetColor(QColor::fromString(names.at(std::min(index, names.size() - 1))));
    m_pen.setWidthF(1.0);
    SetFillOpacity(0.0);
}

TimeSeries::~TimeSeries() = default;

void TimeSeries::SetColor(const QColor& color)
{
    m_pen.setColor(color);
    m_markerPen.setColor(color);
    QColor fill = color;
    fill.setAlpha(m_brush.color().alpha());
    m_brush.setColor(fill);
}

void TimeSeries::SetWidth(double width)
{
    m_pen.setWidthF(width);
}

void TimeSeries::SetMarkerWidth(double width)
{
    m_markerPen.setWidthF(width);
}

void TimeSeries::SetFillOpacity(double opacity)
{
    QColor color = m_brush.color();
    color.setAlpha(static_cast<int>(std::lround(opacity * 255.0)));
    m_brush.setColor(color);
}

double TimeSeries::GetFillOpacity() const
{
    return m_brush.color().alpha() / 255.0;
}

void TimeSeries::SetPen(const QPen& pen)
{
    m_pen = pen;
    m_markerPen = pen;
    m_markerPen.setWidthF(pen.widthF() * 5.0);
}

QString TimeSeries::FormatValue(double value) const
{
    return m_valueFormatter ? m_valueFormatter(value) : QString::number(value, 'g', 6);
}

void TimeSeries::AddPoint(const QPointF& point)
{
    m_data.Insert(point.x(), point.y());
}

std::optional<double> TimeSeries::GetValueAt(double x, bool display) const
{
    return (display ? m_displayData : m_data).GetInterpolatedAt(x);
}

QPointF TimeSeries::GetNearestPoint(const QPointF& p, bool display) const
{
    ASSERT_MSG(!m_data.IsEmpty(), "!m_data.empty()");
    const double x = m_data.GetNearest(p.x()).first;
    const std::optional<double> value = GetValueAt(x, display);
    ASSERT(value);
    return {x, *value};
}

void TimeSeries::SetHighlight(std::optional<double> x)
{
    if (x.has_value() == m_highlight.has_value() && (!x || *x == *m_highlight)) {
        return;
    }
    m_highlight = x;
    update();
}

void TimeSeries::UpdatePaths(utils::Series& stack, QPainterPath* outline)
{
    if (m_data.IsEmpty()) {
        return;
    }
    prepareGeometryChange();
    if (m_stacked) {
        stack.Stack(m_data);
        m_displayData = stack;
    } else {
        m_displayData = m_data;
    }
    const utils::Series::Container& points = m_displayData.GetData();

    const bool filled = m_brush.style() != Qt::NoBrush;
    m_linePath = QPainterPath();
    if (filled || (m_flags & LineFlag) != 0) {
        m_linePath = MakePath(points, m_lineType);
    }

    m_fillPath = QPainterPath();
    if (filled) {
        QPainterPath area = m_linePath;
        if (!IsZero(points.back().second)) {
            area.lineTo(points.back().first, 0.0);
        }
        if (!IsZero(points.front().second)) {
            area.lineTo(points.front().first, 0.0);
        }
        m_fillPath = outline->isEmpty() ? area : area.subtracted(*outline);
    }

    if ((m_flags & MarkerFlag) != 0) {
        m_markers.clear();
        m_markers.reserve(static_cast<qsizetype>(points.size()));
        for (const auto& [x, y] : points) {
            m_markers.append(QPointF(x, y));
        }
    }

    utils::Series closed = m_displayData;
    closed.Insert(0.0, 0.0);
    closed.Insert(1.0, 0.0);
    *outline = MakePath(closed.GetData(), m_lineType);
}

QRectF TimeSeries::boundingRect() const
{
    QRectF rect;
    if (!m_fillPath.isEmpty()) {
        rect = m_fillPath.boundingRect();
    }
    if (!m_linePath.isEmpty()) {
        rect = rect.isNull() ? m_linePath.boundingRect() : rect.united(m_linePath.boundingRect());
    }
    if (rect.width() == 0.0 && rect.height() == 0.0) {
        return {0.0, 0.0, 1.0, 1.0};
    }
    return rect;
}

void TimeSeries::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Pens and markers are sized in device pixels whatever the chart's non-uniform scale: the
    // geometry is mapped, the painter draws untransformed.
    const QTransform transform = painter->worldTransform();
    painter->save();
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (m_brush.style() != Qt::NoBrush) {
        painter->fillPath(transform.map(m_fillPath), m_brush);
    }
    if ((m_flags & LineFlag) != 0) {
        painter->save();
        painter->setPen(m_pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(transform.map(m_linePath));
        painter->restore();
    }
    const double radius = m_markerPen.widthF() / 2.0;
    if ((m_flags & MarkerFlag) != 0) {
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_markerPen.brush());
        for (const QPointF& point : m_markers) {
            painter->drawEllipse(transform.map(point), radius, radius);
        }
        painter->restore();
    }
    if (m_highlight) {
        if (const std::optional<double> value = m_displayData.GetInterpolatedAt(*m_highlight)) {
            painter->save();
            QColor color = m_markerPen.color();
            color.setAlphaF(0.5f);
            painter->setPen(Qt::NoPen);
            painter->setBrush(color);
            painter->drawEllipse(transform.map(QPointF(*m_highlight, *value)), m_markerPen.widthF(),
                                 m_markerPen.widthF());
            painter->restore();
        }
    }
    painter->restore();
}

}  // namespace mw::charts
