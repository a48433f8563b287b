/*
 * Lays out, draws and hit-tests the line between two task items. UpdateGeometry asks the
 * predecessor for the points and keeps the line and arrow in device pixels, but the bounding
 * rectangle in item coordinates. It also records the geometry revisions of the task items, by
 * which KeepsGeometryUnder later decides whether the layout still holds; if so, OnGeometryKept
 * merely shifts the paths. The hit-test shape is derived from the same paths on demand, so paths,
 * transform and shape must change together.
 */
#include "gui/graphics/DependencyGraphicsItem.h"

#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <QPainterPathStroker>

#include "domain/locations/Material.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/ItemDialogs.h"
#include "gui/graphics/TaskItem.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui {

namespace {

/// The width of the band around a line that hovering and clicks hit, in device pixels.
constexpr double kHitWidth = 5.0;

QString EscapedName(const domain::Object* object)
{
    return object != nullptr ? QString::fromStdString(object->GetName()).toHtmlEscaped() : QString();
}

// Accepts a null task, so a dependency lacking one of its tasks gives a null item instead of a
// lookup.
TaskItem* TaskItemOf(const GraphicalView& view, const domain::Task* task)
{
    return task != nullptr ? view.GetTaskItem(task) : nullptr;
}

}  // namespace

DependencyGraphicsItem::DependencyGraphicsItem(GraphicalView& view, TaskItem* predecessor, TaskItem* successor,
                                               int type, int hardness, const domain::Dependency* dependency,
                                               QGraphicsItem* parent, bool follow)
    : GraphicsItem(view.HasScene() ? &view.GetSceneWidget() : nullptr, parent),
      m_view(view),
      m_dependency(dependency),
      m_predecessor(predecessor),
      m_successor(successor),
      m_type(type),
      m_hardness(hardness)
{
    setAcceptHoverEvents(true);
    setFlag(ItemIsSelectable, true);
    SetMargin(5);
    SetGeometryDeferred(true);
    if (follow) {
        Follow(m_predecessor);
        Follow(m_successor);
    }
}

// Hardness is 2 (solid) or 0 (dotted) here; 1 is left to material pairs, which have no dependency
// object.
DependencyGraphicsItem::DependencyGraphicsItem(GraphicalView& view, const domain::Dependency& dependency,
                                               QGraphicsItem* parent)
    : DependencyGraphicsItem(view, TaskItemOf(view, dependency.GetPredecessor()),
                             TaskItemOf(view, dependency.successor()), static_cast<int>(dependency.type()),
                             dependency.hard() ? 2 : 0, &dependency, parent)
{
}

DependencyGraphicsItem::~DependencyGraphicsItem() = default;

// Passing this as the context ends the connection when either item is destroyed, and lets
// SetSuccessor find it by receiver when it disconnects.
void DependencyGraphicsItem::Follow(TaskItem* item)
{
    if (item != nullptr) {
        connect(item, &TaskItem::Moved, this, [this] { UpdateGeometry(); });
    }
}

void DependencyGraphicsItem::SetSuccessor(TaskItem* successor)
{
    if (successor != m_successor) {
        if (m_successor != nullptr) {
            disconnect(m_successor, &TaskItem::Moved, this, nullptr);
        }
        m_successor = successor;
        if (m_successor != m_predecessor) {
            Follow(m_successor);
        }
    }
    // Runs even for an unchanged successor: without one the line ends at the mouse, which may have
    // moved since the last call.
    UpdateGeometry();
}

// Everything derived from the old layout is dropped first, so an early return cannot leave a stale
// line, rectangle or shape behind. Without a predecessor the item ends up empty, with a shape that
// is already set and needs no stroking.
void DependencyGraphicsItem::UpdateGeometry(const QTransform& transform)
{
    m_linePath = QPainterPath();
    m_arrowPath = QPainterPath();
    m_shape.reset();
    m_rect = QRectF();
    m_transform = transform;
    if (m_predecessor == nullptr) {
        m_shape = QPainterPath();
        return;
    }
    // The line starts and ends at the tasks' geometry, which may lag behind off screen.
    m_predecessor->EnsureGeometry();
    // Read after EnsureGeometry, so that the number belongs to the geometry the line is laid out
    // against.
    m_predecessorRevision = m_predecessor->GetGeometryRevision();
    if (m_successor != nullptr) {
        m_successor->EnsureGeometry();
        m_successorRevision = m_successor->GetGeometryRevision();
    }
    const std::vector<QPointF> points =
        m_predecessor->MakeDependencyLine(transform, m_successor, static_cast<domain::DependencyType>(m_type),
                                          static_cast<domain::DependencyHardness>(m_hardness));
    m_linePath = MakeRoundedPath(points, 40.0);
    m_arrowPath = MakeArrowHead(points, 5.0);
    // The band's bounds: a round-capped stroke reaches half its width beyond the line.
    if (!m_linePath.isEmpty()) {
        const QRectF device = m_linePath.boundingRect().adjusted(-kHitWidth / 2, -kHitWidth / 2, kHitWidth / 2, kHitWidth / 2) | m_arrowPath.boundingRect();
        // The band has a fixed width in pixels, so its size in the scene depends on the zoom: at
        // 0.5 pixels per scene unit, the margin of 2.5 pixels becomes 5 units.
        m_rect = mapFromScene(transform.inverted().mapRect(device)).boundingRect();
    }
}

QRectF DependencyGraphicsItem::GetRect() const
{
    return m_rect;
}

// Without both task items the answer is false, so a line that ends at the mouse is laid out anew.
// The null tests must come first, as the revisions are checked through the pointers.
bool DependencyGraphicsItem::KeepsGeometryUnder(const QTransform& last, const QTransform& transform) const
{
    return m_predecessor != nullptr && m_successor != nullptr && GraphicsItem::KeepsGeometryUnder(last, transform) &&
           m_predecessor->IsKeptSince(m_predecessorRevision, transform) &&
           m_successor->IsKeptSince(m_successorRevision, transform);
}

// Correct only for transforms that differ by a translation: if dx goes from 100 to 130, both paths
// move 30 pixels to the right. The rectangle and a shape already built are in item coordinates and
// stay as they are.
void DependencyGraphicsItem::OnGeometryKept(const QTransform& last, const QTransform& transform)
{
    // The line and its arrow are drawn in device pixels; the hit-test band is stroked there.
    const double dx = transform.dx() - last.dx();
    const double dy = transform.dy() - last.dy();
    m_linePath.translate(dx, dy);
    m_arrowPath.translate(dx, dy);
    // shape() may stroke the shifted paths later and maps them back with this transform; the old
    // one would place the band off by the shift.
    m_transform = transform;
}

// Stroking in device pixels keeps the band 5 pixels wide at any zoom; the result is then mapped
// through the scene into item coordinates. The cache lasts until UpdateGeometry resets it.
QPainterPath DependencyGraphicsItem::shape() const
{
    if (!m_shape) {
        QPainterPathStroker stroker;
        stroker.setWidth(kHitWidth);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        QPainterPath device = stroker.createStroke(m_linePath);
        device.addPath(m_arrowPath);
        m_shape = mapFromScene(m_transform.inverted().map(device));
    }
    return *m_shape;
}

bool DependencyGraphicsItem::contains(const QPointF& point) const
{
    return boundingRect().contains(point) && shape().contains(point);
}

void DependencyGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    Qt::PenStyle style = Qt::SolidLine;
    if (m_hardness == 0) {
        style = Qt::DotLine;
    } else if (m_hardness == 1) {
        style = Qt::DashLine;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The paths are already in device pixels; the item's transform would be applied to them a
    // second time.
    painter->resetTransform();
    painter->setPen(QPen(QBrush(m_color), 1.0, style, Qt::SquareCap, Qt::BevelJoin));
    // With a brush set, drawPath would also fill the area enclosed by the bends of the open line.
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(m_linePath);
    painter->setBrush(m_color);
    // The arrow head is filled without an outline, so the dots or dashes of the line's pen do not
    // show on it.
    painter->setPen(Qt::NoPen);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawPath(m_arrowPath);
    painter->restore();
}

// A material pair gets its own text with the delay, left blank unless both tasks have a material.
// Otherwise the dependency's properties are shown, and an item without a dependency has no
// tooltip.
QString DependencyGraphicsItem::MakeToolTipText() const
{
    const domain::Task* predecessor = m_predecessor != nullptr ? &m_predecessor->GetTask() : nullptr;
    const domain::Task* successor = m_successor != nullptr ? &m_successor->GetTask() : nullptr;
    if (m_hardness == 1 && predecessor != nullptr && successor != nullptr) {
        const domain::Material* from = predecessor->GetMaterial();
        const domain::Material* to = successor->GetMaterial();
        QString delay;
        if (from != nullptr && to != nullptr) {
            delay = ToString(to->GetPredecessorDelay(*from), nullptr).toHtmlEscaped();
        }
        return QStringLiteral("<p style='white-space: pre'><b>%1 &rarr; %2</b></p><p style='white-space: "
                              "pre'>Material: %3 &rarr; %4<br/>Delay: %5</p>")
            .arg(EscapedName(predecessor), EscapedName(successor), EscapedName(from), EscapedName(to), delay);
    }
    if (m_dependency != nullptr) {
        // MakeToolTip escapes the title, so the arrow is the character itself, not an entity.
        const auto name = [](const domain::Object* object) {
            return object != nullptr ? QString::fromStdString(object->GetName()) : QString();
        };
        const QString title = QStringLiteral("%1 %2 %3").arg(name(predecessor), QChar(0x2192), name(successor));
        return MakeToolTip(*m_dependency,
                           {QStringLiteral("type"), QStringLiteral("delay"), QStringLiteral("min"),
                            QStringLiteral("hard")},
                           title);
    }
    return QString();
}

void DependencyGraphicsItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // Built anew on every move, so the tooltip follows changes to the tasks. Qt does not support
    // exceptions leaving an event handler, hence the barrier around the domain calls.
    RunBehindBarrier([&] { setToolTip(MakeToolTipText()); });
    GraphicsItem::hoverMoveEvent(event);
}

void DependencyGraphicsItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    // The line being drawn and a material pair have no object to open, so a double click on them
    // does nothing.
    if (m_dependency == nullptr) {
        return;
    }
    OpenObjectDialogLater(*m_dependency);
}

}  // namespace mw::gui
