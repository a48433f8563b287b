/*
 * Turns pointer movement into a cross-hair, a highlight on one series and a tooltip table. Each
 * move searches the chart's series for the best point, sets or clears every highlight, then
 * collects, sorts and formats the rows for the tooltip. Painting feeds back into this: it stores
 * the device transform with which the next move measures nearness in pixels. Swatches are cached
 * by series index until the chart clears them, while the rest of the table is rebuilt on each
 * move.
 */
#include "charts/TimeSeriesCursor.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <QBuffer>
#include <QCollator>
#include <QGraphicsSceneHoverEvent>
#include <QImage>
#include <QLineF>
#include <QLocale>
#include <QPainter>

#include "charts/TimeSeries.h"
#include "charts/TimeSeriesChart.h"
#include "charts/ToolTip.h"
#include "utils/Numeric.h"
#include "utils/StringConversion.h"

namespace mw::charts {

namespace {

/// A 16 x 16 picture of the series: its line across the middle, or its fill when it draws
/// no line.
QString MakeSwatch(const TimeSeries& series)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved; an image should not be read
        // while a painter is still active on it.
        QPainter painter(&image);
        if (series.GetLinePen().style() == Qt::NoPen) {
            if (series.GetBrush().style() != Qt::NoBrush) {
                painter.fillRect(image.rect(), series.GetBrush());
            }
        } else {
            painter.setPen(series.GetLinePen());
            painter.drawLine(QPointF(0.0, 8.0), QPointF(16.0, 8.0));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Compressed: at full quality a swatch is an uncompressed kilobyte, and a tooltip of a
    // hundred series is laid out anew on every pointer move.
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// One tooltip line before formatting. `index` is the position in the chart's series list and so
// also in the swatches; it keeps the link to both once the rows are sorted by name.
struct Row {
    std::size_t index;
    QString name;
    QString value;
};

}  // namespace

TimeSeriesCursor::TimeSeriesCursor(QGraphicsItem* parent) : QGraphicsItem(parent)
{
    setAcceptHoverEvents(true);
    // As a child item the tooltip is painted after the cross-hair, hence over it, and is deleted
    // with the cursor.
    m_toolTip = new ToolTip(this);
}

TimeSeriesCursor::~TimeSeriesCursor() = default;

void TimeSeriesCursor::SetMode(int mode)
{
    // The value is not checked. Anything other than All and CrossOnly behaves like Nearest,
    // because the hover code tests for those two only.
    m_mode = mode;
    update();
}

const TimeSeriesChart* TimeSeriesCursor::GetChart() const
{
    // Null when the parent is no widget or a widget of another type; callers check for that.
    return dynamic_cast<const TimeSeriesChart*>(parentWidget());
}

QRectF TimeSeriesCursor::boundingRect() const
{
    const QGraphicsWidget* chart = parentWidget();
    if (chart == nullptr) {
        return {};
    }
    const QRectF r = chart->rect();
    // A chart rectangle of (0, 0, 1, 1) gives (-1, -1, 3, 3).
    return {r.x() - r.width(), r.y() - r.height(), 3.0 * r.width(), 3.0 * r.height()};
}

void TimeSeriesCursor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_active) {
        return;
    }
    // Kept for hoverMoveEvent, which has no painter to ask. It is stored only while the cursor is
    // active, so it reflects the last paint that drew the cross-hair.
    m_transform = painter->worldTransform();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Width 0 makes the pen cosmetic: one pixel wide at any scale. In a unit square, a width of 1
    // would cover the whole chart.
    painter->setPen(QPen(QBrush(m_color), 0.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    const QRectF r = boundingRect();
    painter->drawLine(QPointF(r.left(), m_position.y()), QPointF(r.right(), m_position.y()));
    painter->drawLine(QPointF(m_position.x(), r.top()), QPointF(m_position.x(), r.bottom()));
    painter->restore();
}

const std::vector<QString>& TimeSeriesCursor::GetSwatches(const TimeSeriesChart& chart)
{
    const std::vector<TimeSeries*>& series = chart.GetSeries();
    // Only the count is compared, so a changed pen or brush goes unnoticed until ClearSwatches
    // empties the list. The returned reference is to the member itself and shares its lifetime.
    if (m_swatches.size() != series.size()) {
        m_swatches.clear();
        m_swatches.reserve(series.size());
        for (const TimeSeries* s : series) {
            m_swatches.push_back(MakeSwatch(*s));
        }
    }
    return m_swatches;
}

void TimeSeriesCursor::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    QGraphicsItem::hoverMoveEvent(event);
    // The scene position serves as an item position here and in paint, and a scene x as a series x
    // below. This holds as long as the chart sits untransformed at the scene's origin and series
    // are transformed vertically only.
    m_position = event->scenePos();
    m_active = true;
    update();
    const TimeSeriesChart* chart = GetChart();
    if (m_mode == CrossOnly || chart == nullptr) {
        return;
    }
    const std::vector<TimeSeries*>& series = chart->GetSeries();

    const TimeSeries* best = nullptr;
    // Where no series has a point, the tooltip reads the pointer's own date.
    QPointF bestPoint = m_position;
    double bestDx = std::numeric_limits<double>::max();
    double bestDy = std::numeric_limits<double>::max();
    for (const TimeSeries* s : series) {
        const QPointF local = s->mapFromScene(m_position);
        QPointF candidate;
        // An interpolated series offers its value right at the pointer's x, or drops out if it has
        // none there. The others offer their nearest point, which may lie to one side.
        if (s->IsInterpolated()) {
            const std::optional<double> value = s->GetValueAt(local.x(), true);
            if (!value) {
                continue;
            }
            candidate = QPointF(local.x(), *value);
        } else {
            candidate = s->GetNearestPoint(local, true);
        }
        const QPointF scenePoint = s->mapToScene(candidate);
        const double dx = std::abs(scenePoint.x() - m_position.x());
        const double dy = std::abs(scenePoint.y() - m_position.y());
        // Horizontal distance decides and vertical distance only breaks ties. With the pointer at
        // (0.40, 0.50), an interpolated series at y = 0.30 has dx 0 and beats a point at (0.41,
        // 0.50), although that point is closer overall.
        if (dx < bestDx || (utils::AreEqual(dx, bestDx, 1e-9, 1e-9) && dy < bestDy)) {
            best = s;
            bestPoint = scenePoint;
            bestDx = dx;
            bestDy = dy;
        }
    }

    const std::vector<QString>& swatches = GetSwatches(*chart);
    // Measured in device pixels, so the radius does not depend on the zoom. A pointer at (200,
    // 100) and a point at (218, 124) are exactly 30 apart, which still counts as near.
    const bool bestNear =
        best != nullptr &&
        static_cast<float>(QLineF(m_transform.map(m_position), m_transform.map(bestPoint)).length()) <=
            static_cast<float>(kNearRadius);
    std::vector<Row> rows;
    std::optional<std::size_t> nearRow;
    for (std::size_t i = 0; i < series.size(); ++i) {
        TimeSeries* s = series[i];
        const bool near = bestNear && s == best;
        // Called for every series, so that the one highlighted by the previous move loses its
        // mark.
        s->SetHighlight(near ? std::optional<double>(bestPoint.x()) : std::nullopt);
        if (m_mode == All || near) {
            // All rows are read at the x of the best point, not of the pointer, so that they match
            // the date in the heading. A series without a value there keeps its row with an empty
            // cell.
            const std::optional<double> value = s->GetValueAt(bestPoint.x(), false);
            if (near) {
                nearRow = i;
            }
            rows.push_back({i, s->GetName(), value ? s->FormatValue(*value) : QString()});
        }
    }

    QString text;
    // No text for the x (a date out of range) means no tooltip.
    const QString heading = rows.empty() ? QString() : chart->FormatX(bestPoint.x());
    // Also reached in Nearest mode when no point is near, as there are no rows then. The empty
    // text replaces whatever the tooltip showed.
    if (heading.isEmpty()) {
        m_toolTip->Show(m_position, text);
        return;
    }
    // Made at the first tooltip and kept, so that later moves skip the setup. Numeric mode puts
    // "Item 2" before "Item 10".
    if (!m_collator) {
        m_collator = std::make_unique<QCollator>(QLocale());
        m_collator->setCaseSensitivity(Qt::CaseInsensitive);
        m_collator->setNumericMode(true);
    }
    // Equal names keep the series' order. The C locale's collation ignores numeric mode:
    // names then sort in natural order.
    const bool natural = m_collator->locale().language() == QLocale::C;
    std::stable_sort(rows.begin(), rows.end(), [this, natural](const Row& a, const Row& b) {
        if (a.name == b.name) {
            return false;
        }
        return natural ? utils::NaturalCompare(reinterpret_cast<const char16_t*>(a.name.utf16()),
                                               reinterpret_cast<const char16_t*>(b.name.utf16()), true) < 0
                       : m_collator->compare(a.name, b.name) < 0;
    });
    // Names and values come from the project: escaped, so that the swatches are the only
    // markup.
    text.reserve(static_cast<qsizetype>(rows.size()) * (swatches.empty() ? 200 : swatches.front().size() + 120));
    text += QStringLiteral("<table><tr><td colspan='3'>");
    text += heading.toHtmlEscaped();
    text += QStringLiteral("</td></tr>");
    std::vector<ToolTip::Row> shown;
    shown.reserve(rows.size());
    for (Row& row : rows) {
        const bool bold = nearRow && *nearRow == row.index;
        text += QStringLiteral("<tr><td><img src='data:image/png;base64, ");
        text += swatches[row.index];
        text += QStringLiteral("'></td><td>");
        text += bold ? QStringLiteral("<b>") + row.name.toHtmlEscaped() + QStringLiteral("</b>")
                     : row.name.toHtmlEscaped();
        text += QStringLiteral("</td><td align='right'>");
        text += bold ? QStringLiteral("<b>") + row.value.toHtmlEscaped() + QStringLiteral("</b>")
                     : row.value.toHtmlEscaped();
        text += QStringLiteral("</td></tr>");
        // Name and value are moved out of the row, so this must stay after the last use of both in
        // the HTML.
        shown.push_back({swatches[row.index], std::move(row.name), std::move(row.value), bold});
    }
    text += QStringLiteral("</table>");
    m_toolTip->ShowTable(m_position, text, heading, std::move(shown));
}

void TimeSeriesCursor::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    QGraphicsItem::hoverLeaveEvent(event);
    m_active = false;
    update();
    m_toolTip->Clear();
    // The mark on the nearest point goes with the tooltip that names it.
    if (const TimeSeriesChart* chart = GetChart()) {
        for (TimeSeries* series : chart->GetSeries()) {
            // Which series carries the mark is not remembered, so all of them are reset.
            series->SetHighlight(std::nullopt);
        }
    }
}

}  // namespace mw::charts
