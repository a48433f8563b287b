/*
 * Draws a polygon, hit-tests it and lets its points be moved, added and removed with the mouse.
 * The item works on m_points, its own copy of the corners. UpdateGeometry derives from that copy
 * the pixel polygon to paint and the two paths used for hits, so it has to run after m_points
 * changes. Hovering near an edge offers an insertion point, a press puts it into the copy, and
 * CommitMove writes the whole list to the presentation object in one transaction.
 */
#include "gui/graphics/PolygonGraphicsItem.h"

#include <boost/numeric/conversion/cast.hpp>

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>

#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "presentation/graphics/Polygon.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// Width in pixels of the band along the outline that counts as a hit.
constexpr double kOutlineBand = 9.0;

}  // namespace

PolygonGraphicsItem::PolygonGraphicsItem(presentation::Polygon* polygon, SceneWidget* sceneWidget,
                                         QGraphicsItem* parent)
    : GraphicsObjectItem(polygon, sceneWidget, parent), m_polygon(polygon), m_points(ToQPolygonF(polygon->points()))
{
    setFlag(ItemIsFocusable);
}

PolygonGraphicsItem::PolygonGraphicsItem(const QPolygonF& points, SceneWidget* sceneWidget, QGraphicsItem* parent)
    : GraphicsObjectItem(nullptr, sceneWidget, parent), m_points(points)
{
    setFlag(ItemIsFocusable);
}

PolygonGraphicsItem::~PolygonGraphicsItem() = default;

void PolygonGraphicsItem::SetPolygon(const QPolygonF& points)
{
    m_points = points;
}

void PolygonGraphicsItem::SetInsertPoint(const QPointF& point, int index)
{
    // hoverMoveEvent withdraws the offer on each pointer step, so while none stands the repeated
    // call ends here without a repaint.
    if (point == m_insertPoint && index == m_insertIndex) {
        return;
    }
    m_insertPoint = point;
    m_insertIndex = index;
    update();
}

void PolygonGraphicsItem::UpdateGeometry(const QTransform& t)
{
    GraphicsObjectItem::UpdateGeometry(t);
    m_fillPath = QPainterPath();
    m_fillPath.addPolygon(m_points);
    m_viewPolygon = t.map(m_points);
    QPainterPath outline;
    outline.addPolygon(m_viewPolygon);
    QPainterPathStroker stroker;
    stroker.setWidth(kOutlineBand);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The band is stroked in view pixels and mapped back, so its width on screen does not follow
    // the zoom: at scale 2 the 9 pixels become 4.5 units of m_points. For a transform that cannot
    // be inverted, inverted() returns the identity.
    m_strokePath = t.inverted().map(stroker.createStroke(outline));
}

QRectF PolygonGraphicsItem::GetRect() const
{
    return m_handleBounds | m_points.boundingRect();
}

int PolygonGraphicsItem::GetPointCount() const
{
    return boost::numeric_cast<int>(m_points.size());
}

QPointF PolygonGraphicsItem::GetPoint(int index) const
{
    return m_points[index];
}

void PolygonGraphicsItem::MovePoint(int index, const QPointF& delta, const QPoint&)
{
    // The paths and the pixel polygon keep the old shape until the next UpdateGeometry.
    m_points[index] += delta;
}

void PolygonGraphicsItem::CommitMove() const
{
    ASSERT_MSG(m_polygon != nullptr, "m_polygon");
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // Stores an inserted point too, since mousePressEvent adds it to m_points alone.
    m_polygon->points.Set(ToPointVector(m_points));
    transaction.Commit(tr("Move polygon"));
}

void PolygonGraphicsItem::RemovePoint(int index)
{
    ASSERT_MSG(m_polygon != nullptr, "m_polygon");
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // Changes the object alone; m_points still holds the point afterwards.
    m_polygon->RemovePoint(index);
    transaction.Commit(tr("Delete polygon point"));
}

QPainterPath PolygonGraphicsItem::shape() const
{
    return m_fillPath;
}

bool PolygonGraphicsItem::contains(const QPointF& point) const
{
    return GraphicsObjectItem::contains(point) || m_strokePath.contains(point);
}

void PolygonGraphicsItem::PaintPolygon(QPainter& painter) const
{
    painter.save();
    SetupPainter(painter);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.resetTransform();
    // The points are already in pixels, hence the reset transform. Odd-even is also the default
    // rule of m_fillPath, so the gaps of a self-crossing figure are left out of shape() as well.
    painter.drawPolygon(m_viewPolygon, Qt::OddEvenFill);
    painter.restore();
    if (isSelected() && m_insertIndex != -1 && m_dragMode == DragMode::None) {
        painter.save();
        painter.resetTransform();
        painter.setPen(QColor(Qt::gray));
        painter.setBrush(Qt::NoBrush);
        const QPointF p = GetViewTransform().map(m_insertPoint);
        painter.drawRect(QRectF(p - QPointF(4.5, 4.5), p + QPointF(4.5, 4.5)));
        painter.restore();
    }
}

void PolygonGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    PaintPolygon(*painter);
    GraphicsObjectItem::paint(painter, option, widget);
}

void PolygonGraphicsItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    SetInsertPoint(QPointF(), -1);
    const int n = static_cast<int>(m_points.size());
    if (isSelected() && !FindHandleAt(event->scenePos(), nullptr)) {
        for (int i = 0; i < n; ++i) {
            const QLineF edge(m_points[i], m_points[(i + 1) % n]);
            if (const std::optional<QPointF> point = FindPointOnEdge(event->scenePos(), edge)) {
                // Edge i ends at the point after i, so the new point goes in at i + 1. With four
                // points the closing edge from 3 to 0 yields index 4, which appends.
                SetInsertPoint(*point, i + 1);
                break;
            }
        }
    }
    if (m_insertIndex == -1) {
        GraphicsObjectItem::hoverMoveEvent(event);
    } else {
        setCursor(Qt::CrossCursor);
    }
}

void PolygonGraphicsItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    unsetCursor();
    SetInsertPoint(QPointF(), -1);
}

void PolygonGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_insertIndex != -1) {
        // The point must be in the list, with the geometry rebuilt, before the base handles the
        // press and starts to drag it.
        m_points.insert(m_insertIndex, m_insertPoint);
        m_pointInserted = true;
        UpdateGeometry();
    }
    GraphicsObjectItem::mousePressEvent(event);
}

}  // namespace mw::gui
