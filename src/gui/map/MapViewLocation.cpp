/*
 * Shows a location as a polygon item and lets its points be edited. The constructor copies the
 * centre line, outline, label and fonts and turns the tasks' statuses into coloured polygons,
 * which paint draws. Hovering finds an insertion point, a press inserts it, MovePoint shifts
 * points, and CommitMove writes the copies to the location; RemovePoint works on the location
 * directly. Point indices run through a custom outline first, then through the centre line in
 * station order. After a key enters m_centerline, IndexCenterline must run again before positions
 * are used.
 */
#include "gui/map/MapViewLocation.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include <boost/icl/interval_map.hpp>

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>
#include <QPixmap>

#include "domain/locations/Location.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskStatus.h"
#include "geometry/Polygon.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/views/SceneWidget.h"
#include "serialization/Color.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

/// Unions the colour sets of overlapping stretches.
template <class T>
struct ColorUnion {
    using type = ColorUnion<T>;
    using first_argument_type = T;
    using second_argument_type = T;
    // The empty set is the neutral value: a union with it changes nothing.
    static T identity_element() { return T(); }
    // A set drops equal entries, so two tasks of the same colour on one stretch give one stripe,
    // not two.
    void operator()(T& stored, const T& added) const { stored.insert(added.begin(), added.end()); }
};

using ColorIntervalMap = boost::icl::interval_map<int, MapViewLocation::ColorSet, boost::icl::partial_absorber,
                                                  std::less, ColorUnion>;

// Throws instead of wrapping, so a huge count can't turn into a negative index.
int ToInt(std::size_t value)
{
    if (value > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::overflow_error("ToInt");
    }
    return static_cast<int>(value);
}

// Gives no value when the property holds another type or nothing at all, because the pointer form
// of any_cast then returns null rather than throwing. Callers choose their own fallback.
std::optional<QColor> GetColorValue(const domain::Object& object, const QString& name)
{
    const std::any value = GetPropertyValue(object, name);
    if (const auto* color = std::any_cast<serialization::Color>(&value)) {
        return ToQColor(color->GetValue(), true);
    }
    return std::nullopt;
}

QPolygonF ToScenePolygon(const domain::Location::Outline& outline)
{
    return ToQPolygonF(outline);
}

/// The station of `point` projected on the polyline of the centre line: the nearest
/// segment, the station interpolated along it.
double ProjectOnCenterline(const std::map<double, geometry::Point>& centerline, const geometry::Point& point)
{
    if (centerline.empty()) {
        return 0.0;
    }
    // A single point has no segment to project on, so its station is the answer wherever the point
    // lies.
    if (centerline.size() == 1) {
        return centerline.begin()->first;
    }
    double best = std::numeric_limits<double>::infinity();
    double station = centerline.begin()->first;
    // Two neighbouring iterators walk the segments. Taking std::next of the first entry needs the
    // size checks above.
    for (auto a = centerline.begin(), b = std::next(a); b != centerline.end(); ++a, ++b) {
        const double dx = b->second.x - a->second.x;
        const double dy = b->second.y - a->second.y;
        const double length2 = dx * dx + dy * dy;
        double t = 0.0;
        // Two entries at the same place give a zero length; t then stays 0 and the division is
        // avoided.
        if (length2 > 0.0) {
            // The clamp keeps the foot of the perpendicular on the segment. From (0,0) at station
            // 100 to (10,0) at station 200, the point (4,3) gives t = 40 / 100 = 0.4, distance 3
            // and station 140.
            t = std::clamp(((point.x - a->second.x) * dx + (point.y - a->second.y) * dy) / length2, 0.0, 1.0);
        }
        const double distance = std::hypot(a->second.x + t * dx - point.x, a->second.y + t * dy - point.y);
        // The strict comparison lets the segment with the lower stations win a tie.
        if (distance < best) {
            best = distance;
            station = utils::Lerp(a->first, b->first, t);
        }
    }
    return station;
}

/// How far from an outline, in scene units at every zoom, a point still finds its location.
constexpr double kLocationSearchDistance = 30.0;

/// As geometry::GetDistanceToPolygon, on the item's own points: per mouse move over
/// hundreds of outlines, a copy of each would cost more than the search.
double GetDistanceToOutline(const QPointF& point, const QPolygonF& outline)
{
    // Fewer than three points enclose no area, so such an outline is measured by its edges alone.
    if (outline.size() > 2 && outline.containsPoint(point, Qt::OddEvenFill)) {
        return 0.0;
    }
    // Stays infinite for an empty outline, which therefore never counts as near.
    double best = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < outline.size(); ++i) {
        const QPointF a = outline[i];
        // The modulo joins the last point to the first. With one point both ends are the same, and
        // the result is the distance to that point.
        const QPointF b = outline[(i + 1) % outline.size()];
        const QPointF ab = b - a;
        const double length2 = QPointF::dotProduct(ab, ab);
        const double t = length2 > 0.0 ? std::clamp(QPointF::dotProduct(point - a, ab) / length2, 0.0, 1.0) : 0.0;
        const QPointF d = a + t * ab - point;
        // Squared distances are compared, so a single square root after the loop is enough.
        best = std::min(best, QPointF::dotProduct(d, d));
    }
    return std::sqrt(best);
}

}  // namespace

// The base class gets the outline first, since the centre and the geometry are worked out from
// m_points. The centre line and the custom flag are copied in the initialiser list, and the steps
// in the body rely on them.
MapViewLocation::MapViewLocation(domain::Location& location, const std::unordered_set<const domain::Task*>& tasks,
                                 GraphicalView& view, QGraphicsItem* parent)
    : PolygonGraphicsItem(ToScenePolygon(location.polygon()), &view.GetSceneWidget(), parent),
      m_location(&location),
      m_centerline(location.centerline()),
      m_customPolygon(location.customPolygon())
{
    IndexCenterline();
    m_label = MakeObjectLabel(location, view);
    m_fontColor = GetObjectFontColor(location);
    m_font = GetObjectFont(location);
    m_toolTip = MakeToolTip(location, QStringList(), QString());
    setAcceptHoverEvents(true);
    if (IsObjectLocked(view, location)) {
        SetLocked(true);
    }
    const std::any opacity = GetPropertyValue(location, view.MakeSettingsKey(QStringLiteral("opacity")));
    const auto* value = std::any_cast<double>(&opacity);
    // A missing opacity setting, or one that isn't a double, falls back to 0.7.
    setOpacity(value != nullptr ? *value : 0.7);
    MakeStatusPolygons(tasks);
    UpdateCenter();
    UpdateGeometry(GetViewTransform());
}

MapViewLocation::~MapViewLocation() = default;

// Tells whether an index belongs to the centre line. With a custom outline of 4 points, point
// index 4 is the first centre-line point. Insertion index 4 still belongs to the outline, because
// it appends on the closing edge, so insertions into the centre line start at 5. Passing the wrong
// `insertion` value shifts this border by one.
bool MapViewLocation::IsCenterlineIndex(int index, bool insertion) const
{
    if (!m_customPolygon) {
        return true;
    }
    const int count = ToInt(static_cast<std::size_t>(m_points.size()));
    return insertion ? count < index : count <= index;
}

// Takes off the outline points that come first: with 4 of them, index 5 becomes position 1.
// Without a custom outline the index is already the position.
int MapViewLocation::MakeCenterlineIndex(int index) const
{
    if (!m_customPolygon) {
        return index;
    }
    ASSERT_MSG(IsCenterlineIndex(index, false), "IsCenterlineIndex(index)");
    return ToInt(static_cast<std::size_t>(index - m_points.size()));
}

// Map iterators survive an insertion, but the positions after the new key move up by one, so the
// list is built afresh. It gives access by position without walking the map.
void MapViewLocation::IndexCenterline()
{
    m_centerlineEntries.clear();
    m_centerlineEntries.reserve(m_centerline.size());
    for (auto it = m_centerline.begin(); it != m_centerline.end(); ++it) {
        m_centerlineEntries.push_back(it);
    }
}

const geometry::Point& MapViewLocation::CenterlinePoint(int position) const
{
    ASSERT(position >= 0 && static_cast<std::size_t>(position) < m_centerlineEntries.size());
    return m_centerlineEntries[static_cast<std::size_t>(position)]->second;
}

// Writing through this reference changes coordinates only. The station is the map's key and stays
// as it is, so the index needs no rebuilding.
geometry::Point& MapViewLocation::CenterlinePoint(int position)
{
    ASSERT(position >= 0 && static_cast<std::size_t>(position) < m_centerlineEntries.size());
    return m_centerlineEntries[static_cast<std::size_t>(position)]->second;
}

QBrush MapViewLocation::MakeStripedBrush(const ColorSet& colors)
{
    if (colors.empty()) {
        return QBrush(Qt::NoBrush);
    }
    if (colors.size() == 1) {
        return QBrush(*colors.begin(), Qt::SolidPattern);
    }
    const std::size_t n = colors.size();
    // Checked before the multiplication, as the product below would otherwise overflow an int.
    if (n > static_cast<std::size_t>(std::numeric_limits<int>::max() / 5)) {
        throw std::overflow_error("ToInt");
    }
    // The tile is square with 5 pixels for each colour: three colours make 15 by 15, with lines
    // centred at y = 2.5, 7.5 and 12.5.
    const int size = static_cast<int>(n) * 5;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    int i = 0;
    for (const QColor& color : colors) {
        const double y = (i + 0.5) * 5.0;
        // A pen 5 wide with flat caps fills its band exactly, so neighbouring stripes touch
        // without overlapping.
        painter.setPen(QPen(color, 5.0, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(0.0, y), QPointF(size, y));
        ++i;
    }
    // Painting has to end before the pixmap is handed to the brush.
    painter.end();
    QBrush brush(pixmap);
    brush.setTransform(QTransform().rotate(45.0));
    return brush;
}

// Picks the fill in one of three ways. An unknown status gives a plain fill in the object's
// colour; a centre line gives a white base with a coloured polygon for each stretch; without a
// centre line the whole outline gets one brush. It also collects the stations of tasks in
// progress, and it adds to the member containers without clearing them.
void MapViewLocation::MakeStatusPolygons(const std::unordered_set<const domain::Task*>& tasks)
{
    const domain::Location& location = *m_location;
    if (location.status() == domain::TaskStatus::Unknown) {
        m_brush = QBrush(GetObjectColor(location, 1.0, false), Qt::SolidPattern);
        return;
    }
    const std::optional<bool> taskColors = GetPropertyValue<bool>(location, QStringLiteral("useInProgressTaskColors"));
    const bool useTaskColors = taskColors.value_or(false);
    if (!m_centerline.empty()) {
        m_brush = QBrush(Qt::white, Qt::SolidPattern);
        domain::StationStatusIntervalMap combined;
        ColorIntervalMap inProgress;
        // Used for each stretch in progress unless the tasks bring their own colours; blue when
        // the property is missing.
        const QColor locationInProgress =
            GetColorValue(location, QStringLiteral("colorInProgress")).value_or(QColor(Qt::blue));
        for (const domain::Task* task : tasks) {
            const domain::StationStatusIntervalMap statuses = domain::GetStationStatusMap(*task);
            combined += statuses;
            for (const auto& [interval, status] : statuses) {
                if (status != domain::TaskStatus::InProgress) {
                    continue;
                }
                const QColor color = useTaskColors ? GetObjectColor(*task, 1.0, false) : locationInProgress;
                // Overlapping stretches are split and their colours united. Red from 0 to 10 and
                // blue from 5 to 15 give red up to 5, both up to 10, and blue after that.
                inProgress += std::make_pair(interval, ColorSet{color});
                const int sum = boost::icl::lower(interval) + boost::icl::upper(interval);
                // The middle of the stretch, multiplied by 0.5 so that halves survive: 10 and 15
                // give 12.5. A task with several stretches in progress gets a station for each
                // distinct middle.
                m_taskStations[task].insert(sum * 0.5);
            }
        }
        for (const auto& [interval, status] : combined) {
            // Stretches in progress are drawn from their own map below, and unknown ones keep the
            // white base.
            if (status == domain::TaskStatus::Unknown || status == domain::TaskStatus::InProgress) {
                continue;
            }
            const domain::Location::Outline outline =
                location.GetPolygonBetweenStations(boost::icl::lower(interval), boost::icl::upper(interval));
            const std::optional<QColor> color = GetColorValue(location, GetStatusColorName(status));
            // A stretch without an outline, or a status without a colour property, adds no
            // polygon, so the white base shows there.
            if (!outline.empty() && color) {
                m_statusPolygons.emplace_back(ToScenePolygon(outline), QBrush(*color, Qt::SolidPattern));
            }
        }
        // Added after the other statuses, so paint, which follows the order of the list, puts them
        // on top.
        for (const auto& [interval, colors] : inProgress) {
            const domain::Location::Outline outline =
                location.GetPolygonBetweenStations(boost::icl::lower(interval), boost::icl::upper(interval));
            if (!outline.empty()) {
                m_statusPolygons.emplace_back(ToScenePolygon(outline), MakeStripedBrush(colors));
            }
        }
        return;
    }
    m_brush = QBrush(Qt::NoBrush);
    if (useTaskColors) {
        ColorSet colors;
        for (const domain::Task* task : location.GetTasks()) {
            if (task->status() == domain::TaskStatus::InProgress) {
                colors.insert(GetObjectColor(*task, 1.0, false));
                // There is no station without a centre line; 0.0 serves as the task's single
                // entry.
                m_taskStations[task].insert(0.0);
            }
        }
        m_brush = MakeStripedBrush(colors);
    }
    // Reached with no brush when task colours are off or when no task is in progress, because an
    // empty set gives no fill.
    if (m_brush.style() == Qt::NoBrush) {
        m_brush = QBrush(GetObjectColor(location, 1.0, true), Qt::SolidPattern);
    }
}

// Must follow a change to m_points, since the label without a centre line is drawn at this centre.
// An empty outline has no visual centre and gets the origin.
void MapViewLocation::UpdateCenter()
{
    if (m_points.isEmpty()) {
        m_center = QPointF(0.0, 0.0);
        return;
    }
    const geometry::Point center = geometry::VisualCenter(ToPointVector(m_points));
    m_center = QPointF(center.x, center.y);
}

QPointF MapViewLocation::GetCenter() const
{
    return m_center;
}

void MapViewLocation::UpdateGeometry(const QTransform& t)
{
    // A location is hit inside its outline only, so the polygon item's band along the
    // outline is left out: stroking thousands of points with round joins would cost more
    // than everything else the item is built from.
    GraphicsObjectItem::UpdateGeometry(t);
    // Starts from an empty path because addPolygon appends; the earlier outline would otherwise
    // stay in the fill.
    m_fillPath = QPainterPath();
    m_fillPath.addPolygon(m_points);
    m_viewPolygon = t.map(m_points);
}

// An outline calculated from the centre line isn't counted, as its points can't be edited one by
// one. A custom outline of 4 points with 3 centre-line points gives 7.
int MapViewLocation::GetPointCount() const
{
    const std::size_t count = m_centerline.size() + (m_customPolygon ? static_cast<std::size_t>(m_points.size()) : 0);
    return ToInt(count);
}

QPointF MapViewLocation::GetPoint(int index) const
{
    if (m_customPolygon && index < m_points.size()) {
        return m_points.at(index);
    }
    const geometry::Point& point = CenterlinePoint(MakeCenterlineIndex(index));
    return QPointF(point.x, point.y);
}

// Changes the item's copies only; the location is written by CommitMove. An outline point moves
// alone. A moved centre-line point also recalculates the outline, unless that is custom, in which
// case it stays where it is.
void MapViewLocation::MovePoint(int index, const QPointF& delta, const QPoint&)
{
    if (m_customPolygon && index < m_points.size()) {
        m_points[index] += delta;
    } else {
        geometry::Point& point = CenterlinePoint(MakeCenterlineIndex(index));
        point.x += delta.x();
        point.y += delta.y();
        if (!m_customPolygon) {
            m_points = ToScenePolygon(m_location->CalculatePolygon(m_centerline));
        }
    }
    UpdateCenter();
}

// Both values are set in one transaction, so a drag is undone as a whole. The outline is stored
// only when it is custom; a calculated one follows from the centre line.
void MapViewLocation::CommitMove() const
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    if (m_customPolygon) {
        m_location->polygon.Set(ToPointVector(m_points));
    }
    m_location->centerline.Set(m_centerline);
    transaction.Commit(tr("Move location polygon"));
}

// Removes from the location, not from the copies, and takes the minimum sizes from the location
// too.
void MapViewLocation::RemovePoint(int index)
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    if (m_customPolygon && index < m_points.size()) {
        // At least four points are needed so that three remain; with fewer the call ends with
        // nothing changed or committed.
        if (m_location->polygon().size() >= 4) {
            m_location->RemovePolygonPoint(index);
            transaction.Commit(tr("Delete location polygon point"));
        }
        return;
    }
    // Two points must remain for the centre line to have a direction.
    if (m_location->centerline().size() >= 3) {
        const int position = MakeCenterlineIndex(index);
        // The location removes by station, so the position is turned back into the key of its
        // entry.
        m_location->RemoveCenterlinePoint(m_centerlineEntries.at(static_cast<std::size_t>(position))->first);
        transaction.Commit(tr("Delete location centerline point"));
    }
}

bool MapViewLocation::contains(const QPointF& point) const
{
    return GraphicsObjectItem::contains(point);
}

// Works on the copied centre line, so during an edit it follows points that aren't stored yet.
double MapViewLocation::GetStationAt(const QPointF& point) const
{
    return ProjectOnCenterline(m_centerline, geometry::Point(point.x(), point.y()));
}

void MapViewLocation::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // Starts from the stored text on each move; adding to the current tooltip would pile up
    // station lines.
    QString toolTip = m_toolTip;
    if (!m_centerline.empty()) {
        toolTip += tr("<p style='white-space: pre'>Station: %1</p>")
                       .arg(QString::number(GetStationAt(event->scenePos()), 'g', 6));
    }
    setToolTip(toolTip);
    // The old insertion point is dropped first, so each early return below leaves none behind and
    // a press can't insert at an outdated place.
    SetInsertPoint(QPointF(0.0, 0.0), -1);
    // Points are inserted only on a selected item, and a handle under the pointer goes before the
    // edge beneath it.
    if (!isSelected() || FindHandleAt(event->scenePos(), nullptr)) {
        GraphicsObjectItem::hoverMoveEvent(event);
        return;
    }
    const int polygonPoints = m_customPolygon ? ToInt(static_cast<std::size_t>(m_points.size())) : 0;
    // The centre line is tried before the outline, so it wins where both lie under the pointer.
    for (std::size_t k = 1; k < m_centerlineEntries.size(); ++k) {
        const QLineF segment(ToQPointF(m_centerlineEntries[k - 1]->second), ToQPointF(m_centerlineEntries[k]->second));
        if (const std::optional<QPointF> hit = FindPointOnEdge(event->scenePos(), segment)) {
            // The new point goes between entries k - 1 and k. With 4 outline points the first
            // segment gives index 5, which MakeCenterlineIndex turns back into position 1.
            SetInsertPoint(*hit, polygonPoints + ToInt(k));
            setCursor(Qt::CrossCursor);
            return;
        }
    }
    if (m_customPolygon) {
        // The outline's edges, the closing one included; the lowest edge wins.
        for (int i = 0; i < polygonPoints; ++i) {
            const QLineF edge(m_points[i], m_points[(i + 1) % polygonPoints]);
            if (const std::optional<QPointF> hit = FindPointOnEdge(event->scenePos(), edge)) {
                // A point on edge i goes in after point i. On the closing edge this equals the
                // point count and appends.
                SetInsertPoint(*hit, i + 1);
                setCursor(Qt::CrossCursor);
                return;
            }
        }
    }
    GraphicsObjectItem::hoverMoveEvent(event);
}

void MapViewLocation::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    GraphicsObjectItem::hoverLeaveEvent(event);
    // Without this, a press after the pointer has left could still insert at the last hit.
    SetInsertPoint(QPointF(0.0, 0.0), -1);
}

// The new point goes in before the base class handles the press, so that handler already finds it
// among the points. Only the copies change here.
void MapViewLocation::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_insertIndex != -1 && flags().testFlag(ItemIsMovable)) {
        if (!IsCenterlineIndex(m_insertIndex, true)) {
            m_points.insert(m_insertIndex, m_insertPoint);
        } else {
            // Position k is the end of the segment hit, so k - 1 and k both exist; hovering starts
            // at 1.
            const int k = MakeCenterlineIndex(m_insertIndex);
            const auto a = m_centerlineEntries.at(static_cast<std::size_t>(k - 1));
            const auto b = m_centerlineEntries.at(static_cast<std::size_t>(k));
            const QPointF pointA = ToQPointF(a->second);
            const double whole = QLineF(pointA, ToQPointF(b->second)).length();
            const double part = QLineF(pointA, m_insertPoint).length();
            // The station is interpolated by length. Between stations 100 and 200 on a segment 50
            // long, a point 20 from the start gives 0.4 and station 140. A segment without length
            // uses share 0 instead of dividing by zero.
            const double station = utils::Lerp(a->first, b->first, whole > 0.0 ? part / whole : 0.0);
            m_centerline[station] = geometry::Point(m_insertPoint.x(), m_insertPoint.y());
            IndexCenterline();
        }
        m_pointInserted = true;
        UpdateGeometry();
    }
    GraphicsObjectItem::mousePressEvent(event);
}

void MapViewLocation::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // Kept because the painter's transform is reset below, while points still have to be mapped to
    // the device.
    const QTransform world = painter->worldTransform();
    PaintPolygon(*painter);

    if (m_centerline.size() > 1) {
        painter->save();
        // The clip is set while the scene transform is still active, since shape() is in item
        // coordinates; after the reset it would land elsewhere.
        painter->setClipPath(shape(), Qt::IntersectClip);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(Qt::black, 1.0, Qt::DashLine));
        QPolygonF line;
        for (const auto& [station, point] : m_centerline) {
            // Points are mapped here and drawn without a transform, so line width and dashes keep
            // their size at each zoom.
            line << world.map(QPointF(point.x, point.y));
        }
        painter->resetTransform();
        painter->drawPolyline(line);
        painter->restore();
    }

    // The status polygons are built once from the stored stations and wouldn't follow a point
    // being dragged, so they are left out until the drag ends.
    if (!m_statusPolygons.empty() && m_dragMode == DragMode::None) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        const bool printing = GetSceneWidget() != nullptr && GetSceneWidget()->IsPrinting();
        for (const auto& [polygon, brush] : m_statusPolygons) {
            QBrush fill = brush;
            if (fill.style() == Qt::TexturePattern) {
                // The painter applies its own transform to a texture. Multiplying by the inverse
                // cancels that, so the stripes stay 5 device pixels wide: at zoom 2 the brush is
                // halved and then doubled.
                fill.setTransform(fill.transform() * world.inverted());
            }
            painter->setBrush(fill);
            if (printing) {
                QPainterPath path;
                path.addPolygon(polygon);
                FillPathWithPattern(*painter, path, 1.0);
            } else {
                painter->drawPolygon(polygon, Qt::OddEvenFill);
            }
        }
        painter->restore();
    }

    if (!m_points.isEmpty()) {
        painter->save();
        painter->setClipPath(shape(), Qt::IntersectClip);
        painter->setPen(m_fontColor);
        painter->setFont(m_font);
        painter->resetTransform();
        // Fewer than two points give no direction to write along, so the label is fitted at the
        // centre.
        if (m_centerline.size() < 2) {
            DrawFittedTextAt(*painter, world.map(m_center), m_label, Qt::transparent, Qt::white);
        } else {
            const geometry::Point& first = m_centerline.begin()->second;
            const geometry::Point& second = std::next(m_centerline.begin())->second;
            const double angle =
                utils::WrapToRange(utils::RadiansToDegrees(geometry::GetAngle(first, second)), 0.0, 360.0);
            // Text along such a segment would stand upside down, so it is turned by half a circle
            // and laid out from its other end.
            const bool flipped = 90.0 < angle && angle < 270.0;
            painter->translate(world.map(QPointF(first.x, first.y)));
            // Qt turns clockwise for positive angles, hence the minus. At 30 degrees the painter
            // turns by -30; at 120 the label is flipped and turns by -300, the same as 60.
            painter->rotate(flipped ? -180.0 - angle : -angle);
            // Moves 5 pixels away from the first point along the segment. A flipped x axis points
            // backwards, so the sign changes too.
            painter->translate(flipped ? -5.0 : 5.0, 0.0);
            const QFontMetricsF metrics(m_font);
            const double width = metrics.horizontalAdvance(m_label) + 1.0;
            const double height = metrics.height();
            // The box lies above the line and ends at the start point when flipped, which makes
            // the label run along the segment in both cases.
            const QRectF rect(flipped ? -width : 0.0, -height, width, height);
            painter->drawText(rect, (flipped ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignBottom, m_label);
        }
        painter->restore();
    }
    GraphicsObjectItem::paint(painter, option, widget);
}

MapViewLocation* FindLocationItemAt(GraphicalView& view, const QPointF& point, QGraphicsItem* ignoredItem)
{
    // Only an item that was visible is hidden and shown again, so one that was already hidden
    // stays so.
    const bool wasVisible = ignoredItem != nullptr && ignoredItem->isVisible();
    if (wasVisible) {
        ignoredItem->setVisible(false);
    }
    QGraphicsScene& scene = view.GetScene();
    MapViewLocation* result = dynamic_cast<MapViewLocation*>(scene.itemAt(point, QTransform()));
    // Also reached when an item of another kind lies on top, even if a location is right beneath
    // it; that location then measures distance 0.
    if (result == nullptr) {
        // Only items whose bounds come within reach are measured, nearest bounds first: an
        // outline is never nearer than the bounds around it.
        struct Candidate {
            double boundsDistance;
            // The index in the descending list, so 0 is the topmost item.
            std::size_t stackPosition;
            MapViewLocation* item;
        };
        std::vector<Candidate> candidates;
        const QList<QGraphicsItem*> items = scene.items(Qt::DescendingOrder);
        for (qsizetype i = 0; i < items.size(); ++i) {
            auto* location = dynamic_cast<MapViewLocation*>(items[i]);
            if (location == nullptr || !location->isVisible() || location->GetPolygon().isEmpty()) {
                continue;
            }
            const QRectF box = location->sceneBoundingRect();
            // Zero when the point lies between the sides, else the gap to the nearer one: for a
            // box from 10 to 20, x = 4 gives 6 and x = 25 gives 5.
            const double dx = std::max({box.left() - point.x(), 0.0, point.x() - box.right()});
            const double dy = std::max({box.top() - point.y(), 0.0, point.y() - box.bottom()});
            const double distance = std::hypot(dx, dy);
            if (distance <= kLocationSearchDistance) {
                candidates.push_back({distance, static_cast<std::size_t>(i), location});
            }
        }
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            return a.boundsDistance < b.boundsDistance;
        });
        double best = std::numeric_limits<double>::infinity();
        std::size_t bestPosition = std::numeric_limits<std::size_t>::max();
        for (const Candidate& candidate : candidates) {
            // Later candidates are at least this far away, so the search can stop. Equal distances
            // go on, because an upper item may still win the tie.
            if (candidate.boundsDistance > best) {
                break;
            }
            const double distance = GetDistanceToOutline(point, candidate.item->GetPolygon());
            // On equal distances the upper item wins.
            if (distance < best || (distance == best && candidate.stackPosition < bestPosition)) {
                best = distance;
                bestPosition = candidate.stackPosition;
                result = candidate.item;
            }
        }
        // Bounds can be within reach while the outline itself is not, so the limit is checked
        // again.
        if (best > kLocationSearchDistance) {
            result = nullptr;
        }
    }
    if (wasVisible) {
        ignoredItem->setVisible(true);
    }
    return result;
}

}  // namespace mw::gui
