/*
 * Lays out and paints one task as a line or as rectangles over stations and time. The constructor
 * reads what it needs from the task and turns its chunks into segments, joined where they continue
 * one another in working time. UpdateGeometry then builds a path in scene coordinates and has to
 * run before Paint or the shape getters are of use. Outlines are stroked in device pixels through
 * the stored transform: their rectangles at once, the outlines themselves on first demand. That
 * caching happens in const getters without locking, so an object must not be shared between
 * threads.
 */
#include "gui/schedule/TimeLocationTaskLine.h"

#include <algorithm>
#include <any>
#include <cmath>

#include <QApplication>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include "date/Calendar.h"
#include "date/TimeDuration.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Chunk.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/Global.h"
#include "gui/graphics/CalendarAxis.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/schedule/CalendarWorkSpans.h"
#include "gui/schedule/TimeLocationView.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "serialization/StateObject.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

/// A property of the marker that every line reads: its name and key made once.
struct MarkerProperty {
    explicit MarkerProperty(const char* name) : name(QString::fromLatin1(name)), key(name) {}
    QString name;
    serialization::PropertyKey key;
};

const MarkerProperty kMarkerSymbol("lineMarkerSymbol");
const MarkerProperty kMarkerSize("lineMarkerSize");
const MarkerProperty kMarkerDistance("lineMarkerDistance");
const MarkerProperty kMarkerOffset("lineMarkerOffset");

/// GetPropertyValue(task, name) without converting the name for every task.
std::any ReadValue(const domain::Task& task, const MarkerProperty& property)
{
    return GetPropertyValue(task, property.name, task.FindProperty(property.key), nullptr, nullptr);
}

// The value may arrive as an int, a long long or a double. Anything else, an empty value included,
// reads as 0.0, which for the marker size switches the markers off.
double ReadNumber(const domain::Task& task, const MarkerProperty& property)
{
    const std::any value = ReadValue(task, property);
    if (const auto* i = std::any_cast<int>(&value)) {
        return *i;
    }
    if (const auto* l = std::any_cast<long long>(&value)) {
        return static_cast<double>(*l);
    }
    if (const auto* d = std::any_cast<double>(&value)) {
        return *d;
    }
    return 0.0;
}

// Accepts either string type and gives an empty text for anything else, so a task without a symbol
// shows no markers.
QString ReadText(const domain::Task& task, const MarkerProperty& property)
{
    const std::any value = ReadValue(task, property);
    if (const auto* s = std::any_cast<QString>(&value)) {
        return *s;
    }
    if (const auto* s = std::any_cast<std::string>(&value)) {
        return QString::fromStdString(*s);
    }
    return QString();
}

/// Sorted, joined right-open intervals.
std::vector<std::pair<double, double>> JoinIntervals(std::vector<std::pair<double, double>> intervals)
{
    // Once sorted by lower bound, an interval can only touch or overlap the last joined one, so a
    // single pass is enough. For (100, 200), (0, 100), (250, 300) the result is (0, 200), (250,
    // 300).
    std::sort(intervals.begin(), intervals.end());
    std::vector<std::pair<double, double>> joined;
    for (const auto& [low, high] : intervals) {
        if (!(low < high)) {
            continue;
        }
        if (!joined.empty() && low <= joined.back().second) {
            // The maximum matters when one interval contains the next: (0, 300) followed by (100,
            // 200) has to stay at 300.
            joined.back().second = std::max(joined.back().second, high);
        } else {
            joined.emplace_back(low, high);
        }
    }
    return joined;
}

}  // namespace

TimeLocationTaskLine::TimeLocationTaskLine(const TimeLocationView& view, const domain::Task& task,
                                           const std::vector<domain::Chunk>& chunks,
                                           std::shared_ptr<const date::Calendar> calendar, bool actual)
    : TimeLocationTaskLine(view, task, chunks, std::move(calendar), actual, GetObjectPen(task, 1.0),
                           GetObjectBrush(task, 0.25))
{
}

// The task is not kept: what is drawn later comes from the members filled here, so a changed task
// needs a new object. The view is kept by pointer and must outlive this one.
TimeLocationTaskLine::TimeLocationTaskLine(const TimeLocationView& view, const domain::Task& task,
                                           const std::vector<domain::Chunk>& chunks,
                                           std::shared_ptr<const date::Calendar> calendar, bool actual,
                                           const QPen& pen, const QBrush& brush)
    : m_view(&view), m_pen(pen), m_brush(brush), m_calendar(std::move(calendar))
{
    // Recorded progress is a line even for a non-linear task, so from here on this flag, not the
    // task's order, decides between line and rectangles.
    m_nonLinear = !actual && task.GetOrder() == domain::TaskOrder::NON_LINEAR;
    if (const domain::Project* project = GetProject()) {
        m_firstDayOfWeek = project->firstDayOfWeek();
    }

    m_markerSymbol = ReadText(task, kMarkerSymbol);
    m_markerSize = ReadNumber(task, kMarkerSize);
    m_markerDistance = ReadNumber(task, kMarkerDistance);
    m_markerOffset = ReadNumber(task, kMarkerOffset);
    // Paint uses the size as a font's point size, which has to be positive. The bounding functions
    // rely on this flag too.
    m_showMarkers = !m_markerSymbol.isEmpty() && !m_nonLinear && m_markerSize > 0.0;

    // Only rectangles draw the label themselves; a line's label is an item of the view.
    if (m_nonLinear) {
        const auto* settings = dynamic_cast<const presentation::TimeLocationViewSettings*>(view.GetViewSettings());
        if (settings != nullptr && settings->showTaskLabels()) {
            m_label = MakeObjectLabel(task, view);
        }
        m_labelColor = GetObjectFontColor(task);
        m_labelFont = GetObjectFont(task);
    }

    const domain::Location* location = task.location();
    const LocationAxis* axis = view.GetLocationAxis();
    if (location != nullptr && axis != nullptr && !chunks.empty()) {
        if (m_nonLinear) {
            // Chunks that adjoin in stations become one rectangle: cells 0 to 100 and 100 to 200
            // give the single range 0 to 200. The first chunk's dates serve for all rectangles.
            std::vector<std::pair<double, double>> stations;
            for (const domain::Chunk& chunk : chunks) {
                stations.emplace_back(chunk.cellStart, chunk.cellEnd);
            }
            for (const auto& [low, high] : JoinIntervals(std::move(stations))) {
                for (const auto& [x1, x2] : axis->MapStationRange(*location, low, high)) {
                    m_segments.push_back({x1, chunks.front().workStart, x2, chunks.front().workFinish});
                }
            }
        } else {
            // HIGH runs against the stations: a chunk over 100 to 200 is drawn from 200 at its
            // start to 100 at its finish. Recorded progress ignores the order.
            const bool forward = actual || task.GetOrder() != domain::TaskOrder::HIGH;
            for (const domain::Chunk& chunk : chunks) {
                // MakeSegments asserts that both dates are valid, so other chunks are left out
                // here.
                if (!chunk.workStart.IsValid() || !chunk.workFinish.IsValid()) {
                    continue;
                }
                const double from = forward ? chunk.cellStart : chunk.cellEnd;
                const double to = forward ? chunk.cellEnd : chunk.cellStart;
                const Segments pieces = MakeSegments(*location, from, to, chunk.workStart, chunk.workFinish);
                m_segments.insert(m_segments.end(), pieces.begin(), pieces.end());
            }
        }
    }
    MergeSegments();
    // Without a calendar m_workSpans stays null, and MakePath draws each segment straight from end
    // to end.
    if (m_calendar) {
        m_workSpans = view.GetWorkSpans(m_calendar);
    }
}

TimeLocationTaskLine::~TimeLocationTaskLine() = default;

TimeLocationTaskLine::Segments TimeLocationTaskLine::MakeSegments(const domain::Location& location, double from,
                                                                  double to, const date::Date& start,
                                                                  const date::Date& finish) const
{
    ASSERT(start.IsValid() && finish.IsValid());
    const auto ranges = m_view->GetLocationAxis()->MapStationRange(location, from, to);
    double total = 0.0;
    for (const auto& [x1, x2] : ranges) {
        total += std::abs(x2 - x1);
    }
    const long long seconds = (finish - start).GetTotalSeconds();
    Segments segments;
    date::Date current = start;
    for (const auto& [x1, x2] : ranges) {
        if (seconds != 0 && total > 0.0) {
            const double perUnit = static_cast<double>(seconds) / total;
            // The next piece starts at the date this one reached, rounding included, so
            // neighbouring pieces share their dates exactly.
            const date::Date next = current + date::Seconds(std::llround(std::abs(x2 - x1) * perUnit));
            segments.push_back({x1, current, x2, next});
            current = next;
        } else {
            // With no time or no length to share out, each piece keeps the chunk's full dates.
            segments.push_back({x1, start, x2, finish});
        }
    }
    return segments;
}

// Joins neighbours that form one straight line in working time. A piece from 0.1 to 0.2 over
// Friday's 8 hours and one from 0.2 to 0.3 over Monday's 8 hours become one segment if the weekend
// is free; MakePath puts the step over the weekend back from the work spans.
void TimeLocationTaskLine::MergeSegments()
{
    if (m_segments.size() < 2 || !m_calendar) {
        return;
    }
    // Axis length per working second. Reversed, empty and work-free segments count as flat, which
    // also keeps the division away from zero.
    const auto slope = [this](const Segment& s) {
        if (!(s.d1 < s.d2)) {
            return 0.0;
        }
        const double work = static_cast<double>(m_calendar->GetWorkDuration(s.d1, s.d2).GetTotalSeconds());
        return work != 0.0 ? (s.x2 - s.x1) / work : 0.0;
    };
    Segments merged;
    merged.push_back(m_segments.front());
    for (std::size_t i = 1; i < m_segments.size(); ++i) {
        Segment& previous = merged.back();
        const Segment& current = m_segments[i];
        const bool touching = utils::AreEqual(previous.x2, current.x1);
        const bool noWorkBetween = !(previous.d2 < current.d1) ||
                                   m_calendar->GetWorkDuration(previous.d2, current.d1).GetTotalSeconds() == 0;
        if (touching && noWorkBetween && utils::AreEqual(slope(previous), slope(current))) {
            // The last merged segment grows in place, so a long run folds into one, and the next
            // comparison uses the slope of the whole run.
            previous.x2 = current.x2;
            previous.d2 = current.d2;
        } else {
            merged.push_back(current);
        }
    }
    m_segments = std::move(merged);
}

double TimeLocationTaskLine::ToY(const date::Date& date) const
{
    return m_view->GetCalendarAxis()->MapToScene(date);
}

// The path is stroked after mapping to device pixels and the outline mapped back to the scene, so
// the band keeps its width on screen at any zoom. This needs an invertible transform.
QPainterPath TimeLocationTaskLine::MakeStroke(double width) const
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return m_transform.inverted().map(stroker.createStroke(m_transform.map(m_path)));
}

// Markers sit on one side of the line but the stroke is symmetric, so the offset counts twice. An
// offset of -4, a size of 10 and a pen of 1 give 8 + 10 + 1 + 5 = 24 pixels.
double TimeLocationTaskLine::GetBoundingWidth() const
{
    const double penWidth = m_pen.widthF();
    return m_showMarkers ? std::abs(m_markerOffset) * 2.0 + std::abs(m_markerSize) + penWidth + 5.0 : penWidth + 5.0;
}

// The outline is dropped by the next UpdateGeometry, so the returned reference must not be held
// across that call.
const QPainterPath& TimeLocationTaskLine::GetShape() const
{
    if (!m_shape) {
        m_shape = MakeStroke(m_pen.widthF() + 5.0);
    }
    return *m_shape;
}

const QPainterPath& TimeLocationTaskLine::GetBoundingShape() const
{
    // Without markers both widths are the pen's plus 5 pixels, so one cached outline serves for
    // both.
    if (!m_showMarkers) {
        return GetShape();
    }
    if (!m_boundingShape) {
        m_boundingShape = MakeStroke(GetBoundingWidth());
    }
    return *m_boundingShape;
}

QPainterPath TimeLocationTaskLine::MakePath(const std::optional<date::Date>& start, double scale,
                                            date::Interval interval) const
{
    QPainterPath path;
    if (m_nonLinear) {
        for (const Segment& segment : m_segments) {
            date::Date s = segment.d1;
            date::Date f = segment.d2;
            if (start) {
                s = *start;
                // In a preview each rectangle starts at the dragged date and has its duration
                // scaled: 10 days at a scale of 1.5 reach 15 days further down.
                f = s + date::Seconds(static_cast<double>((segment.d2 - segment.d1).GetTotalSeconds()) * scale);
            }
            const double left = std::min(segment.x1, segment.x2);
            const double right = std::max(segment.x1, segment.x2);
            path.addRect(QRectF(QPointF(left, ToY(s)), QPointF(right, ToY(f))));
        }
        return path;
    }
    for (const Segment& segment : m_segments) {
        std::vector<std::pair<date::Date, date::Date>> spans;
        if (m_workSpans && segment.d1 < segment.d2) {
            spans = m_workSpans->GetWorkSpans(segment.d1, segment.d2, interval, m_firstDayOfWeek);
        } else {
            spans.emplace_back(segment.d1, segment.d2);
        }
        double total = 0.0;
        for (const auto& [begin, end] : spans) {
            total += static_cast<double>((end - begin).GetTotalSeconds());
        }
        // Covers segments without duration as well as those for which the calendar yields no span;
        // both are drawn as one straight piece.
        if (total == 0.0) {
            path.moveTo(segment.x1, ToY(segment.d1));
            path.lineTo(segment.x2, ToY(segment.d2));
            continue;
        }
        // The x distance is spread over span time alone, so the line advances during the spans and
        // stands still between them. From 0.0 to 0.4 with spans of 6 and 2 hours, the first ends
        // at 0.3 and the second at 0.4.
        const double perSecond = (segment.x2 - segment.x1) / total;
        double x = segment.x1;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const QPointF begin(x, ToY(spans[i].first));
            if (i > 0) {
                path.lineTo(begin);  // straight down over the holiday
            } else if (path.elementCount() == 0) {
                path.moveTo(begin);
            } else if (utils::AreEqual(path.currentPosition().x(), x)) {
                path.lineTo(begin);
            } else {
                path.moveTo(begin);  // across an axis gap
            }
            x += static_cast<double>((spans[i].second - spans[i].first).GetTotalSeconds()) * perSecond;
            path.lineTo(x, ToY(spans[i].second));
        }
    }
    if (start && !m_segments.empty()) {
        // QTransform applies the last call first: y becomes (y - origin) * scale + ToY(start).
        // With an origin of 50, a scale of 2 and a start at 80, y = 70 moves to 120. Steps over
        // holidays are stretched along with the line.
        const double origin = ToY(m_segments.front().d1);
        QTransform preview;
        preview.translate(0.0, ToY(*start));
        preview.scale(1.0, scale);
        preview.translate(0.0, -origin);
        path = preview.map(path);
    }
    return path;
}

void TimeLocationTaskLine::UpdateGeometry(const QTransform& transform, const std::optional<date::Date>& start,
                                          double scale)
{
    // Rectangles do not step over holidays, so their path never depends on the interval.
    const date::Interval interval =
        m_nonLinear ? date::Interval::Invalid : m_view->GetCalendarAxis()->GetFinestDateInterval();
    const bool preview = start.has_value();
    // Zooming alone keeps the path. It is laid out anew during a drag, once after a drag to leave
    // the preview, and when the axis changes its finest interval.
    if (preview || m_pathPreview || interval != m_pathInterval || m_path.isEmpty()) {
        m_path = MakePath(start, scale, interval);
        // Without segments the path is empty and this assertion fails, so a task that yields none
        // must not get as far as this call.
        ASSERT(!m_path.isEmpty());
        m_pathInterval = interval;
        m_pathPreview = preview;
        m_markerPath = QPainterPath();
        if (m_nonLinear) {
            // For rectangles the marker path consists of their top edges.
            for (const QPolygonF& polygon : m_path.toSubpathPolygons()) {
                const QRectF bounds = polygon.boundingRect();
                m_markerPath.moveTo(bounds.topLeft());
                m_markerPath.lineTo(bounds.topRight());
            }
        } else {
            m_markerPath = m_path;
        }
    }

    m_transform = transform;
    // The cached outlines belong to the previous transform or path. The rectangles below are
    // cheap, needing just the path's bounds, and so are renewed at once.
    m_shape.reset();
    m_boundingShape.reset();
    m_shapeRect = MakeStrokeRect(m_pen.widthF() + 5.0);
    m_boundingRect = m_showMarkers ? MakeStrokeRect(GetBoundingWidth()) : m_shapeRect;
}

bool TimeLocationTaskLine::IsPathCurrent() const
{
    // Has to agree with the condition in UpdateGeometry for a call without a start date.
    return !m_pathPreview && !m_path.isEmpty() &&
           (m_nonLinear || m_view->GetCalendarAxis()->GetFinestDateInterval() == m_pathInterval);
}

QRectF TimeLocationTaskLine::MakeStrokeRect(double width) const
{
    const double half = width * 0.5;
    return m_transform.inverted().mapRect(
        m_transform.mapRect(m_path.boundingRect()).adjusted(-half, -half, half, half));
}

// The sign of the distance is ignored. A length of 100 and a distance of 30 give 0, 0.3, 0.6 and
// 0.9; a distance of 50 also gives 1.0, the very end, and one longer than the path leaves just the
// start.
std::vector<double> TimeLocationTaskLine::MakeMarkerPercentages(double length, double distance)
{
    distance = std::abs(distance);
    if (!(distance > 0.0) || !(length > 0.0)) {
        return {0.0};
    }
    std::vector<double> percentages;
    const double step = distance / length;
    for (int i = 0;; ++i) {
        // Multiplying, rather than adding up the step, keeps rounding errors from growing along
        // the path.
        const double t = step * i;
        if (t > 1.0) {
            break;
        }
        percentages.push_back(t);
    }
    return percentages;
}

// Half turns leave the line's direction on the page as it is: 135 becomes -45 and 270 becomes 90,
// while -90 becomes 90, as the lower bound is excluded.
double TimeLocationTaskLine::FoldMarkerAngle(double degrees)
{
    while (degrees > 90.0) {
        degrees -= 180.0;
    }
    while (degrees <= -90.0) {
        degrees += 180.0;
    }
    return degrees;
}

void TimeLocationTaskLine::Paint(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, !m_nonLinear);
    painter.setPen(m_pen);
    painter.setBrush(m_nonLinear ? m_brush : QBrush(Qt::NoBrush));
    const QTransform transform = painter.transform();
    // With the transform reset and the path mapped by hand, the pen width counts in device pixels
    // instead of growing with the zoom.
    painter.resetTransform();
    painter.drawPath(transform.map(m_path));

    if (m_showMarkers) {
        QFont font = QApplication::font();
        font.setPointSizeF(m_markerSize);
        painter.setFont(font);
        const QPainterPath markers = transform.map(m_markerPath);
        // The length is measured in device pixels, so the spacing of the markers stays the same on
        // screen and zooming in shows more of them.
        for (const double t : MakeMarkerPercentages(markers.length(), m_markerDistance)) {
            painter.save();
            painter.translate(markers.pointAtPercent(t));
            // Path angles run counter-clockwise and the painter's rotation clockwise, hence the
            // minus sign. The offset is applied after the rotation, which makes it perpendicular
            // to the line.
            painter.rotate(-FoldMarkerAngle(markers.angleAtPercent(t)));
            painter.translate(0.0, -m_markerOffset);
            DrawText(painter, 0.0, 0.0, Qt::AlignHCenter | Qt::AlignVCenter, m_markerSymbol);
            painter.restore();
        }
    }
    painter.restore();

    if (m_nonLinear && !m_label.isEmpty()) {
        painter.save();
        painter.resetTransform();
        painter.setFont(m_labelFont);
        painter.setPen(m_labelColor);
        for (const QPolygonF& polygon : m_path.toSubpathPolygons()) {
            DrawFittedText(painter, transform.map(polygon).boundingRect(), m_label, Qt::transparent, Qt::white);
        }
        painter.restore();
    }
}

void TimeLocationTaskLine::SetDotted()
{
    // The strokes depend on the pen's width and not on its style, so no new UpdateGeometry is
    // needed.
    m_pen.setStyle(Qt::DotLine);
}

}  // namespace mw::gui
