#include "charts/TimeSeries.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QImage>
#include <QPainter>

#include "charts/StepRaster.h"
#include "charts/TimeSeriesChart.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::charts {

namespace {

bool IsZero(double value)
{
    return utils::AreEqual(value, 0.0, 1e-9, 1e-9);
}

using Points = utils::Series::Container;
using PointIterator = Points::const_iterator;

/// Joins the point (x, y) to the path's current point (px, py) as the line type says.
void JoinTo(QPainterPath& path, double px, double py, double x, double y, TimeSeries::LineType type)
{
    switch (type) {
    case TimeSeries::LineType::Linear:
        break;
    case TimeSeries::LineType::StepBefore:
        path.lineTo(px, y);
        break;
    case TimeSeries::LineType::StepAfter:
        path.lineTo(x, py);
        break;
    }
    path.lineTo(x, y);
}

QPainterPath MakePath(PointIterator first, PointIterator last, TimeSeries::LineType type)
{
    QPainterPath path;
    if (first == last) {
        return path;
    }
    path.reserve(static_cast<int>(2 * (last - first)));
    path.moveTo(first->first, first->second);
    for (auto previous = first++; first != last; previous = first++) {
        JoinTo(path, previous->first, previous->second, first->first, first->second, type);
    }
    return path;
}

QPainterPath MakePath(const Points& points, TimeSeries::LineType type)
{
    return MakePath(points.begin(), points.end(), type);
}

/// The line type of the same curve walked from right to left.
TimeSeries::LineType Reversed(TimeSeries::LineType type)
{
    switch (type) {
    case TimeSeries::LineType::StepBefore:
        return TimeSeries::LineType::StepAfter;
    case TimeSeries::LineType::StepAfter:
        return TimeSeries::LineType::StepBefore;
    case TimeSeries::LineType::Linear:
        break;
    }
    return TimeSeries::LineType::Linear;
}

/// The value at x of the curve through `points` as the line type joins them (x inside them).
double GetCurveValue(PointIterator begin, PointIterator end, double x, TimeSeries::LineType type)
{
    const auto after =
        std::upper_bound(begin, end, x, [](double value, const auto& point) { return value < point.first; });
    if (after == begin) {
        return begin->second;
    }
    const auto before = std::prev(after);
    if (after == end || before->first == x) {
        return before->second;
    }
    switch (type) {
    case TimeSeries::LineType::StepAfter:
        return before->second;
    case TimeSeries::LineType::StepBefore:
        return after->second;
    case TimeSeries::LineType::Linear:
        break;
    }
    return utils::MapRange(x, before->first, after->first, before->second, after->second);
}

double GetCurveValue(const Points& points, double x, TimeSeries::LineType type)
{
    return GetCurveValue(points.begin(), points.end(), x, type);
}

/// The points of [first, last) from the one before x0 to the one after x1: the part of the
/// curve that a view of x0 to x1 shows.
std::pair<PointIterator, PointIterator> GetVisibleRange(const Points& points, double x0, double x1)
{
    const auto less = [](const auto& point, double value) { return point.first < value; };
    auto first = std::lower_bound(points.begin(), points.end(), x0, less);
    auto last = std::lower_bound(first, points.end(), x1, less);
    if (first != points.begin()) {
        --first;
    }
    if (last != points.end()) {
        ++last;
    }
    return {first, last};
}

/// The closed band between the curve through [first, last) above and the curve through
/// `lower` below it (which spans at least the same x), both joined as the line type says.
QPainterPath MakeBand(PointIterator first, PointIterator last, const Points& lower, TimeSeries::LineType type)
{
    QPainterPath band = MakePath(first, last, type);
    if (band.isEmpty()) {
        return band;
    }
    const double left = first->first;
    const double right = std::prev(last)->first;
    band.lineTo(right, GetCurveValue(lower, right, type));
    auto [inner, innerEnd] = GetVisibleRange(lower, left, right);
    // Only the points strictly inside the band's x range; its ends are the values above.
    while (inner != innerEnd && !(inner->first > left)) {
        ++inner;
    }
    while (innerEnd != inner && !(std::prev(innerEnd)->first < right)) {
        --innerEnd;
    }
    const TimeSeries::LineType back = Reversed(type);
    QPointF previous = band.currentPosition();
    for (auto point = innerEnd; point != inner;) {
        --point;
        JoinTo(band, previous.x(), previous.y(), point->first, point->second, back);
        previous = QPointF(point->first, point->second);
    }
    JoinTo(band, previous.x(), previous.y(), left, GetCurveValue(lower, left, type), back);
    band.closeSubpath();
    return band;
}

/// Device columns, at whole pixels, that split the points [first, last) into pieces of
/// about `perPiece` points across `left` to `right` (device x). Qt's stroker and rasteriser
/// take time far beyond linear in the segments of one path; a long curve drawn piece by
/// piece, each clipped to its whole columns, covers every pixel as the whole curve does.
std::vector<int> GetPieceColumns(PointIterator first, PointIterator last, const QTransform& transform, double left,
                                 double right, std::ptrdiff_t perPiece)
{
    std::vector<int> columns;
    columns.push_back(static_cast<int>(std::floor(left)));
    for (auto point = first; last - point > perPiece; point += perPiece) {
        columns.push_back(static_cast<int>(std::floor(transform.map(QPointF(point->first, 0.0)).x())));
    }
    columns.push_back(static_cast<int>(std::ceil(right)));
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    const int low = columns.front();
    const int high = columns.back();
    columns.erase(std::remove_if(columns.begin(), columns.end(), [&](int x) { return x < low || x > high; }),
                  columns.end());
    return columns;
}

/// The device pixel of the point.
QPointF MapPoint(const QTransform& transform, double x, double y)
{
    return {transform.m11() * x + transform.dx(), transform.m22() * y + transform.dy()};
}

/// The band of MakeBand as pieces between its edges, mapped to device pixels by a transform
/// that only scales and translates; x grows to the right.
std::vector<StepRaster::Piece> MakeBandPieces(PointIterator first, PointIterator last, const Points& lower,
                                              TimeSeries::LineType type, const QTransform& transform)
{
    std::vector<StepRaster::Piece> pieces;
    if (last - first < 2) {
        return pieces;
    }
    const double left = first->first;
    const double right = std::prev(last)->first;
    auto [inner, innerEnd] = GetVisibleRange(lower, left, right);
    std::vector<double> edges;
    edges.reserve(static_cast<std::size_t>((last - first) + (innerEnd - inner)));
    for (auto point = first; point != last; ++point) {
        edges.push_back(point->first);
    }
    const auto upperEnd = static_cast<std::ptrdiff_t>(edges.size());
    for (; inner != innerEnd; ++inner) {
        if (inner->first > left && inner->first < right) {
            edges.push_back(inner->first);
        }
    }
    std::inplace_merge(edges.begin(), edges.begin() + upperEnd, edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    pieces.reserve(edges.size());
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const double middle = (edges[i] + edges[i + 1]) / 2.0;
        const QPointF top = MapPoint(transform, edges[i], GetCurveValue(first, last, middle, type));
        const QPointF bottom = MapPoint(transform, edges[i + 1], GetCurveValue(lower, middle, type));
        pieces.push_back({top.x(), bottom.x(), top.y(), bottom.y()});
    }
    return pieces;
}

/// The corners of MakePath over [first, last) in device pixels, steps spelt out.
std::vector<QPointF> MakeDeviceLine(PointIterator first, PointIterator last, TimeSeries::LineType type,
                                    const QTransform& transform)
{
    std::vector<QPointF> line;
    if (first == last) {
        return line;
    }
    line.reserve(static_cast<std::size_t>(2 * (last - first)));
    line.push_back(MapPoint(transform, first->first, first->second));
    for (auto previous = first++; first != last; previous = first++) {
        if (type == TimeSeries::LineType::StepAfter) {
            line.push_back(MapPoint(transform, first->first, previous->second));
        } else if (type == TimeSeries::LineType::StepBefore) {
            line.push_back(MapPoint(transform, previous->first, first->second));
        }
        line.push_back(MapPoint(transform, first->first, first->second));
    }
    return line;
}

/// The curve's whole closed area across 0..1: the points with (0, 0) and (1, 0) set.
utils::Series MakeClosed(const utils::Series& data)
{
    utils::Series closed = data;
    closed.Insert(0.0, 0.0);
    closed.Insert(1.0, 0.0);
    return closed;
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
    ForgetChartPicture();
}

void TimeSeries::SetWidth(double width)
{
    m_pen.setWidthF(width);
    ForgetChartPicture();
}

void TimeSeries::SetMarkerWidth(double width)
{
    m_markerPen.setWidthF(width);
    ForgetChartPicture();
}

void TimeSeries::SetFillOpacity(double opacity)
{
    QColor color = m_brush.color();
    color.setAlpha(static_cast<int>(std::lround(opacity * 255.0)));
    m_brush.setColor(color);
    ForgetChartPicture();
}

void TimeSeries::SetBrush(const QBrush& brush)
{
    m_brush = brush;
    ForgetChartPicture();
}

void TimeSeries::SetLinePen(const QPen& pen)
{
    m_pen = pen;
    ForgetChartPicture();
}

void TimeSeries::SetMarkerPen(const QPen& pen)
{
    m_markerPen = pen;
    ForgetChartPicture();
}

void TimeSeries::SetFlags(int flags)
{
    m_flags = flags;
    ForgetChartPicture();
}

void TimeSeries::ForgetChartPicture()
{
    if (auto* chart = qobject_cast<TimeSeriesChart*>(parentWidget())) {
        chart->ForgetPicture();
    }
}

QVariant TimeSeries::itemChange(GraphicsItemChange change, const QVariant& value)
{
    switch (change) {
    case ItemVisibleHasChanged:
    case ItemOpacityHasChanged:
    case ItemZValueHasChanged:
        ForgetChartPicture();
        break;
    default: break;
    }
    return QGraphicsItem::itemChange(change, value);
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
    ForgetChartPicture();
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
        // The curve below a stacked series is the stack before it, closed across 0..1 as the
        // outline of the series before it is.
        m_lowerCurve = MakeClosed(stack);
        stack.Stack(m_data);
        m_displayData = stack;
    } else {
        m_lowerCurve = utils::Series();
        m_displayData = m_data;
    }
    const Points& points = m_displayData.GetData();

    const bool filled = m_brush.style() != Qt::NoBrush;
    m_linePath = QPainterPath();
    if (filled || (m_flags & LineFlag) != 0) {
        m_linePath = MakePath(points, m_lineType);
    }

    m_fillPath = QPainterPath();
    if (filled && m_stacked) {
        // The band between the stack below and this series' top: what the area under the top
        // less the area under the stack below leaves, built without a boolean operation on
        // paths of thousands of points.
        m_fillPath = MakeBand(points.begin(), points.end(), m_lowerCurve.GetData(), m_lineType);
    } else if (filled) {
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

    *outline = MakePath(MakeClosed(m_displayData).GetData(), m_lineType);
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
    // Inside a chart that keeps a picture, the chart has drawn the curve already.
    if (qobject_cast<const TimeSeriesChart*>(parentWidget()) == nullptr || !TimeSeriesChart::KeepsPicture(*painter)) {
        PaintCurve(*painter);
    }
    PaintHighlight(*painter);
}

double TimeSeries::GetPaintMargin() const
{
    double margin = 0.0;
    if ((m_flags & LineFlag) != 0) {
        margin = std::max(margin, m_pen.widthF() / 2.0);
    }
    if ((m_flags & MarkerFlag) != 0) {
        margin = std::max(margin, m_markerPen.widthF() / 2.0);
    }
    return margin;
}

void TimeSeries::PaintCurve(QPainter& painter, QImage* raster) const
{
    // Pens and markers are sized in device pixels whatever the chart's non-uniform scale: the
    // geometry is mapped, the painter draws untransformed.
    const QTransform transform = painter.worldTransform();
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Only the part of a long curve that the device shows is drawn: the curves span the whole
    // century while a view shows months.
    const Points& points = m_displayData.GetData();
    QRectF shown = transform.inverted().mapRect(QRectF(painter.viewport()));
    if (painter.hasClipping()) {
        shown = shown.intersected(painter.clipBoundingRect());
    }
    const bool filled = m_brush.style() != Qt::NoBrush;
    const bool lined = (m_flags & LineFlag) != 0;
    // Straight into the image: axis-aligned staircases in solid colours, blended as the
    // painter would blend them.
    const bool rasterised = raster != nullptr && !points.empty() && painter.device() == raster &&
                            raster->format() == QImage::Format_ARGB32_Premultiplied &&
                            raster->devicePixelRatio() == 1.0 && !painter.hasClipping() &&
                            painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                            transform.type() <= QTransform::TxScale && transform.m11() > 0.0 &&
                            m_lineType != LineType::Linear;
    const bool rasterFill = rasterised && filled && m_stacked && m_brush.style() == Qt::SolidPattern;
    const bool rasterLine = rasterised && lined && m_pen.style() == Qt::SolidLine &&
                            m_pen.brush().style() == Qt::SolidPattern && m_pen.joinStyle() == Qt::RoundJoin &&
                            m_pen.capStyle() == Qt::RoundCap && !m_pen.isCosmetic() && m_pen.widthF() > 0.0;
    if (rasterFill || rasterLine) {
        const double halfWidth = m_pen.widthF() / 2.0;
        const double pad = (halfWidth + 2.0) / transform.m11();
        const auto [first, last] = GetVisibleRange(points, shown.left() - pad, shown.right() + pad);
        StepRaster steps(*raster);
        const auto premultiplied = [&painter](const QColor& color) {
            QColor blended = color;
            blended.setAlphaF(static_cast<float>(color.alphaF() * painter.opacity()));
            return qPremultiply(blended.rgba());
        };
        if (filled) {
            if (rasterFill) {
                steps.FillPieces(MakeBandPieces(first, last, m_lowerCurve.GetData(), m_lineType, transform),
                                 premultiplied(m_brush.color()));
            } else {
                PaintCurveWithPainter(painter, transform, shown, true, false);
            }
        }
        if (lined) {
            if (rasterLine) {
                steps.StrokeSteps(MakeDeviceLine(first, last, m_lineType, transform), halfWidth,
                                  premultiplied(m_pen.color()));
            } else {
                PaintCurveWithPainter(painter, transform, shown, false, true);
            }
        }
    } else {
        PaintCurveWithPainter(painter, transform, shown, filled, lined);
    }
    const double radius = m_markerPen.widthF() / 2.0;
    if ((m_flags & MarkerFlag) != 0) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_markerPen.brush());
        for (const QPointF& point : m_markers) {
            painter.drawEllipse(transform.map(point), radius, radius);
        }
        painter.restore();
    }
    painter.restore();
}

void TimeSeries::PaintCurveWithPainter(QPainter& painter, const QTransform& transform, const QRectF& shown,
                                       bool filled, bool lined) const
{
    const Points& points = m_displayData.GetData();
    const auto [first, last] = GetVisibleRange(points, shown.left(), shown.right());
    const bool whole = first == points.begin() && last == points.end();
    constexpr std::ptrdiff_t kPiecePoints = 16;
    // A dash pattern would start anew in every piece; other fills than a stacked band are cut
    // out of the area below at layout and are drawn whole.
    const bool inPieces = last - first > 2 * kPiecePoints && transform.type() <= QTransform::TxScale &&
                          (!filled || m_stacked) && (!lined || m_pen.style() == Qt::SolidLine);
    if (inPieces) {
        const QRectF device = transform.mapRect(shown);
        const QRect viewport = painter.viewport();
        const std::vector<int> columns =
            GetPieceColumns(first, last, transform, device.left(), device.right(), kPiecePoints);
        // Whatever reaches into a piece's columns: the pen's joins reach out at most the
        // miter limit times the half width.
        const double reach = m_pen.widthF() * std::max(2.0, m_pen.miterLimit()) + 2.0;
        const QTransform inverse = transform.inverted();
        for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
            const double x0 = inverse.map(QPointF(columns[i] - reach, 0.0)).x();
            const double x1 = inverse.map(QPointF(columns[i + 1] + reach, 0.0)).x();
            const auto [pieceFirst, pieceLast] = GetVisibleRange(points, std::min(x0, x1), std::max(x0, x1));
            if (pieceFirst == pieceLast) {
                continue;
            }
            painter.save();
            painter.setClipRect(QRect(columns[i], viewport.top(), columns[i + 1] - columns[i], viewport.height()),
                                Qt::IntersectClip);
            if (filled) {
                painter.fillPath(transform.map(MakeBand(pieceFirst, pieceLast, m_lowerCurve.GetData(), m_lineType)),
                                 m_brush);
            }
            if (lined) {
                painter.strokePath(transform.map(MakePath(pieceFirst, pieceLast, m_lineType)), m_pen);
            }
            painter.restore();
        }
    } else {
        if (filled) {
            const bool band = m_stacked && !whole && !points.empty();
            painter.fillPath(
                transform.map(band ? MakeBand(first, last, m_lowerCurve.GetData(), m_lineType) : m_fillPath), m_brush);
        }
        if (lined) {
            painter.strokePath(transform.map(whole ? m_linePath : MakePath(first, last, m_lineType)), m_pen);
        }
    }
}

void TimeSeries::PaintHighlight(QPainter& painter) const
{
    if (!m_highlight) {
        return;
    }
    const std::optional<double> value = m_displayData.GetInterpolatedAt(*m_highlight);
    if (!value) {
        return;
    }
    const QTransform transform = painter.worldTransform();
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor color = m_markerPen.color();
    color.setAlphaF(0.5f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(transform.map(QPointF(*m_highlight, *value)), m_markerPen.widthF(), m_markerPen.widthF());
    painter.restore();
}

}  // namespace mw::charts
