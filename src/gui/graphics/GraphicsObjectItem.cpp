/*
 * Holds the geometry and mouse handling shared by the items of drawn objects, which supply their
 * points through GetPoint, MovePoint and CommitMove. UpdateGeometry turns those points into square
 * handles, and painting, hit tests and hovering then read the stored squares, so it has to run
 * again after points or the view transform change. A press chooses between dragging one point and
 * dragging the selection, moves apply the step since the previous event, and the release writes
 * the result into the objects. During a drag only the items change, not the objects behind them.
 * The movable flag doubles as the unlocked state that painting and the mouse handlers test.
 */
#include "gui/graphics/GraphicsObjectItem.h"

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/GraphicsObject.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

// Side of a handle in device pixels; its size in the scene depends on the zoom.
constexpr int kHandleSize = 9;
constexpr double kEdgeDistance = 4.5;

}  // namespace

// Without an object the item gets a white fill, a black stroke of width 0 and full opacity. This
// class reads the object's style here only, so a later change of it does not reach the copied
// brushes by itself.
GraphicsObjectItem::GraphicsObjectItem(presentation::GraphicsObject* object, SceneWidget* sceneWidget,
                                       QGraphicsItem* parent)
    : GraphicsItem(sceneWidget, parent), m_object(object)
{
    m_brush = QBrush(object != nullptr ? ToQColor(object->color().GetValue(), true) : QColor(Qt::white));
    m_penBrush = QBrush(object != nullptr ? ToQColor(object->strokeColor().GetValue(), true) : QColor(Qt::black));
    m_penWidth = object != nullptr ? object->strokeWidth() : 0.0;
    setAcceptHoverEvents(true);
    SetLocked(object != nullptr && object->locked());
    setOpacity(object != nullptr ? object->opacity() : 1.0);
    SetMargin(5);
}

GraphicsObjectItem::~GraphicsObjectItem() = default;

// Shifts the points one by one. A subclass whose MovePoint also drags neighbouring points along
// must override this, or those neighbours would receive the delta more than once.
void GraphicsObjectItem::Move(const QPointF& delta, const QPoint& screenDelta)
{
    for (int i = 0; i < GetPointCount(); ++i) {
        MovePoint(i, delta, screenDelta);
    }
}

presentation::GraphicsObject* GraphicsObjectItem::GetGraphicsObject() const
{
    return m_object;
}

void GraphicsObjectItem::RemovePoint(int) {}

QRectF GraphicsObjectItem::GetSceneRect() const
{
    const int count = GetPointCount();
    // Fewer than two points span nothing: the result is an empty rect at the origin, not at the
    // single point.
    if (count < 2) {
        return QRectF(0.0, 0.0, 0.0, 0.0);
    }
    // The first two points may come in any order; normalized makes width and height non-negative,
    // which the min and max steps below rely on.
    QRectF r = QRectF(GetPoint(0), GetPoint(1)).normalized();
    for (int i = 2; i < count; ++i) {
        const QPointF p = GetPoint(i);
        r.setLeft(std::min(r.left(), p.x()));
        r.setTop(std::min(r.top(), p.y()));
        r.setRight(std::max(r.right(), p.x()));
        r.setBottom(std::max(r.bottom(), p.y()));
    }
    // A straight line still gives a rect with area, so that zooming to it shows its length.
    if (!(r.width() == 0.0 && r.height() == 0.0)) {
        // A vertical line from (10, 0) to (10, 40) becomes the square from (-10, 0) to (30, 40),
        // with the line in its middle. Points that all coincide have neither width nor height and
        // stay as they are.
        if (utils::AreEqual(r.width(), 0.0)) {
            r = QRectF(r.x() - r.height() / 2.0, r.y(), r.width() + r.height(), r.height());
        }
    }
    if (!(r.width() == 0.0 && r.height() == 0.0)) {
        // The same for a horizontal line: (0, 5) to (30, 5) becomes the square from (0, -10) to
        // (30, 20).
        if (utils::AreEqual(r.height(), 0.0)) {
            r = QRectF(r.x(), r.y() - r.width() / 2.0, r.width(), r.height() + r.width());
        }
    }
    return r;
}

// Rebuilds the handles in scene coordinates and their common bounds in item coordinates. With
// handles off the bounds stay null, and the old squares are left in m_handles.
void GraphicsObjectItem::UpdateGeometry(const QTransform& t)
{
    m_handleBounds = QRectF();
    if (!m_showHandles) {
        return;
    }
    const int n = GetPointCount();
    // Has to precede the cast to size_t below, where a negative count would wrap to a huge size.
    if (n < 0) {
        throw std::bad_cast();
    }
    m_handles.resize(static_cast<std::size_t>(n));
    const QTransform inverse = t.inverted();
    for (int i = 0; i < n; ++i) {
        // The square is laid out in device pixels and mapped back, so it looks equally large at
        // any zoom. A point at device (100, 50) gets the square from (96, 46) to (105, 55); at a
        // scale of 2 that covers 4.5 scene units.
        const QPointF p = t.map(GetPoint(i));
        const QRectF square(p.x() - 4.0, p.y() - 4.0, kHandleSize, kHandleSize);
        m_handles[static_cast<std::size_t>(i)] = inverse.mapRect(square);
        m_handleBounds |= mapRectFromScene(m_handles[static_cast<std::size_t>(i)]);
    }
}

QRectF GraphicsObjectItem::GetRect() const
{
    return m_handleBounds;
}

// Clearing the selectable flag also deselects a selected item. Accepting no buttons lets a press
// pass through to whatever lies beneath a locked item.
void GraphicsObjectItem::SetLocked(bool locked)
{
    setFlag(ItemIsSelectable, !locked);
    setFlag(ItemIsMovable, !locked);
    setAcceptedMouseButtons(locked ? Qt::NoButton : Qt::AllButtons);
}

bool GraphicsObjectItem::FindHandleAt(const QPointF& scenePos, int* index) const
{
    if (!m_showHandles) {
        return false;
    }
    // Points may have been added or removed since the last UpdateGeometry, so the search stays
    // within both counts.
    const int count = std::min<int>(GetPointCount(), static_cast<int>(m_handles.size()));
    for (int i = 0; i < count; ++i) {
        if (m_handles[static_cast<std::size_t>(i)].contains(scenePos)) {
            if (index != nullptr) {
                *index = i;
            }
            return true;
        }
    }
    if (index != nullptr) {
        *index = -1;
    }
    return false;
}

// Projects the position onto the edge in device coordinates, so the reach is the same at any zoom.
// For an edge from (0, 0) to (10, 0) and a position (4, 3), s is 0.4 and the nearest point (4, 0)
// is 3 away, a hit. The result is mapped back to the scene.
std::optional<QPointF> GraphicsObjectItem::FindPointOnEdge(const QPointF& scenePos, const QLineF& edge) const
{
    const QTransform& t = GetViewTransform();
    const QPointF p = t.map(scenePos);
    const QPointF a = t.map(edge.p1());
    const QPointF b = t.map(edge.p2());
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    double s = 0.0;
    // An edge without length would divide by zero; s stays 0 and its start point is tested. The
    // clamp keeps the result between the end points: a position at (13, 0) on the edge above
    // yields (10, 0).
    if (!utils::AreEqual(length2, 0.0)) {
        s = std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0);
    }
    const QPointF c = a + s * ab;
    if (std::hypot(p.x() - c.x(), p.y() - c.y()) < kEdgeDistance) {
        return t.inverted().map(c);
    }
    return std::nullopt;
}

bool GraphicsObjectItem::contains(const QPointF& point) const
{
    if (QGraphicsItem::contains(point)) {
        return true;
    }
    // The squares reach beyond the shape and are stored in scene coordinates, so the item's local
    // point has to be mapped first.
    const QPointF scenePoint = mapToScene(point);
    return std::any_of(m_handles.begin(), m_handles.end(), [&](const QRectF& h) { return h.contains(scenePoint); });
}

void GraphicsObjectItem::SetupPainter(QPainter& painter) const
{
    painter.setOpacity(effectiveOpacity());
    painter.setPen(QPen(m_penBrush, m_penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    if (m_brush.style() == Qt::TexturePattern) {
        QBrush brush = m_brush;
        // Cancels the painter's transform for the texture, so that its pattern keeps its size and
        // does not scale with the view.
        brush.setTransform(brush.transform() * painter.worldTransform().inverted());
        painter.setBrush(brush);
    } else {
        painter.setBrush(m_brush);
    }
}

bool GraphicsObjectItem::HasHandlesToDraw() const
{
    // Handles never reach paper or exported images.
    return isSelected() && flags().testFlag(ItemIsMovable) && m_showHandles &&
           (GetSceneWidget() == nullptr || !GetSceneWidget()->IsPrinting());
}

void GraphicsObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!HasHandlesToDraw()) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // A pen of width 0 is cosmetic: one device pixel wide whatever the transform.
    painter->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setCompositionMode(QPainter::CompositionMode_Xor);
    // Replaces the item's own transform, because the handles are in scene coordinates.
    painter->setTransform(GetViewTransform());
    if (painter->brush().style() == Qt::NoBrush) {
        // Without a fill the engine strokes the rects one after the other, as separate
        // calls would, and spares the per-call set-up of the handles.
        painter->drawRects(m_handles.data(), static_cast<int>(m_handles.size()));
    } else {
        for (const QRectF& handle : m_handles) {
            painter->drawRects(&handle, 1);
        }
    }
    painter->restore();
}

void GraphicsObjectItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    if (!flags().testFlag(ItemIsMovable)) {
        return;
    }
    const bool onHandle = isSelected() && FindHandleAt(event->scenePos(), nullptr);
    setCursor(onHandle ? Qt::CrossCursor : Qt::SizeAllCursor);
}

void GraphicsObjectItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    unsetCursor();
}

void GraphicsObjectItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!flags().testFlag(ItemIsMovable)) {
        return;
    }
    m_pressScenePos = m_lastScenePos = event->scenePos();
    m_pressScreenPos = m_lastScreenPos = event->screenPos();
    if (isSelected() && m_showHandles) {
        // FindHandleAt also writes -1 to m_dragIndex on a miss, so no index of an earlier drag
        // survives into a move of the whole selection.
        if (FindHandleAt(event->scenePos(), &m_dragIndex)) {
            m_dragMode = DragMode::MovePoint;
            return;
        }
    }
    m_dragMode = DragMode::MoveItems;
}

void GraphicsObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!flags().testFlag(ItemIsMovable)) {
        return;
    }
    const QPointF delta = event->scenePos() - m_lastScenePos;
    const QPoint screenDelta = event->screenPos() - m_lastScreenPos;
    switch (m_dragMode) {
    case DragMode::MovePoint:
        MovePoint(m_dragIndex, delta, screenDelta);
        UpdateGeometry();
        break;
    case DragMode::MoveItems: {
        std::vector<GraphicsObjectItem*> items;
        // Moves what is selected, which includes this item only if it is selected itself; items of
        // other kinds in the selection are skipped.
        for (QGraphicsItem* selected : scene()->selectedItems()) {
            if (auto* item = dynamic_cast<GraphicsObjectItem*>(selected)) {
                items.push_back(item);
            }
        }
        for (GraphicsObjectItem* item : items) {
            item->Move(delta, screenDelta);
            item->UpdateGeometry();
        }
        break;
    }
    case DragMode::None:
        return;
    }
    // Deltas are relative to the previous event, so the positions must advance after each applied
    // step or the movement would add up repeatedly.
    m_lastScenePos = event->scenePos();
    m_lastScreenPos = event->screenPos();
}

void GraphicsObjectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!flags().testFlag(ItemIsMovable)) {
        return;
    }
    // The mode is cleared before anything else, so every way out below leaves the drag ended.
    const DragMode mode = m_dragMode;
    m_dragMode = DragMode::None;
    // A release exactly where the press was is a click: on a handle it asks for the point's
    // removal, elsewhere it does nothing. A press that inserted a point has something to write
    // even without movement, so it goes on to the commit.
    if (event->scenePos() == m_pressScenePos && !m_pointInserted) {
        if (mode == DragMode::MovePoint) {
            RemovePoint(m_dragIndex);
        }
        return;
    }
    if (mode == DragMode::None) {
        return;
    }
    // One transaction spans all selected items, so the whole drag is a single step.
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (QGraphicsItem* selected : scene()->selectedItems()) {
        if (const auto* item = dynamic_cast<const GraphicsObjectItem*>(selected)) {
            item->CommitMove();
        }
    }
    transaction.Commit(tr("Move objects"));
}

}  // namespace mw::gui
