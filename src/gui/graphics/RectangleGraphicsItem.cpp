/*
 * Shows a rectangle in the scene and lets it be dragged whole or by a corner. MovePoint and Move
 * change just m_rect, the item's own copy, and CommitMove writes it to the presentation object in
 * one transaction. A corner dragged past the opposite edge leaves a negative width or height, so
 * the hit shape and the bounds use the normalized rect while the corner numbers keep their
 * meaning. Painting maps the rect to device pixels in DrawRect and lets the base paint after it.
 */
#include "gui/graphics/RectangleGraphicsItem.h"

#include <QPainter>
#include <QPainterPath>

#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "presentation/graphics/Rectangle.h"
#include "utils/Exception.h"

namespace mw::gui {

RectangleGraphicsItem::RectangleGraphicsItem(presentation::Rectangle* rectangle, SceneWidget* sceneWidget,
                                             QGraphicsItem* parent)
    : GraphicsObjectItem(rectangle, sceneWidget, parent),
      m_rect(QPointF(rectangle->x1(), rectangle->y1()), QPointF(rectangle->x2(), rectangle->y2())),
      m_rectangle(rectangle)
{
}

RectangleGraphicsItem::RectangleGraphicsItem(const QRectF& rect, SceneWidget* sceneWidget, QGraphicsItem* parent)
    : GraphicsObjectItem(nullptr, sceneWidget, parent), m_rect(rect)
{
}

RectangleGraphicsItem::~RectangleGraphicsItem() = default;

void RectangleGraphicsItem::SetRect(const QRectF& rect)
{
    m_rect = rect;
    UpdateGeometry();
}

QPointF RectangleGraphicsItem::GetCorner(const QRectF& rect, int index)
{
    switch (index) {
    case 0:
        return rect.topLeft();
    case 1:
        return rect.topRight();
    case 2:
        return rect.bottomRight();
    case 3:
        return rect.bottomLeft();
    default:
        ASSERT_MSG(false, "false");
    }
    return {};
}

// Moves the two edges that meet in the corner and leaves the others, without normalizing: corner 0
// of a rect from (0, 0) to (10, 5) moved by (12, 0) puts the left edge at 12 and makes the width
// -2.
void RectangleGraphicsItem::MoveCorner(QRectF& rect, int index, const QPointF& delta)
{
    ASSERT_MSG(index >= 0 && index <= 3, "false");
    if (index == 0 || index == 3) {
        rect.setLeft(rect.left() + delta.x());
    } else {
        rect.setRight(rect.right() + delta.x());
    }
    if (index == 0 || index == 1) {
        rect.setTop(rect.top() + delta.y());
    } else {
        rect.setBottom(rect.bottom() + delta.y());
    }
}

QRectF RectangleGraphicsItem::GetRect() const
{
    return m_handleBounds | m_rect.normalized();
}

int RectangleGraphicsItem::GetPointCount() const
{
    return 4;
}

QPointF RectangleGraphicsItem::GetPoint(int index) const
{
    return GetCorner(m_rect, index);
}

void RectangleGraphicsItem::MovePoint(int index, const QPointF& delta, const QPoint&)
{
    MoveCorner(m_rect, index, delta);
}

void RectangleGraphicsItem::Move(const QPointF& delta, const QPoint&)
{
    m_rect.translate(delta);
}

void RectangleGraphicsItem::CommitMove() const
{
    // A preview has no object to write to, so it must not get here.
    ASSERT_MSG(m_rectangle != nullptr, "m_rectangle");
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_rectangle->x1.Set(m_rect.left());
    m_rectangle->y1.Set(m_rect.top());
    // Left plus width is the right edge as dragged, so after a flip x2 is stored smaller than x1.
    m_rectangle->x2.Set(m_rect.left() + m_rect.width());
    m_rectangle->y2.Set(m_rect.top() + m_rect.height());
    transaction.Commit(tr("Move rectangle"));
}

QPainterPath RectangleGraphicsItem::shape() const
{
    QPainterPath path;
    path.addRect(m_rect.normalized());
    return path;
}

void RectangleGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->save();
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, true);
    DrawRect(*painter);
    painter->restore();
    GraphicsObjectItem::paint(painter, option, widget);
}

bool RectangleGraphicsItem::IsDrawnInRuns() const
{
    return !HasHandlesToDraw() && m_brush.style() != Qt::TexturePattern;
}

void RectangleGraphicsItem::DrawRect(QPainter& painter) const
{
    SetupPainter(painter);
    // The painter carries no transform here, so the rect is mapped by hand and the painter does
    // not scale the pen with the zoom.
    const QRectF r = GetViewTransform().mapRect(m_rect);
    painter.drawRects(&r, 1);
}

}  // namespace mw::gui
