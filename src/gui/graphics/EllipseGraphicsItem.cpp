/*
 * Shows an ellipse in the scene, either for an existing object or as a preview during a drag. All
 * geometry lives in one corner rect: editing changes that rect alone, painting and hit-testing
 * read it, and `CommitMove` finally writes it back to the object in a transaction. Corner
 * numbering and corner moves are borrowed from `RectangleGraphicsItem`.
 */
#include "gui/graphics/EllipseGraphicsItem.h"

#include <QPainter>
#include <QPainterPath>

#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/RectangleGraphicsItem.h"
#include "presentation/graphics/Ellipse.h"
#include "utils/Exception.h"

namespace mw::gui {

EllipseGraphicsItem::EllipseGraphicsItem(presentation::Ellipse* ellipse, SceneWidget* sceneWidget,
                                         QGraphicsItem* parent)
    : GraphicsObjectItem(ellipse, sceneWidget, parent),
      m_rect(QPointF(ellipse->x1(), ellipse->y1()), QPointF(ellipse->x2(), ellipse->y2())),
      m_ellipse(ellipse)
{
}

// A preview has no object, so `m_ellipse` stays null and `CommitMove` must not be called on it.
EllipseGraphicsItem::EllipseGraphicsItem(const QRectF& rect, SceneWidget* sceneWidget, QGraphicsItem* parent)
    : GraphicsObjectItem(nullptr, sceneWidget, parent), m_rect(rect)
{
}

EllipseGraphicsItem::~EllipseGraphicsItem() = default;

void EllipseGraphicsItem::SetRect(const QRectF& rect)
{
    m_rect = rect;
    UpdateGeometry();
}

QRectF EllipseGraphicsItem::GetRect() const
{
    // Covers the handles as well as the ellipse. Normalizing matters because the corners may be
    // stored in reverse order.
    return m_handleBounds | m_rect.normalized();
}

int EllipseGraphicsItem::GetPointCount() const
{
    return 4;
}

QPointF EllipseGraphicsItem::GetPoint(int index) const
{
    return RectangleGraphicsItem::GetCorner(m_rect, index);
}

void EllipseGraphicsItem::MovePoint(int index, const QPointF& delta, const QPoint&)
{
    RectangleGraphicsItem::MoveCorner(m_rect, index, delta);
}

void EllipseGraphicsItem::Move(const QPointF& delta, const QPoint&)
{
    m_rect.translate(delta);
}

void EllipseGraphicsItem::CommitMove() const
{
    ASSERT_MSG(m_ellipse != nullptr, "m_ellipse");
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_ellipse->x1.Set(m_rect.left());
    m_ellipse->y1.Set(m_rect.top());
    // A negative width survives the round trip: with left 10 and width -4, `x1` becomes 10 and
    // `x2` becomes 6, so the corners keep their order.
    m_ellipse->x2.Set(m_rect.left() + m_rect.width());
    m_ellipse->y2.Set(m_rect.top() + m_rect.height());
    transaction.Commit(tr("Move ellipse"));
}

QPainterPath EllipseGraphicsItem::shape() const
{
    QPainterPath path;
    path.addEllipse(m_rect.normalized());
    return path;
}

void EllipseGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->save();
    SetupPainter(*painter);
    // The rect is mapped to view coordinates by hand and drawn without a transform, so that
    // zooming scales the ellipse but not its pen.
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = GetViewTransform().mapRect(m_rect);
    painter->drawEllipse(r);
    // The base class paints after the restore and so gets the painter with its original transform.
    painter->restore();
    GraphicsObjectItem::paint(painter, option, widget);
}

}  // namespace mw::gui
