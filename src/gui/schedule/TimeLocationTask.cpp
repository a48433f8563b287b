/*
 * Places a planned or sum task with time on the vertical axis and stations on the horizontal one,
 * then lays it out, hit-tests it and paints it. The constructors turn dates into start and finish
 * coordinates and stations into horizontal ranges; a planned task with both dates also gets a line
 * object that takes over its drawing. UpdateGeometry derives the paths and bounds from these
 * values for one transform, and painting and hit testing read that stored result. MoveTo and
 * ResizeTo change only the coordinates, so a drag shows up after the next UpdateGeometry.
 */
#include "gui/schedule/TimeLocationTask.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include "date/Calendar.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Chunk.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/Global.h"
#include "gui/graphics/CalendarAxis.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/schedule/TimeLocationTaskLine.h"
#include "gui/schedule/TimeLocationView.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// The outline reaches half of `width` to each side of the path, in the units of the path's own
// coordinates. Callers map to device coordinates first when they want a width in pixels.
QPainterPath Stroke(const QPainterPath& path, double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// Scales the alpha the colour already has instead of replacing it: alpha 0.5 with factor 0.5 gives
// 0.25.
QColor FadedColor(QColor color, double factor)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * factor));
    return color;
}

}  // namespace

TimeLocationTask::TimeLocationTask(TimeLocationView& view, const domain::Task& task,
                                   const std::vector<domain::Chunk>& chunks,
                                   std::shared_ptr<const date::Calendar> calendar)
    : TimeLocationTask(view, task, chunks, std::move(calendar), ReadViewValues(view, false))
{
}

TimeLocationTask::TimeLocationTask(TimeLocationView& view, const domain::Task& task,
                                   const std::vector<domain::Chunk>& chunks,
                                   std::shared_ptr<const date::Calendar> calendar, const ViewValues& values)
    : TaskItem(view, task, nullptr, false, false, view.GetCalendarAxis(), values),
      m_tlView(&view),
      m_pen(GetObjectPen(task, 1.0)),
      m_brush(GetObjectBrush(task, 0.25))
{
    setFlag(ItemIsSelectable);
    const CalendarAxis& axis = *view.GetCalendarAxis();
    const date::Date start = task.startTime();
    const date::Date finish = task.finishTime();
    // Without all three valid values the duration keeps its default, and UpdateGeometry then
    // leaves a resized line at scale 1.
    if (task.duration().IsValid() && start.IsValid() && finish.IsValid()) {
        m_duration = finish - start;
    }
    switch (GetTimingKind()) {
    case StartAndFinish:
        m_startY = axis.MapToScene(start);
        m_finishY = axis.MapToScene(finish);
        break;
    case StartOnly:
        // Both ends start out at the one known date. UpdateGeometry opens the missing end, because
        // its distance depends on the zoom.
        m_startY = m_finishY = axis.MapToScene(start);
        break;
    case FinishOnly:
        m_startY = m_finishY = axis.MapToScene(finish);
        break;
    case DurationOnly: {
        const domain::Project* project = GetProject();
        // A task with only a duration has no date of its own, so it is shown from the project
        // start, or from a fixed date when there is no project.
        const date::Date projectStart = project != nullptr ? project->startTime() : date::Date(2000, 1, 1, 0, 0, 0);
        m_startY = axis.MapToScene(projectStart);
        date::Date end;
        if (calendar) {
            end = calendar->AddWorkTime(projectStart, task.duration(), date::FINISH);
        }
        // Without a calendar or a valid result the finish goes to the latest possible date, so the
        // rectangles still have an end.
        m_finishY = axis.MapToScene(end.IsValid() ? end : date::Date::GetMaximum());
        break;
    }
    case NotEditable:
        break;
    }
    if (GetTimingKind() == StartAndFinish) {
        // The calendar is moved away here, so this has to come after the switch, which still reads
        // it for tasks with only a duration.
        m_line = std::make_unique<TimeLocationTaskLine>(view, task, chunks, std::move(calendar), false, m_pen, m_brush);
    }

    const LocationAxis* locationAxis = view.GetLocationAxis();
    const domain::Location* location = task.location();
    const std::optional<double> low = task.GetStartStation();
    const std::optional<double> high = task.GetEndStation();
    // When the location, the axis or one of the stations is missing, the ranges stay empty: no
    // rectangles are laid out and the centre is 0.
    if (location != nullptr && locationAxis != nullptr && low && high) {
        m_ranges = locationAxis->MapStationRange(*location, *low, *high);
        m_startX = locationAxis->GetCoordinate(*location, *low, false, nullptr, false).value_or(0.0);
        m_endX = locationAxis->GetCoordinate(*location, *high, true, nullptr, false).value_or(0.0);
    }
    SetCenterX();
}

TimeLocationTask::TimeLocationTask(TimeLocationView& view, const domain::Task& task,
                                   const std::vector<const domain::Task*>& tasks)
    : TimeLocationTask(view, task, tasks, ReadViewValues(view, false))
{
}

TimeLocationTask::TimeLocationTask(TimeLocationView& view, const domain::Task& task,
                                   const std::vector<const domain::Task*>& tasks, const ViewValues& values)
    : TaskItem(view, task, nullptr, false, false, view.GetCalendarAxis(), values),
      m_tlView(&view),
      m_pen(GetObjectPen(task, 1.0)),
      m_brush(GetObjectBrush(task, 0.25))
{
    // Both checks come before the dates are used, since the subtraction and the mapping below need
    // a start and a finish.
    ASSERT(task.IsSumTask());
    ASSERT(GetTimingKind() == StartAndFinish);
    setFlag(ItemIsSelectable);
    m_duration = task.finishTime() - task.startTime();
    m_startY = view.GetCalendarAxis()->MapToScene(task.startTime());
    m_finishY = view.GetCalendarAxis()->MapToScene(task.finishTime());

    // Per location the widest station range of the shown subtasks.
    std::map<const domain::Location*, std::pair<double, double>> extents;
    for (const domain::Task* subtask : tasks) {
        const domain::Location* location = subtask->location();
        const std::optional<double> low = subtask->GetStartStation();
        const std::optional<double> high = subtask->GetEndStation();
        if (location == nullptr || !low || !high) {
            continue;
        }
        // One extent per location, which also covers gaps between subtasks: stations 10 to 20 and
        // 30 to 40 become 10 to 40.
        auto [it, inserted] = extents.try_emplace(location, *low, *high);
        if (!inserted) {
            it->second.first = std::min(it->second.first, *low);
            it->second.second = std::max(it->second.second, *high);
        }
    }
    std::vector<std::pair<double, double>> ranges;
    for (const auto& [location, extent] : extents) {
        for (const auto& [x1, x2] : view.GetLocationAxis()->MapStationRange(*location, extent.first, extent.second)) {
            // Each pair is put in ascending order, because the merge below compares the lower end
            // of one range with the upper end of the previous one.
            ranges.emplace_back(std::min(x1, x2), std::max(x1, x2));
        }
    }
    // The map is ordered by location address, which says nothing about position on the axis.
    // Sorting by lower end lets a single pass merge all overlaps.
    std::sort(ranges.begin(), ranges.end());
    for (const auto& range : ranges) {
        // Ranges that overlap or just touch are joined: (0, 5), (3, 8) and (10, 12) become (0, 8)
        // and (10, 12). The maximum matters when a range lies wholly inside the previous one.
        if (!m_ranges.empty() && range.first <= m_ranges.back().second) {
            m_ranges.back().second = std::max(m_ranges.back().second, range.second);
        } else {
            m_ranges.push_back(range);
        }
    }
    // Needs the final merged ranges, so it must not move above the loop.
    SetCenterX();
    if (!m_ranges.empty()) {
        m_startX = m_ranges.front().first;
        m_endX = m_ranges.back().second;
    }
}

TimeLocationTask::~TimeLocationTask() = default;

// Picks the middle of the range in which half of the total width is reached, so that the centre
// lies on a drawn range and not in a gap. For (0, 10) and (20, 50) the total is 40; the first
// range adds up to 10, the second passes 20, and the centre becomes 35.
void TimeLocationTask::SetCenterX()
{
    if (m_ranges.empty()) {
        m_centerX = 0.0;
        return;
    }
    double total = 0.0;
    for (const auto& [from, to] : m_ranges) {
        total += to - from;
    }
    m_centerX = (m_ranges.front().first + m_ranges.front().second) * 0.5;
    double sum = 0.0;
    for (const auto& [from, to] : m_ranges) {
        sum += to - from;
        if (sum >= total * 0.5) {
            m_centerX = (from + to) * 0.5;
            break;
        }
    }
}

bool TimeLocationTask::IsRectangular() const
{
    return !m_line || m_line->IsNonLinear();
}

bool TimeLocationTask::IsSameRectanglesAs(const TimeLocationTask& other) const
{
    // Tasks are compared by address, and a line on either side rules out a match, since only
    // rectangles are compared here.
    if (&GetTask() != &other.GetTask() || m_line || other.m_line || GetState() != Idle || other.GetState() != Idle ||
        GetTimingKind() != other.GetTimingKind() || IsCritical() != other.IsCritical()) {
        return false;
    }
    // An open end is placed by UpdateGeometry, a fixed height on screen from the other end.
    const TimingKind kind = GetTimingKind();
    if ((kind != FinishOnly && m_startY != other.m_startY) || (kind != StartOnly && m_finishY != other.m_finishY)) {
        return false;
    }
    // Coordinates are compared exactly, so even a rounding difference counts as a change.
    return m_ranges == other.m_ranges && m_startX == other.m_startX && m_endX == other.m_endX &&
           m_centerX == other.m_centerX && m_duration == other.m_duration && m_pen == other.m_pen &&
           m_brush == other.m_brush && GetMinimumCoordinate() == other.GetMinimumCoordinate() &&
           GetMaximumCoordinate() == other.GetMaximumCoordinate();
}

bool TimeLocationTask::HasLinearLine() const
{
    return m_line && !m_line->IsNonLinear();
}

// The rectangle is not normalised: a finish coordinate below the start gives a negative height. An
// open-ended task has height 0 until its first UpdateGeometry.
QRectF TimeLocationTask::GetSceneRect() const
{
    return QRectF(m_startX, m_startY, m_endX - m_startX, m_finishY - m_startY);
}

// For rectangles this is only their start edges, not their outline; shape() gives the area used
// for hit testing.
QPainterPath TimeLocationTask::GetShape() const
{
    return m_line ? m_line->GetMarkerPath() : m_startEdges;
}

bool TimeLocationTask::contains(const QPointF& point) const
{
    return boundingRect().contains(point) && shape().contains(point);
}

QPainterPath TimeLocationTask::shape() const
{
    return m_line ? m_line->GetShape() : m_shape;
}

QRectF TimeLocationTask::GetRect() const
{
    return m_rect;
}

// The order matters: an open end is placed first, the paths are built from both coordinates, and
// the bounds are collected from the finished paths.
void TimeLocationTask::UpdateGeometry(const QTransform& transform)
{
    m_shape = QPainterPath();
    m_path = QPainterPath();
    m_criticalPath = QPainterPath();
    QPainterPath bounds;
    const QTransform inverse = transform.inverted();

    if (GetTimingKind() == StartOnly || GetTimingKind() == FinishOnly) {
        // Open-ended items keep a fixed height on screen.
        const double height = inverse.mapRect(QRectF(0.0, 50.0, 50.0, 50.0)).height();
        if (GetTimingKind() == StartOnly) {
            m_finishY = m_startY + height;
        } else {
            m_startY = m_finishY - height;
        }
    }

    if (m_line) {
        std::optional<date::Date> start;
        double scale = 1.0;
        // During a drag the coordinates are ahead of the task's dates, so the start is read back
        // from the axis.
        if (GetState() == Moving || GetState() == Resizing) {
            start = GetView().GetDateAtCoordinate(GetStartCoordinate());
            if (GetState() == Resizing && m_duration.IsValid() && m_duration.GetTotalSeconds() > 0 && start->IsValid()) {
                const date::Date finish = GetView().GetDateAtCoordinate(GetFinishCoordinate());
                if (finish.IsValid()) {
                    // The scale is the dragged duration over the original one: 10 days stretched
                    // to 15 give 1.5. The check for a positive duration above prevents division by
                    // zero, and a finish dragged before the start is held at 0.
                    scale = std::max(0.0, static_cast<double>((finish - *start).GetTotalSeconds()) /
                                              static_cast<double>(m_duration.GetTotalSeconds()));
                }
            }
            // With no valid date under the start coordinate, the line falls back to its own start
            // and unscaled length.
            if (!start->IsValid()) {
                start.reset();
                scale = 1.0;
            }
        }
        m_line->UpdateGeometry(transform, start, scale);
        bounds.addRect(m_line->GetBoundingRect());
        if (IsCritical()) {
            m_criticalPath = m_line->GetPath();
        }
    } else {
        m_startEdges = QPainterPath();
        for (const auto& [a, b] : m_ranges) {
            m_path.addRect(QRectF(a, m_startY, b - a, m_finishY - m_startY));
            m_startEdges.moveTo(a, m_startY);
            m_startEdges.lineTo(b, m_startY);
        }
        // Stroking happens in device coordinates and the result is mapped back, so the margin
        // around the pen keeps its width in pixels at every zoom.
        m_shape += inverse.map(Stroke(transform.map(m_path), m_pen.widthF() + 2.0));
        bounds += m_shape;
        if (IsCritical()) {
            m_criticalPath = m_path;
        }
    }
    if (IsCritical()) {
        // From here on the critical path is in device coordinates, unlike the other paths, so the
        // bounds need it mapped back. The band reaches 7.5 pixels to each side.
        m_criticalPath = Stroke(transform.map(m_criticalPath), 15.0);
        bounds += inverse.map(m_criticalPath);
    }
    // The rect of this transform alone: one kept from an earlier transform (the first one is
    // the widget's before it has a size, in which a pixel spans the whole plan) would reach
    // far beyond what is drawn, and every frame would lay out and paint the item.
    m_rect = bounds.boundingRect();
    // Painting and the handle test for rectangles use these copies, so they keep matching the
    // stored paths when a drag has already changed the live coordinates.
    m_laidStartY = m_startY;
    m_laidFinishY = m_finishY;
}

bool TimeLocationTask::KeepsGeometryUnder(const QTransform& last, const QTransform& transform) const
{
    // A dragged task lays out from the dates under the pointer, a line from the calendar
    // axis's finest interval.
    return GetState() != Moving && GetState() != Resizing && (m_line == nullptr || m_line->IsPathCurrent()) &&
           TaskItem::KeepsGeometryUnder(last, transform);
}

void TimeLocationTask::OnGeometryKept(const QTransform& last, const QTransform& transform)
{
    // The band of a critical task is drawn in device pixels.
    m_criticalPath.translate(transform.dx() - last.dx(), transform.dy() - last.dy());
}

double TimeLocationTask::ToDeviceY(double y) const
{
    return GetGeometryTransform().map(QPointF(0.0, y)).y();
}

std::vector<QPointF> TimeLocationTask::MakeDependencyLine(const QTransform& transform, const TaskItem* successor,
                                                          domain::DependencyType type,
                                                          domain::DependencyHardness hardness) const
{
    // A null successor or one of another class leaves this null, and the line then ends at the
    // last position instead of at a task.
    const auto* other = dynamic_cast<const TimeLocationTask*>(successor);
    if (hardness == domain::DependencyHardness::Material) {
        const QPointF p1 = GetDependencyPoint(transform, 1);
        const QPointF p2 = other != nullptr ? other->GetDependencyPoint(transform, 1) : QPointF(GetLastPos());
        // Material links join the middles of both tasks and cross over at half height: from y 100
        // to y 300 the horizontal part runs at 200.
        const double middle = (p1.y() + p2.y()) * 0.5;
        return {p1, QPointF(p1.x(), middle), QPointF(p2.x(), middle), p2};
    }
    const bool fromStart = type == domain::DependencyType::StartFinish || type == domain::DependencyType::StartStart;
    const bool toStart = type == domain::DependencyType::FinishStart || type == domain::DependencyType::StartStart;
    const QPointF p1 = GetDependencyPoint(transform, fromStart ? 0 : 2);
    const QPointF p2 = other != nullptr ? other->GetDependencyPoint(transform, toStart ? 0 : 2) : QPointF(GetLastPos());
    // The line leaves 20 pixels down before it turns. From (50, 100) to (90, 200) it turns at y
    // 120; a target at y 110 is too close for that, so the line goes straight to that height and
    // then across.
    const double turn = p1.y() + 20.0;
    if (p2.y() > turn) {
        return {p1, QPointF(p1.x(), turn), QPointF(p2.x(), turn), p2};
    }
    return {p1, QPointF(p1.x(), p2.y()), p2};
}

// On a linear line the point is found by its share of the path length, which follows the drawn
// slope. Rectangles use the centre of their ranges and a height between start and finish.
QPointF TimeLocationTask::GetDependencyPoint(const QTransform& transform, int which) const
{
    if (HasLinearLine()) {
        const double percent = which == 0 ? 0.0 : which == 1 ? 0.5 : 1.0;
        return transform.map(m_line->GetPath().pointAtPercent(percent));
    }
    double y = 0.0;
    if (which == 0) {
        y = m_startY;
    } else if (which == 1) {
        y = (m_startY + m_finishY) * 0.5;
    } else if (which == 2) {
        y = m_finishY;
    }
    return transform.map(QPointF(m_centerX, y));
}

bool TimeLocationTask::IsNearerStart(const QPointF& scenePos) const
{
    // On a sloping line the share along the path decides, so horizontal distance counts too;
    // rectangles leave the decision to the base class.
    if (HasLinearLine()) {
        return ClosestPathPercentage(m_line->GetMarkerPath(), scenePos) < 0.5;
    }
    return TaskItem::IsNearerStart(scenePos);
}

bool TimeLocationTask::IsOverResizeHandle(const QPoint& widgetPos) const
{
    if (!ResizesFinish()) {
        return false;
    }
    const QTransform& transform = GetViewTransform();
    double length = 0.0;
    double distance = 0.0;
    if (HasLinearLine()) {
        length = transform.map(m_line->GetPath()).length();
        // A line has its handle at its end point, so distance is measured in both directions. For
        // rectangles only the vertical distance to the finish edge counts.
        const QPointF end = transform.map(QPointF(m_endX, m_finishY));
        const float dx = static_cast<float>(widgetPos.x() - end.x());
        const float dy = static_cast<float>(widgetPos.y() - end.y());
        distance = std::sqrt(dx * dx + dy * dy);
    } else {
        length = ToDeviceY(m_laidFinishY) - ToDeviceY(m_laidStartY);
        distance = std::abs(widgetPos.y() - ToDeviceY(m_laidFinishY));
    }
    // Short items give up only half their length to the handle, so the rest can still be grabbed:
    // 6 pixels long means a tolerance of 3. A negative length gives a negative tolerance and
    // therefore no handle.
    const double tolerance = length > 10.0 ? 5.0 : length * 0.5;
    return distance <= tolerance;
}

void TimeLocationTask::MoveTo(double startCoordinate)
{
    // The finish moves by the same offset as the start and needs the old start for it, so it must
    // be updated first. With 10 to 30 moved to 15, the finish becomes 35.
    m_finishY += startCoordinate - m_startY;
    m_startY = startCoordinate;
}

// Changes only the end being resized and does not stop it from passing the other one; for a line,
// UpdateGeometry limits the scale instead.
void TimeLocationTask::ResizeTo(double coordinate)
{
    (ResizesFinish() ? m_finishY : m_startY) = coordinate;
}

QPointF TimeLocationTask::GetHaulEndPoint() const
{
    return GetShape().pointAtPercent(0.5);
}

void TimeLocationTask::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    TaskItem::paint(painter, option, widget);
    if (m_line) {
        m_line->Paint(*painter);
        return;
    }
    // Opacity at the start, middle and finish. A known end is solid and a missing one fades out: a
    // task with only a start gets 1, 0.5, 0, and one with only a duration 0, 1, 0.
    double factors[3] = {0.0, 0.5, 0.0};
    switch (GetTimingKind()) {
    case StartAndFinish:
        factors[0] = factors[1] = factors[2] = 1.0;
        break;
    case StartOnly:
        factors[0] = 1.0;
        break;
    case FinishOnly:
        factors[2] = 1.0;
        break;
    case DurationOnly:
        factors[1] = 1.0;
        break;
    case NotEditable:
        break;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The transform is read before the reset and applied to the path by hand, so that the path and
    // the gradient's start and finish are both in device coordinates.
    const QTransform transform = painter->transform();
    painter->resetTransform();
    PaintFadedPath(*painter, transform.map(m_path), m_pen, m_brush.color(), factors, ToDeviceY(m_laidStartY),
                   ToDeviceY(m_laidFinishY), true);
    painter->restore();
}

// Leaves its pen and brush set on the painter, so a caller that needs the old ones has to save and
// restore them, as paint() does.
void PaintFadedPath(QPainter& painter, const QPainterPath& path, const QPen& pen, const QColor& color,
                    const double (&factors)[3], double startY, double finishY, bool solidWhereFlat)
{
    QColor fillColors[3];
    QColor penColors[3];
    for (int i = 0; i < 3; ++i) {
        fillColors[i] = FadedColor(color, factors[i]);
        penColors[i] = pen.color();
        // The outline's alpha is replaced by the factor, while the fill keeps its own share: at
        // factor 0.5, a fill of alpha 0.5 drops to 0.25 and the pen is at 0.5.
        penColors[i].setAlphaF(static_cast<float>(factors[i]));
    }
    // Where nothing fades and both colours are opaque, the gradients' colour tables hold
    // just the stop colours and the painter lays them down as they are: a plain brush and
    // pen give the same pixels, without a table to look up for every item.
    const bool flat = factors[0] == 1.0 && factors[1] == 1.0 && factors[2] == 1.0;
    if (solidWhereFlat && flat && fillColors[0].alpha() == 255 && penColors[0].alpha() == 255 &&
        painter.opacity() == 1.0) {
        QPen solid = pen;
        solid.setBrush(penColors[0]);
        painter.setPen(solid);
        painter.setBrush(fillColors[0]);
        painter.drawPath(path);
        return;
    }
    // Both gradients run vertically, so only y matters. Beyond the two ends the end colours
    // continue, which covers the part of the outline that sticks out by half the pen width.
    QLinearGradient fill(0.0, startY, 0.0, finishY);
    QLinearGradient outline(0.0, startY, 0.0, finishY);
    const double stops[3] = {0.0, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        fill.setColorAt(stops[i], fillColors[i]);
        outline.setColorAt(stops[i], penColors[i]);
    }
    // Only the brush of the copied pen is replaced, so width, style and joins stay those of the
    // caller's pen.
    QPen faded = pen;
    faded.setBrush(outline);
    painter.setPen(faded);
    painter.setBrush(fill);
    painter.drawPath(path);
}

}  // namespace mw::gui
