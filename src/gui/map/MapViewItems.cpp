/*
 * Draws intersections and task labels whose positions are in scene coordinates but whose sizes are
 * in pixels. To combine the two, each UpdateGeometry maps the position to pixels with the view
 * transform, lays out the shape there and maps it back to the scene. The stored shapes thus fit
 * one transform and must be recomputed when the zoom changes. Painting and hit testing only read
 * these stored shapes. Intersections stay where their stations put them, whereas a task box can be
 * dragged, and CommitMove writes its place to the task.
 */
#include "gui/map/MapViewItems.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/tasks/Task.h"
#include "geometry/Point.h"
#include "geometry/Polygon.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/views/SceneWidget.h"
#include "gui/views/ViewDialogs.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// This and the head sizes are in pixels, since the band is laid out after the view transform has
// been applied.
constexpr double kBandWidth = 5.0;
constexpr double kHeadLength = 10.0;
// Measured from the axis to one side, so a full head is 10 pixels wide at its base.
constexpr double kHeadThickness = 5.0;
/// Dash and gap in multiples of the band width.
constexpr double kDash = 3.0;
constexpr double kGap = 1.0;

/// An arrow head with its tip at `tip`, pointing along `direction` (a unit vector).
QPolygonF MakeHead(const QPointF& tip, const QPointF& direction, double length, double thickness)
{
    // The direction turned by a right angle. A tip at (10,0) pointing along (1,0) with length 10
    // and thickness 5 has its other corners at (0,5) and (0,-5). The tip is repeated at the end to
    // close the outline.
    const QPointF normal(-direction.y(), direction.x());
    const QPointF base = tip - direction * length;
    return QPolygonF({tip, base + normal * thickness, base - normal * thickness, tip});
}

}  // namespace

MapViewIntersection::MapViewIntersection(domain::Intersection* intersection, SceneWidget* sceneWidget,
                                         QGraphicsItem* parent)
    : GraphicsObjectItem(nullptr, sceneWidget, parent), m_intersection(intersection)
{
    // Only a one-way intersection starts round; the preview, which has no intersection, shows a
    // head at both ends.
    m_roundStart = intersection != nullptr && !intersection->twoWay();
    m_penBrush = QBrush(Qt::black, Qt::SolidPattern);
    m_penWidth = 1.0;
    m_brush = QBrush(Qt::lightGray, Qt::SolidPattern);
    m_showHandles = false;
    setFlag(ItemIsSelectable, true);
    setFlag(ItemIsMovable, false);
    if (intersection != nullptr) {
        const domain::Location* from = intersection->locationFrom();
        const domain::Location* to = intersection->locationTo();
        ASSERT(from != nullptr && to != nullptr);
        // The ends are computed once, here. The item does not follow later changes of the stations
        // or locations by itself.
        m_line = QLineF(ToQPointF(from->GetCoordinateAtStation(intersection->stationFrom())),
                        ToQPointF(to->GetCoordinateAtStation(intersection->stationTo())));
    }
    UpdateGeometry(GetViewTransform());
}

MapViewIntersection::~MapViewIntersection() = default;

void MapViewIntersection::SetLine(const QLineF& line)
{
    m_line = line;
    UpdateGeometry();
}

void MapViewIntersection::UpdateGeometry(const QTransform& t)
{
    GraphicsObjectItem::UpdateGeometry(t);
    const QPointF p1 = t.map(m_line.p1());
    const QPointF p2 = t.map(m_line.p2());
    const double length = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
    QPainterPath path;
    // Coinciding ends have no direction to divide out, so the visible path stays empty. This is
    // the case for a preview before its first SetLine.
    if (length > 0.0) {
        const QPointF u = (p2 - p1) / length;
        const QPointF n(-u.y(), u.x());
        // Short lines shrink their heads in proportion. At 12 pixels each head is 6 long and 3
        // thick, the two meet in the middle and no dash fits between them.
        const double head = std::min(kHeadLength, length / 2.0);
        const double thickness = head / kHeadLength * kHeadThickness;
        const double start = m_roundStart ? 0.0 : head;
        const double end = length - head;
        // Dashes of 15 pixels repeat every 20 and the last is cut at the head. A two-way line of
        // 100 pixels has dashes at 10-25, 30-45, 50-65 and 70-85; a one-way line begins at 0 and
        // ends with a short one at 80-90.
        for (double h = start; h < end; h += kBandWidth * (kDash + kGap)) {
            const double stop = std::min(end, h + kBandWidth * kDash);
            const QPointF a = p1 + u * h;
            const QPointF b = p1 + u * stop;
            const QPointF side = n * (kBandWidth / 2.0);
            path.addPolygon(QPolygonF({a + side, b + side, b - side, a - side, a + side}));
        }
        if (m_roundStart) {
            path.addEllipse(p1, kBandWidth / 2.0, kBandWidth / 2.0);
        } else {
            path.addPolygon(MakeHead(p1, -u, head, thickness));
        }
        path.addPolygon(MakeHead(p2, u, head, thickness));
    }
    const QTransform inverse = t.inverted();
    m_path = inverse.map(path);
    QPainterPath line;
    line.moveTo(p1);
    line.lineTo(p2);
    QPainterPathStroker stroker;
    // The clickable strip is 10 pixels wide, as wide as a full head, and runs unbroken, so a click
    // in a gap between dashes still hits.
    stroker.setWidth(std::max(kBandWidth, 2.0 * kHeadThickness));
    m_hitPath = inverse.map(stroker.createStroke(line));
    update();
}

QRectF MapViewIntersection::GetRect() const
{
    return m_handleBounds | m_path.boundingRect() | m_hitPath.boundingRect();
}

int MapViewIntersection::GetPointCount() const
{
    return 2;
}

QPointF MapViewIntersection::GetPoint(int index) const
{
    ASSERT_MSG(index == 0 || index == 1, "false");
    return index == 0 ? m_line.p1() : m_line.p2();
}

void MapViewIntersection::MovePoint(int, const QPointF&, const QPoint&) {}

void MapViewIntersection::CommitMove() const {}

QPainterPath MapViewIntersection::shape() const
{
    return m_hitPath;
}

void MapViewIntersection::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->save();
    SetupPainter(*painter);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawPath(m_path);
    painter->restore();
    GraphicsObjectItem::paint(painter, option, widget);
}

void MapViewIntersection::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    // The preview has no object to edit.
    if (m_intersection == nullptr) {
        return;
    }
    // The dialog can throw the user's cancellation, and exceptions must not pass through Qt's
    // event dispatch, hence the barrier.
    RunBehindBarrier([this] {
        if (GetViewDialogs().objectDialog) {
            GetViewDialogs().objectDialog(*m_intersection, nullptr);
        }
    });
}

MapViewTask::MapViewTask(domain::Task& task, double station, GraphicalView& view, QGraphicsItem* parent)
    : GraphicsObjectItem(nullptr, &view.GetSceneWidget(), parent), m_task(&task)
{
    m_text = MakeObjectLabel(task, view);
    m_angle = task.GetPropertyValue<double>("MapView/angle", 0.0);
    m_distance = task.GetPropertyValue<double>("MapView/distance", 0.0);
    QColor fill = GetObjectColor(task, 1.0, false);
    // An opaque fill keeps the map and the inner part of the pointer from showing through behind
    // the text.
    fill.setAlphaF(1.0F);
    m_brush = QBrush(fill, Qt::SolidPattern);
    m_penBrush = QBrush(Qt::black, Qt::SolidPattern);
    m_penWidth = 1.0;
    m_font = GetObjectFont(task);
    m_fontColor = GetObjectFontColor(task);
    m_showHandles = false;
    setFlag(ItemIsSelectable, true);
    setFlag(ItemIsMovable, true);
    const QFontMetricsF metrics(m_font);
    // Leaves 4 pixels beside the text and 2 above and below, rounded up: an advance of 61.2 gives
    // a width of 70. The text and font must be set by now.
    m_size = QSizeF(std::ceil(metrics.horizontalAdvance(m_text) + 8.0), std::ceil(metrics.height() + 4.0));
    if (const domain::Location* location = task.location(); location != nullptr) {
        // Without a centre line the station has no meaning, so the box hangs on the visual centre
        // of the outline and the direction stays 0. Without any geometry the anchor remains at the
        // origin.
        if (location->centerline().empty()) {
            const domain::Location::Outline outline = location->polygon();
            if (!outline.empty()) {
                m_anchor = ToQPointF(geometry::VisualCenter(outline));
            }
        } else {
            m_anchor = ToQPointF(location->GetCoordinateAtStation(station, &m_direction));
        }
    }
    geometry::Point offset;
    // The stored angle is relative to the centre line: 0.5 on a line heading 1.2 places the box at
    // 1.7, and if the line later heads 2.0, at 2.5. With nothing stored, the distance is 0 and the
    // box sits on its anchor.
    offset.SetPolar(m_distance, m_direction + m_angle);
    m_boxCenter = m_anchor + ToQPointF(offset);
    UpdateGeometry(GetViewTransform());
}

MapViewTask::~MapViewTask() = default;

QRectF MapViewTask::GetSceneRect() const
{
    // A null rectangle leaves the union in MapView::GetContentsRect unchanged. A box of constant
    // pixel size covers more of the scene the further the view zooms out, so counting it would
    // make the contents depend on the zoom.
    return QRectF();
}

void MapViewTask::UpdateGeometry(const QTransform& t)
{
    GraphicsObjectItem::UpdateGeometry(t);
    const QPointF center = t.map(m_boxCenter);
    const QRectF box(center.x() - m_size.width() / 2.0, center.y() - m_size.height() / 2.0, m_size.width(),
                     m_size.height());
    // At 2 pixels per scene unit, a box of 70 by 19 pixels covers 35 by 9.5 units.
    m_sceneBox = t.inverted().mapRect(box);
}

QRectF MapViewTask::GetRect() const
{
    return m_sceneBox | QRectF(m_anchor, QSizeF(0.0, 0.0)) | m_handleBounds;
}

int MapViewTask::GetPointCount() const
{
    return 0;
}

QPointF MapViewTask::GetPoint(int) const
{
    ASSERT_MSG(false, "false");
    return QPointF();
}

void MapViewTask::MovePoint(int, const QPointF&, const QPoint&) {}

void MapViewTask::Move(const QPointF& delta, const QPoint&)
{
    // Shifts the centre alone; the anchor stays on its station, and the task is not changed before
    // CommitMove.
    m_boxCenter += delta;
}

void MapViewTask::CommitMove() const
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    const geometry::Point anchor(m_anchor.x(), m_anchor.y());
    const geometry::Point center(m_boxCenter.x(), m_boxCenter.y());
    // The reverse of the constructor's calculation: the line's direction is subtracted here
    // because it is added there. Both must change together, or a rebuild puts the box elsewhere.
    // One transaction holds both values, so they are stored as a pair.
    m_task->SetProperty("MapView/angle", geometry::GetAngle(anchor, center) - m_direction);
    m_task->SetProperty("MapView/distance", geometry::GetDistance(anchor, center));
    transaction.Commit(tr("Move task box"));
}

QPainterPath MapViewTask::shape() const
{
    QPainterPath path;
    // The pointer is not part of the shape, so clicks on it reach the items beneath.
    path.addRect(m_sceneBox);
    return path;
}

void MapViewTask::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // Must be read before the reset below. Box and text are then drawn directly in pixels, which
    // keeps the font size independent of the zoom and the text upright in the vertically flipped
    // view.
    const QTransform t = painter->worldTransform();
    painter->save();
    SetupPainter(*painter);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->resetTransform();
    const QRectF box = t.mapRect(m_sceneBox);
    const QPointF anchor = t.map(m_anchor);
    if (!box.contains(anchor)) {
        // The pointer runs from the edge of the box toward the anchor.
        QLineF pointer(box.center(), anchor);
        QPointF edge = box.center();
        for (const QLineF& side : {QLineF(box.topLeft(), box.topRight()), QLineF(box.topRight(), box.bottomRight()),
                                   QLineF(box.bottomRight(), box.bottomLeft()),
                                   QLineF(box.bottomLeft(), box.topLeft())}) {
            QPointF crossing;
            // The centre lies inside and the anchor outside, so the pointer crosses the border:
            // from the centre (35, 9.5) of a 70 by 19 box at the origin to an anchor at (135,
            // 9.5), it starts at (70, 9.5).
            if (pointer.intersects(side, &crossing) == QLineF::BoundedIntersection) {
                edge = crossing;
            }
        }
        painter->drawLine(edge, anchor);
    }
    painter->drawRect(box);
    // Set only after the box is drawn, since its outline needs the pen from SetupPainter.
    painter->setPen(m_fontColor);
    painter->setFont(m_font);
    painter->drawText(box, Qt::AlignCenter, m_text);
    // The base class must paint with the original transform, so the state is restored first.
    painter->restore();
    GraphicsObjectItem::paint(painter, option, widget);
}

void MapViewTask::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    RunBehindBarrier([this] {
        if (GetViewDialogs().objectDialog) {
            GetViewDialogs().objectDialog(*m_task, nullptr);
        }
    });
}

}  // namespace mw::gui
