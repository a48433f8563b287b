#include "gui/masshaul/MassHaulTask.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <QStringList>

#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/masshaul/ItemLabel.h"
#include "gui/masshaul/MassHaulView.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/views/SceneWidget.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// The raster engine fills a span of more rows than this on several threads, which costs
/// more than it saves for a band: bands are filled in strips of no more rows.
constexpr int kStripRows = 64;

/// The two map alike within rounding, which a pixel cannot show.
bool ScaleAlike(const QTransform& a, const QTransform& b)
{
    const auto alike = [](double x, double y) { return std::abs(x - y) <= 1e-9 * std::max(std::abs(x), std::abs(y)); };
    return a.type() <= QTransform::TxScale && b.type() <= QTransform::TxScale && alike(a.m11(), b.m11()) &&
           alike(a.m22(), b.m22());
}

/// The pixels that the raster engine's aliased fill covers of the rectangle between the two
/// points: it takes coordinates to 1/64 of a pixel and fills the pixels whose centres lie
/// inside.
QRect ToFilledPixels(const QPointF& a, const QPointF& b)
{
    const auto edge = [](double v) { return qRound(std::round(v * 64.0) / 64.0); };
    const int x1 = edge(a.x());
    const int x2 = edge(b.x());
    const int y1 = edge(a.y());
    const int y2 = edge(b.y());
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

/// The pixels of the rectangle, as the raster engine fills the rectangle's polygon mapped
/// by the two transforms one after the other.
QRect ToFilledPixels(const QRectF& rect, const QTransform& first, const QTransform& second)
{
    return ToFilledPixels(second.map(first.map(rect.topLeft())), second.map(first.map(rect.bottomRight())));
}

/// The pixels in strips of at most kStripRows rows.
void AppendStrips(std::vector<QRect>& strips, const QRect& pixels)
{
    if (pixels.isEmpty()) {
        return;
    }
    for (int top = pixels.top(); top <= pixels.bottom(); top += kStripRows) {
        strips.emplace_back(pixels.left(), top, pixels.width(), std::min(kStripRows, pixels.bottom() + 1 - top));
    }
}

void FillStrips(QPainter& painter, const std::vector<QRect>& strips, const QBrush& brush)
{
    if (!strips.empty()) {
        painter.setBrush(brush);
        painter.drawRects(strips.data(), static_cast<int>(strips.size()));
    }
}

/// The device pixels that the painter, without transform, may paint.
QRect GetPaintBounds(const QPainter& painter)
{
    QRect bounds(QPoint(0, 0), QSize(painter.device()->width(), painter.device()->height()));
    if (painter.hasClipping()) {
        bounds &= painter.clipBoundingRect().toAlignedRect();
    }
    return bounds;
}

/// Appends the rectangle, or joins it to the last one where the two are one rectangle
/// together; an outline's next edge often lies in the last one's pixels.
void AppendJoined(std::vector<QRect>& rects, const QRect& rect)
{
    if (!rects.empty()) {
        QRect& last = rects.back();
        const bool rows = last.top() == rect.top() && last.bottom() == rect.bottom() &&
                          rect.left() <= last.right() + 1 && last.left() <= rect.right() + 1;
        const bool columns = last.left() == rect.left() && last.right() == rect.right() &&
                             rect.top() <= last.bottom() + 1 && last.top() <= rect.bottom() + 1;
        if (rows || columns || last.contains(rect) || rect.contains(last)) {
            last |= rect;
            return;
        }
    }
    rects.push_back(rect);
}

/// The 1-pixel rectangles of a closed polygon of horizontal and vertical edges mapped by
/// the two transforms one after the other, as the cosmetic stroker places them: it takes
/// coordinates to 1/64 of a pixel, cut towards zero, and draws an edge on the row or column
/// its coordinate falls in. Each edge reaches the rows or columns of the edges at its ends,
/// so that every corner is closed; the stroker leaves some open.
void AppendOutlineEdges(std::vector<QRect>& edges, const QPolygonF& polygon, const QTransform& first,
                        const QTransform& second, const QRect& bounds)
{
    if (polygon.size() < 2) {
        return;
    }
    // Kept a little outside the bounds, so that the cut and the pixel's index fit an int
    // and an edge along the bounds' side stays outside.
    const QRectF keep = QRectF(bounds).adjusted(-2.0, -2.0, 2.0, 2.0);
    const auto toFixed = [&](const QPointF& point) {
        const QPointF device = second.map(first.map(point));
        return QPoint(static_cast<int>(std::clamp(device.x(), keep.left(), keep.right()) * 64.0),
                      static_cast<int>(std::clamp(device.y(), keep.top(), keep.bottom()) * 64.0));
    };
    QPoint from = toFixed(polygon.front());
    for (qsizetype i = 1; i < polygon.size(); ++i) {
        const QPoint to = toFixed(polygon[i]);
        const int dx = std::abs(to.x() - from.x());
        const int dy = std::abs(to.y() - from.y());
        // The fixed-point values floor to their pixel with a shift, negative ones too.
        QRect edge;
        if (dx >= dy && dx > 0) {
            edge = QRect(QPoint(std::min(from.x(), to.x()) >> 6, from.y() >> 6),
                         QPoint(std::max(from.x(), to.x()) >> 6, from.y() >> 6));
        } else if (dy > 0) {
            edge = QRect(QPoint(from.x() >> 6, std::min(from.y(), to.y()) >> 6),
                         QPoint(from.x() >> 6, std::max(from.y(), to.y()) >> 6));
        }
        edge &= bounds;
        if (!edge.isEmpty()) {
            AppendJoined(edges, edge);
        }
        from = to;
    }
}

QPainterPath MakePath(const std::vector<QPolygonF>& polygons, const QTransform& transform)
{
    QPainterPath path;
    for (const QPolygonF& polygon : polygons) {
        path.addPolygon(transform.map(polygon));
        path.closeSubpath();
    }
    return path;
}

}  // namespace

QString MakeTaskToolTip(const domain::Task& task)
{
    return MakeToolTip(task,
                       {QStringLiteral("material"), QStringLiteral("quantity_u"), QStringLiteral("hauledQuantity_u"),
                        QStringLiteral("unhauledQuantity_u"), QStringLiteral("location"),
                        QStringLiteral("startStation_u"), QStringLiteral("endStation_u"),
                        QStringLiteral("startTime_u"), QStringLiteral("finishTime_u")},
                       QString());
}

MassHaulTask::MassHaulTask(MassHaulView& view, const domain::Task& task, DensityMap&& base,
                           DensityMap&& filledAmounts, DensityMap&& amounts)
    : MassHaulItem(&view.GetSceneWidget(), nullptr),
      m_task(&task),
      m_base(std::move(base)),
      m_filledAmounts(std::move(filledAmounts)),
      m_amounts(std::move(amounts))
{
    m_amountRects = MakeBandRects(m_amounts, m_base);
    m_filledRects = MakeBandRects(m_filledAmounts, m_base);
    m_amountPolygons = JoinBandRects(m_amountRects);
    m_filledPolygons = JoinBandRects(m_filledRects);
    // A task's material is looked up through its children each time: once is enough.
    const domain::Material* material = task.GetMaterial();
    m_sourceSide = material != nullptr && domain::CanBeHaulSource(*material);

    m_outlinePen = QPen(QBrush(QColor(100, 100, 100)), 0.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    ReadLook(view, material);

    setAcceptHoverEvents(true);
    setFlag(ItemIsSelectable);
    // The bands sit 2 pixels off the centre line, outside the rect below.
    SetMargin(3);
    // Scene polygons 2 pixels off the line: off screen they wait, and a scroll keeps them.
    SetGeometryDeferred(true);
    SetParkingAllowed(true);
    SetScrollInvariant(true);

    QPainterPath all;
    for (const QPolygonF& polygon : m_amountPolygons) {
        all.addPolygon(polygon);
    }
    m_rect = all.boundingRect();
    if (m_sourceSide) {
        const double bottom = m_rect.bottom();
        m_rect.setTop(-bottom);
        m_rect.setBottom(0.0);
    } else {
        m_rect.setTop(0.0);
    }
}

MassHaulTask::~MassHaulTask() = default;

QRectF MassHaulTask::GetSceneRect() const
{
    QRectF rect;
    for (const QPolygonF& polygon : m_amountPolygons) {
        QRectF bounds = polygon.boundingRect();
        if (m_sourceSide) {
            bounds = QRectF(QPointF(bounds.left(), -bounds.bottom()), QPointF(bounds.right(), -bounds.top()));
        }
        rect = rect.isNull() ? bounds : rect.united(bounds);
    }
    return rect;
}

QTransform MassHaulTask::MakeDrawingTransform() const
{
    QTransform transform;
    transform.translate(0.0, m_haulOffset);
    if (m_sourceSide) {
        transform.scale(1.0, -1.0);
    }
    return transform;
}

void MassHaulTask::UpdateGeometry(const QTransform& viewTransform)
{
    const QTransform inverse = viewTransform.inverted();
    const double offset = inverse.mapRect(QRectF(0.0, 0.0, 2.0, 2.0)).height();
    m_haulOffset = m_sourceSide ? -offset : offset;
    // The paths wait until a hit test or a drawing that is not in device pixels asks.
    m_pathsMade = false;
    // The hatching keeps its pixel size at every zoom.
    m_patternBrush.setTransform(inverse);
}

void MassHaulTask::MakePaths() const
{
    if (m_pathsMade) {
        return;
    }
    const QTransform drawing = MakeDrawingTransform();
    m_amountPath = MakePath(m_amountPolygons, drawing);
    m_filledPath = MakePath(m_filledPolygons, drawing);
    m_pathsMade = true;
}

const QPainterPath& MassHaulTask::GetAmountPath() const
{
    MakePaths();
    return m_amountPath;
}

const QPainterPath& MassHaulTask::GetFilledPath() const
{
    MakePaths();
    return m_filledPath;
}

void MassHaulTask::OnGeometryKept(const QTransform&, const QTransform& transform)
{
    m_patternBrush.setTransform(transform.inverted());
}

bool MassHaulTask::IsGeometryFixed() const
{
    return true;
}

QRectF MassHaulTask::GetRect() const
{
    return m_rect;
}

QPointF MassHaulTask::GetHaulPoint(double x, bool upper) const
{
    std::optional<double> baseY = GetValueAt(m_base, x);
    std::optional<double> amountsY = GetValueAt(m_amounts, x);
    ASSERT(baseY);
    if (!amountsY) {
        const std::optional<double> nearest = FindNearestPositive(m_amounts, x);
        if (!nearest) {
            return QPointF(x, 0.0);
        }
        x = *nearest;
        baseY = GetValueAt(m_base, x);
        amountsY = GetValueAt(m_amounts, x);
        ASSERT(amountsY);
        ASSERT(baseY);
    }
    double y = 0.0;
    if (m_sourceSide) {
        y = -((upper ? 0.8 : 0.2) * *amountsY + *baseY);
    } else {
        y = (upper ? 0.2 : 0.8) * *amountsY + *baseY;
    }
    return QPointF(x, y);
}

bool MassHaulTask::HasFixedHaulPoint() const
{
    return false;
}

const domain::Location* MassHaulTask::GetLocation() const
{
    return m_task->location();
}

const domain::Object* MassHaulTask::GetObject() const
{
    return m_task;
}

double MassHaulTask::GetHaulOffset() const
{
    // From the view's transform: off screen the geometry may lag behind it.
    const double offset = GetViewTransform().inverted().mapRect(QRectF(0.0, 0.0, 2.0, 2.0)).height();
    return m_sourceSide ? -offset : offset;
}

QPointF MassHaulTask::GetHaulEndPoint() const
{
    return GetCenter();
}

QPainterPath MassHaulTask::shape() const
{
    return GetAmountPath();
}

void MassHaulTask::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const bool printing = GetSceneWidget() != nullptr && GetSceneWidget()->IsPrinting();
    const QTransform transform = painter->transform();
    painter->save();
    // Pixels of the device are pixels of the painter's coordinates only at ratio 1.
    const bool inDevice =
        !printing && painter->device()->devicePixelRatioF() == 1.0 && ScaleAlike(transform, GetGeometryTransform());
    if (inDevice) {
        FillInDevice(*painter, transform);
    } else {
        MakePaths();
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_patternBrush);
        if (printing) {
            // Printer drivers scale brush patterns with the page; hatch lines stay thin.
            FillPathWithPattern(*painter, m_amountPath, 1.0);
        } else {
            painter->drawPath(m_amountPath);
        }
        painter->setBrush(m_solidBrush);
        painter->drawPath(m_filledPath);
    }
    // Outline pixels that two edges share are drawn twice, which only an opaque, aliased
    // outline can afford.
    if (inDevice && painter->opacity() == 1.0 && m_outlinePen.color().alpha() == 255 &&
        !painter->testRenderHint(QPainter::Antialiasing)) {
        OutlineInDevice(*painter, transform);
    } else {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(m_outlinePen);
        painter->drawPath(GetAmountPath());
    }
    painter->restore();
    DrawLabels(*painter);
}

void MassHaulTask::FillInDevice(QPainter& painter, const QTransform& transform) const
{
    // The hatch lies where the scene's drawing would put it: the brush's own transform
    // followed by the painter's.
    QBrush hatch = m_patternBrush;
    hatch.setTransform(m_patternBrush.transform() * transform);
    const QTransform drawing = MakeDrawingTransform();
    painter.resetTransform();
    const QRect bounds = GetPaintBounds(painter);
    // One call per brush: the engine sets a brush up for each fill.
    std::vector<QRect> strips;
    strips.reserve(4 * m_amountRects.size());
    for (const QRectF& rect : m_amountRects) {
        AppendStrips(strips, ToFilledPixels(rect, drawing, transform) & bounds);
    }
    painter.setPen(Qt::NoPen);
    FillStrips(painter, strips, hatch);
    strips.clear();
    for (const QRectF& rect : m_filledRects) {
        AppendStrips(strips, ToFilledPixels(rect, drawing, transform) & bounds);
    }
    FillStrips(painter, strips, m_solidBrush);
    painter.setTransform(transform);
}

void MassHaulTask::OutlineInDevice(QPainter& painter, const QTransform& transform) const
{
    const QTransform drawing = MakeDrawingTransform();
    painter.resetTransform();
    const QRect bounds = GetPaintBounds(painter);
    if (bounds.isEmpty()) {
        painter.setTransform(transform);
        return;
    }
    std::vector<QRect> edges;
    for (const QPolygonF& polygon : m_amountPolygons) {
        AppendOutlineEdges(edges, polygon, drawing, transform, bounds);
    }
    if (!edges.empty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_outlinePen.brush());
        painter.drawRects(edges.data(), static_cast<int>(edges.size()));
    }
    painter.setTransform(transform);
}

void MassHaulTask::DrawLabels(QPainter& painter) const
{
    if (m_label.isEmpty()) {
        return;
    }
    const QTransform transform = painter.transform();
    const QTransform drawing = MakeDrawingTransform();
    bool prepared = false;
    for (const QPolygonF& polygon : m_amountPolygons) {
        // DrawFittedText leaves out boxes without 2 pixels to spare on each side: so does a
        // guess from the bounds, before the font is set up.
        constexpr double kNoRoom = 4.0 - 1e-6;
        const QRectF guess = transform.mapRect(drawing.mapRect(polygon.boundingRect()));
        if (guess.width() <= kNoRoom || guess.height() <= kNoRoom) {
            continue;
        }
        if (!prepared) {
            painter.save();
            painter.resetTransform();
            painter.setFont(m_labelFont);
            painter.setPen(m_labelColor);
            prepared = true;
        }
        const QPolygonF mapped = transform.map(drawing.map(polygon));
        DrawFittedText(painter, mapped.boundingRect(), m_label, Qt::transparent, Qt::white);
    }
    if (prepared) {
        painter.restore();
    }
}

void MassHaulTask::ReadLook(const MassHaulView& view, const domain::Material* material)
{
    // A task without material takes its colour from the task itself.
    const domain::Object& colourSource = material != nullptr ? static_cast<const domain::Object&>(*material)
                                                             : static_cast<const domain::Object&>(*m_task);
    m_solidBrush = GetObjectBrush(colourSource, 1.0);
    // The hatch keeps the transform that the last geometry update gave it.
    const QTransform hatchTransform = m_patternBrush.transform();
    m_patternBrush = m_solidBrush;
    m_patternBrush.setStyle(Qt::DiagCrossPattern);
    m_patternBrush.setTransform(hatchTransform);
    ItemLabel label = view.ShowsTaskLabels() ? MakeItemLabel(*m_task, view) : ItemLabel();
    m_label = std::move(label.text);
    m_labelReadsOnlyTask = label.readsOnlyItsObject;
    m_labelColor = GetObjectFontColor(*m_task);
    m_labelFont = GetObjectFont(*m_task);
}

void MassHaulTask::RefreshLook(const MassHaulView& view, bool objectChanged)
{
    if (m_toolTip) {
        m_toolTip.reset();
        setToolTip(QString());
    }
    // Font, colours and fill read the task and its material alone.
    if (!objectChanged && m_labelReadsOnlyTask) {
        return;
    }
    const QColor fill = m_solidBrush.color();
    const QString label = m_label;
    const QColor labelColor = m_labelColor;
    const QFont labelFont = m_labelFont;
    ReadLook(view, m_task->GetMaterial());
    if (m_solidBrush.color() != fill || m_label != label || m_labelColor != labelColor || m_labelFont != labelFont) {
        update();
    }
}

QString MassHaulTask::GetToolTip() const
{
    if (!m_toolTip) {
        m_toolTip = MakeTaskToolTip(*m_task);
    }
    return *m_toolTip;
}

void MassHaulTask::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    if (const QString text = GetToolTip(); !text.isEmpty()) {
        setToolTip(text);
    }
    MassHaulItem::hoverMoveEvent(event);
}

void MassHaulTask::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    RunBehindBarrier([this] {
        if (GetViewDialogs().objectDialog) {
            GetViewDialogs().objectDialog(const_cast<domain::Task&>(*m_task), GetSceneWidget());
        }
    });
}

}  // namespace mw::gui
