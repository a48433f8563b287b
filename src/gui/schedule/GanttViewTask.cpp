/*
 * Draws one task's bar in the chart, with its row text, label, baseline, critical outline and the
 * bar of its actual dates. The constructor turns the task's dates into a scene rectangle,
 * UpdateGeometry maps that through the view's transform into whole device pixels and cached paths,
 * and paint draws from those cached values. Moving or resizing changes the scene rectangle, so
 * UpdateGeometry has to run again before the new place shows. The dependency lines are computed
 * from the scene rectangles of both bars at the moment they are asked for.
 */
#include "gui/schedule/GanttViewTask.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>

#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/schedule/GanttView.h"
#include "gui/schedule/GanttViewTaskActual.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// Scene height of the planned bar. The constructor's centring uses half of it as a literal 4.0, so
// the two change together.
constexpr double kBarHeight = 8.0;

/// The vertical middle of a QRect in integer arithmetic.
int Mid(const QRect& rect)
{
    // For top 10 and height 8 this gives 14, where QRect::center() would give 13, because QRect's
    // bottom is top + height - 1.
    return rect.top() + rect.height() / 2;
}

/// The work done after `work` from `start`; elapsed time without a calendar.
date::Date AddWork(const date::Calendar* calendar, const date::Date& start, const date::TimeDuration& work)
{
    // The result may be an invalid date, so both callers test IsValid() before using it.
    if (calendar != nullptr) {
        return calendar->AddWorkTime(start, work, date::FINISH);
    }
    return start + work;
}

}  // namespace

// Colours, fonts, texts and coordinates are taken from the task once, here. The device rectangle
// and the paths are not set in this body; they come from UpdateGeometry.
GanttViewTask::GanttViewTask(GanttView& view, const domain::Task& task, int rowTop, int rowHeight,
                             const QString& rowText, const QString& label, QGraphicsItem* parent, int flags)
    : TaskItem(view, task, parent, true, (flags & PlanFlag) == 0, view.GetCalendarAxis()),
      m_flags(flags),
      m_view(&view),
      m_color(GetObjectColor(task, 1.0, false)),
      m_rowText(rowText),
      m_label(label),
      m_font(GetObjectFont(task)),
      m_fontColor(GetObjectFontColor(task))
{
    setFlag(ItemIsSelectable);
    // A milestone that is also a sum task gets the milestone shape, since this test comes first.
    if (task.milestone()) {
        m_shapeKind = MilestoneShape;
    } else if (task.IsSumTask()) {
        m_shapeKind = SumTaskShape;
    }

    const domain::Calendar* calendar = task.calendar();
    double x = 0.0;
    double width = 0.0;
    // A bar with one known date keeps width 0 here, and UpdateGeometry widens it to a visible
    // minimum. NotEditable leaves the rectangle at x 0 without width, and the other methods skip
    // it by the timing kind.
    switch (GetTimingKind()) {
    case StartAndFinish:
        x = view.GetDateCoordinate(task.startTime());
        width = view.GetDateCoordinate(task.finishTime()) - x;
        break;
    case StartOnly: x = view.GetDateCoordinate(task.startTime()); break;
    case FinishOnly: x = view.GetDateCoordinate(task.finishTime()); break;
    // With a duration but no dates, the bar is laid from the project start, which shows its length
    // and not a planned position.
    case DurationOnly: {
        const date::Date projectStart = task.GetProject().startTime();
        x = view.GetDateCoordinate(projectStart);
        const date::Date finish = AddWork(calendar, projectStart, task.duration());
        width = finish.IsValid() ? view.GetDateCoordinate(finish) - x : 0.0;
        break;
    }
    case NotEditable: break;
    }
    // Centres the bar in its row on a whole pixel: a row height of 21 gives floor(10.5 - 4) = 6
    // pixels above the bar.
    m_rect = QRectF(x, rowTop + std::floor(rowHeight * 0.5 - 4.0), width, kBarHeight);

    // One valid actual date is enough. Otherwise m_actual stays null, which is why later uses test
    // it.
    if ((flags & ActualFlag) != 0 && (task.actualStartTime().IsValid() || task.actualFinishTime().IsValid())) {
        m_actual = std::make_unique<GanttViewTaskActual>(view, task, rowTop, rowHeight);
    }
    if ((flags & BaselineFlag) != 0) {
        const date::Date baselineStart = task.GetBaselineStart();
        const date::Date baselineFinish = task.GetBaselineFinish();
        // A baseline needs both ends; with one missing, neither coordinate is set.
        if (baselineStart.IsValid() && baselineFinish.IsValid()) {
            m_baselineStart = view.GetDateCoordinate(baselineStart);
            m_baselineFinish = view.GetDateCoordinate(baselineFinish);
        }
    }
    const double left = view.GetDateCoordinate(date::Date::GetMinimum());
    const double right = view.GetDateCoordinate(date::Date::GetMaximum());
    // The row's full strip, from the earliest to the latest date of the axis. m_rowBand stays
    // exactly this strip, while m_band may grow beyond it for the critical outline.
    m_rowBand = QRectF(left, rowTop, right - left, rowHeight);
    m_band = m_rowBand;

    // The completed part follows work time; a bar without elapsed span (start on finish)
    // has no work-time position to divide by, so it shows the completion itself.
    const double completion = std::clamp(task.GetCompletion(), 0.0, 1.0);
    // This plain fraction stays in force when a date or the duration is invalid, or when the span
    // is zero.
    m_completion = completion;
    const date::Date start = task.startTime();
    const date::Date finish = task.finishTime();
    if (task.duration().IsValid() && start.IsValid() && finish.IsValid()) {
        const double span = static_cast<double>(finish.ToTimeT() - start.ToTimeT());
        // Example: 16 hours of work from Friday 08:00 to Monday 16:00 span 80 elapsed hours. At
        // half completion, with 8 hours done by Friday 16:00, the fraction becomes 8 / 80 = 0.1,
        // so the fill ends where Friday's work ends on the axis.
        const date::Date done = AddWork(calendar, start, task.duration() * completion);
        if (span > 0.0 && done.IsValid()) {
            m_completion = std::clamp(static_cast<double>(done.ToTimeT() - start.ToTimeT()) / span, 0.0, 1.0);
        }
    }
}

// Defined here, where GanttViewTaskActual is a complete type, because destroying the owned
// m_actual needs that.
GanttViewTask::~GanttViewTask() = default;

QRectF GanttViewTask::GetSceneRect() const
{
    // Adds a tenth of the width, split between both sides: a bar from 100 to 300 gives 90 to 310.
    const double width = m_rect.width() * 1.1;
    return QRectF(m_rect.center().x() - width * 0.5, m_rect.y(), width, m_rect.height());
}

QPointF GanttViewTask::GetCenter() const
{
    return m_rect.center();
}

QPointF GanttViewTask::GetHaulEndPoint() const
{
    return GetCenter();
}

bool GanttViewTask::IsGeometryFixed() const
{
    return true;
}

QRectF GanttViewTask::GetRect() const
{
    // The whole row strip and not the bar; the bar's own outline is what shape() returns.
    return m_band;
}

std::optional<GraphicsItem::DrawnExtent> GanttViewTask::GetDrawnExtent() const
{
    QRectF bars;
    if (GetTimingKind() != NotEditable) {
        bars = m_rect;
    }
    if (m_actual) {
        // isNull() is true only when width and height are both zero, so a bar with a single date,
        // of width 0 and height 8, still counts. isEmpty() would drop it.
        bars = bars.isNull() ? m_actual->GetRect() : bars.united(m_actual->GetRect());
    }
    if (bars.isNull()) {
        return std::nullopt;
    }
    // As paint places them: a milestone's points, the texts 10 and 11 pixels off the bars, and a
    // pixel for the rounding of the bars to the device.
    const double shape = (m_shapeKind == MilestoneShape ? kBarHeight * 0.5 : 0.0) + 1.0;
    const QFontMetricsF metrics(m_font);
    DrawnExtent extent{bars, QMarginsF(shape, 0.0, shape, 0.0)};
    if (!m_rowText.isEmpty()) {
        // The 12 is the offset of 11 in GetRowTextRight plus the rounding pixel, and the 11 for
        // the label is the offset of 10 in GetLabelLeft plus the same pixel. Change them in pairs.
        extent.pixels.setLeft(std::max(shape, 12.0 + metrics.horizontalAdvance(m_rowText)));
    }
    if (!m_label.isEmpty()) {
        extent.pixels.setRight(std::max(shape, 11.0 + metrics.horizontalAdvance(m_label)));
    }
    return extent;
}

double GanttViewTask::GetStartCoordinate() const
{
    return m_rect.x();
}

double GanttViewTask::GetFinishCoordinate() const
{
    return m_rect.x() + m_rect.width();
}

QPainterPath GanttViewTask::GetPath() const
{
    // In device pixels, unlike shape(), and empty for a task that is not critical.
    return m_criticalPath;
}

QPainterPath GanttViewTask::shape() const
{
    return m_shape;
}

// Works in whatever coordinates the rectangle has. The sum task shape is a beam in the upper half
// with a point hanging down at each end. The milestone reaches half the height beyond the
// rectangle on both sides: x 100, width 4 and height 8 give a shape from 96 to 108.
QPainterPath GanttViewTask::MakeShapePath(const QRectF& r) const
{
    const double x = r.x();
    const double y = r.y();
    const double w = r.width();
    const double h = r.height();
    const double s = h / 2.0;
    QPainterPath path;
    switch (m_shapeKind) {
    case SumTaskShape: {
        const QPointF points[] = {{x, y}, {x + w, y}, {x + w, y + h}, {x + w - s, y + s}, {x + s, y + s}, {x, y + h}};
        path.addPolygon(QPolygonF(QList<QPointF>(std::begin(points), std::end(points))));
        path.closeSubpath();
        break;
    }
    case MilestoneShape: {
        const QPointF points[] = {{x - s, y + s}, {x, y}, {x + w, y}, {x + w + s, y + s}, {x + w, y + h}, {x, y + h}};
        path.addPolygon(QPolygonF(QList<QPointF>(std::begin(points), std::end(points))));
        path.closeSubpath();
        break;
    }
    default: path.addRect(r); break;
    }
    return path;
}

// The order matters: the actual bar is updated before a NotEditable item borrows its device
// rectangle, and m_path is final before the shape and the critical outline are derived from it.
void GanttViewTask::UpdateGeometry(const QTransform& transform)
{
    const TimingKind timing = GetTimingKind();
    if (timing != NotEditable) {
        m_deviceRect = transform.mapRect(m_rect).toRect();
        // A bar is never narrower than half its height.
        const double half = m_deviceRect.height() * 0.5;
        if (half > m_deviceRect.width()) {
            // QRect's right edge is inclusive, hence the - 1: a height of 8 gives right = left +
            // 3, which is a width of 4.
            m_deviceRect.setRight(m_deviceRect.left() + static_cast<int>(std::lround(half)) - 1);
        }
        // Built from the rounded device rectangle and mapped back to the scene, so that the shape
        // matches the pixels painted. The baseline path below stays in device pixels.
        m_path = transform.inverted().map(MakeShapePath(QRectF(m_deviceRect)));
        if (HasBaseline()) {
            QRectF baseline =
                transform.mapRect(QRectF(m_baselineStart, m_rect.y(), m_baselineFinish - m_baselineStart, m_rect.height()));
            if (half > baseline.width()) {
                baseline.setWidth(std::round(half));
            }
            m_baselinePath = MakeShapePath(baseline);
        }
        // Measured against width - 1 because paint draws the outlined bar one pixel narrower. A
        // width of 101 at 0.25 gives 25.
        m_completedWidth = static_cast<int>((m_deviceRect.width() - 1) * m_completion);
    }
    if (m_actual) {
        m_actual->UpdateGeometry(transform);
    }
    if (timing == NotEditable) {
        // An item without editable timing has nothing but its actual bar to show, so it must have
        // been built with one.
        ASSERT(m_actual);
        m_path = QPainterPath();
        m_deviceRect = m_actual->GetDeviceRect().toRect();
    }
    m_shape = m_path;
    if (timing == NotEditable && m_actual) {
        m_shape = QPainterPath();
        m_shape.addRect(m_actual->GetRect());
    }
    m_criticalPath = QPainterPath();
    if (IsCritical()) {
        QPainterPathStroker stroker;
        stroker.setWidth(15.0);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        // Stroked in device space, so the outline keeps its thickness of 15 pixels at every zoom.
        // Its bounds are then mapped back and added to m_band, which only grows here; MoveToRow
        // resets it.
        m_criticalPath = stroker.createStroke(transform.map(m_path));
        m_band = m_band.united(transform.inverted().mapRect(m_criticalPath.boundingRect()));
    }
}

// Returns the corner points, in device pixels, of a line from this bar, the predecessor, to the
// successor.
std::vector<QPointF> GanttViewTask::MakeDependencyLine(const QTransform& transform, const TaskItem* successor,
                                                       domain::DependencyType type,
                                                       domain::DependencyHardness hardness) const
{
    const QRect p = transform.mapRect(m_rect).toRect();
    // When the successor is null or not a GanttViewTask, a single pixel at GetLastPos() takes its
    // place as the target.
    QRect s(GetLastPos(), QSize(1, 1));
    if (const auto* other = dynamic_cast<const GanttViewTask*>(successor)) {
        s = transform.mapRect(other->GetTaskRect()).toRect();
    }
    using P = QPointF;
    // Material links ignore the type and run between the bar centres. With p.bottom() 17 and
    // s.top() 40 the line leaves at 18, turns at 21 and ends at 39.
    if (hardness == domain::DependencyHardness::Material) {
        if (p.top() < s.top()) {
            return {P(p.center().x(), p.bottom() + 1), P(p.center().x(), p.bottom() + 4),
                    P(s.center().x(), p.bottom() + 4), P(s.center().x(), s.top() - 1)};
        }
        return {P(p.center().x(), p.top() - 1), P(p.center().x(), p.top() - 3), P(s.center().x(), p.top() - 3),
                P(s.center().x(), s.bottom() + 1)};
    }
    switch (type) {
    case domain::DependencyType::FinishFinish: {
        // The vertical part clears both right ends: with right edges at 100 and 120 it runs at
        // max(105, 129) = 129 and returns to 121.
        const int x = std::max(p.right() + 5, s.right() + 9);
        return {P(p.right() + 1, Mid(p)), P(x, Mid(p)), P(x, Mid(s)), P(s.right() + 1, Mid(s))};
    }
    case domain::DependencyType::StartFinish:
        return {P(p.left() - 1, Mid(p)),       P(p.left() - 5, Mid(p)),  P(p.left() - 5, p.bottom() + 5),
                P(s.right() + 9, p.bottom() + 5), P(s.right() + 9, Mid(s)), P(s.right() + 1, Mid(s))};
    case domain::DependencyType::FinishStart: {
        // With the successor starting to the right, one bend is enough, and the line ends at its
        // upper or lower edge. With p.right() 100 it drops at 150 for s.left() 150, but at 105 for
        // s.left() 103, to keep a visible stub.
        if (p.right() + 1 <= s.left()) {
            const int x = std::max(p.right() + 5, s.left());
            const int y = p.top() < s.top() ? s.top() - 1 : s.bottom() + 1;
            return {P(p.right() + 1, Mid(p)), P(x, Mid(p)), P(x, y)};
        }
        // The bars overlap in time, so the line goes back through the gap next to this bar, on the
        // successor's side, and enters the successor from the left.
        const int t = p.top() < s.top() ? p.bottom() + 4 : p.top() - 3;
        return {P(p.right() + 1, Mid(p)), P(p.right() + 5, Mid(p)), P(p.right() + 5, t),
                P(s.left() - 9, t),       P(s.left() - 9, Mid(s)),  P(s.left() - 1, Mid(s))};
    }
    case domain::DependencyType::StartStart: {
        const int x = std::min(p.left() - 5, s.left() - 9);
        return {P(p.left() - 1, Mid(p)), P(x, Mid(p)), P(x, Mid(s)), P(s.left() - 1, Mid(s))};
    }
    }
    // Each case above returns, so only a type without a case gets here.
    ASSERT(false);
    return {};
}

bool GanttViewTask::IsOverResizeHandle(const QPoint& widgetPos) const
{
    const int w = m_deviceRect.width();
    // The handle takes up to 10 pixels inside the bar and 5 outside it. On a bar narrower than 20
    // it takes half the width, which leaves the other half outside the handle.
    const int k = std::min(w / 2, 10);
    QRect zone = m_deviceRect;
    if (ResizesFinish()) {
        zone.setLeft(zone.left() + w - k);
        zone.setRight(zone.right() + 5);
    } else {
        zone.setLeft(zone.left() - 5);
        zone.setRight(zone.right() - (w - k));
    }
    return zone.contains(widgetPos);
}

void GanttViewTask::MoveTo(double startCoordinate)
{
    // Moves the scene rectangle alone and keeps its width. The cached device geometry and the
    // actual bar stay as they were.
    m_rect.moveLeft(startCoordinate);
}

void GanttViewTask::ResizeTo(double coordinate)
{
    // The opposite edge stays fixed: setWidth holds the start, while setLeft holds the finish.
    if (ResizesFinish()) {
        m_rect.setWidth(coordinate - m_rect.x());
    } else {
        m_rect.setLeft(coordinate);
    }
}

void GanttViewTask::MoveToRow(int rowTop)
{
    // Measured from m_rowBand, because the critical outline may have raised the top of m_band
    // above the row.
    const int dy = rowTop - static_cast<int>(m_rowBand.top());
    if (dy == 0) {
        return;
    }
    // The rect is the band, which the scene's index holds.
    prepareGeometryChange();
    m_rowBand.translate(0.0, dy);
    // Drops the outline's growth at the old place; the geometry update below adds it again at the
    // new one.
    m_band = m_rowBand;
    m_rect.translate(0.0, dy);
    if (m_actual) {
        m_actual->MoveDown(dy);
    }
    // Has to come last, since the device rectangle and the paths derive from the rectangles moved
    // above.
    UpdateGeometry();
}

int GanttViewTask::GetRowTextRight() const
{
    // Starts from whichever bar reaches further left, planned or actual, so the text overlaps
    // neither. GetLabelLeft mirrors this on the right.
    int left = m_deviceRect.left();
    if (m_actual) {
        left = std::min(left, static_cast<int>(std::floor(m_actual->GetDeviceRect().left())));
    }
    return left - 11;
}

int GanttViewTask::GetLabelLeft() const
{
    int right = m_deviceRect.right();
    if (m_actual) {
        right = std::max(right, static_cast<int>(std::ceil(m_actual->GetDeviceRect().right())));
    }
    return right + 10;
}

void GanttViewTask::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // The scene draws every bar of a run that reaches the drawn rect; a bar beyond it may keep
    // device geometry of an earlier transform, and the scene's index would not have drawn it.
    if (painter->hasClipping() && !boundingRect().intersects(painter->clipBoundingRect())) {
        return;
    }
    TaskItem::paint(painter, option, widget);
    painter->save();
    // The bar is drawn at the device pixels of its geometry, also inside a dimmed item's picture.
    const QTransform offset = GetDeviceOffset(*painter);
    // QTransform products apply the left factor first, so this is the painter's mapping with the
    // device offset taken off again. Scene paths go through it, while values already in device
    // pixels are drawn directly under the offset.
    const QTransform transform = painter->transform() * offset.inverted();
    painter->setTransform(offset);

    if (HasBaseline()) {
        QColor color = m_color;
        // Caps the opacity at 100 of 255 and leaves a fainter colour as it is. The baseline is
        // painted first, so the bar lies over it.
        color.setAlpha(std::min(color.alpha(), 100));
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawPath(m_baselinePath);
    }

    QColor clear = m_color;
    clear.setAlpha(0);
    // Used for DurationOnly bars: the colour fades out towards both ends, as neither end is a
    // known date.
    QLinearGradient gradient(m_deviceRect.topLeft(), m_deviceRect.topRight());
    gradient.setColorAt(0.0, clear);
    gradient.setColorAt(0.5, m_color);
    gradient.setColorAt(1.0, clear);
    // Half of each channel and fully opaque, even for a translucent bar: (200, 100, 50) gives
    // (100, 50, 25).
    const QColor dark(static_cast<int>(std::lround(0.5 * m_color.red())), static_cast<int>(std::lround(0.5 * m_color.green())),
                      static_cast<int>(std::lround(0.5 * m_color.blue())), 255);
    const QPen outline(QBrush(dark), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);

    const TimingKind timing = GetTimingKind();
    const QRect& r = m_deviceRect;
    // Sum tasks and milestones are drawn whole, without the completed part or the single-date
    // marks of plain bars.
    if (m_shapeKind != BarShape) {
        if (timing != NotEditable) {
            painter->setPen(timing == DurationOnly ? QPen(Qt::NoPen) : outline);
            painter->setBrush(timing == DurationOnly ? QBrush(gradient) : QBrush(m_color));
            painter->drawPath(transform.map(m_path));
        }
    } else {
        switch (timing) {
        case StartAndFinish: {
            painter->setPen(outline);
            painter->setBrush(m_color);
            // A rectangle drawn with a one-pixel pen covers one pixel more than its size each way,
            // so it is shrunk to stay within r.
            const QRect bar = r.adjusted(0, 0, -1, -1);
            if ((m_flags & PlanFlag) != 0 && (m_flags & ActualFlag) != 0) {
                const QRect done(bar.left(), bar.top(), m_completedWidth, bar.height());
                // At width 0 the pen would still draw a vertical line, so nothing is drawn for
                // work not begun.
                if (done.width() > 0) {
                    painter->drawRect(done);
                }
                painter->setBrush(QBrush(m_color, Qt::DiagCrossPattern));
                // The remaining part is hatched and starts right after the completed one: with
                // left 10 and a completed width of 25, the done part covers 10 to 34 and this one
                // starts at 35.
                painter->drawRect(QRect(QPoint(bar.left() + m_completedWidth, bar.top()), bar.bottomRight()));
            } else {
                painter->drawRect(bar);
            }
            break;
        }
        case StartOnly:
            painter->setPen(Qt::NoPen);
            painter->setBrush(m_color);
            // An opening bracket at the start date: a stem two pixels wide with short ticks to the
            // right. FinishOnly draws its mirror image at the right end.
            painter->drawRect(QRect(r.left(), r.top(), 2, r.height()));
            painter->setPen(m_color);
            painter->drawLine(r.left(), r.top(), r.left() + 3, r.top());
            painter->drawLine(r.left(), r.bottom() + 1, r.left() + 3, r.bottom() + 1);
            break;
        case FinishOnly:
            painter->setPen(Qt::NoPen);
            painter->setBrush(m_color);
            painter->drawRect(QRect(r.right() - 1, r.top(), 2, r.height()));
            painter->setPen(m_color);
            painter->drawLine(r.right() - 2, r.top(), r.right() + 1, r.top());
            painter->drawLine(r.right() - 2, r.bottom() + 1, r.right() + 1, r.bottom() + 1);
            break;
        case DurationOnly:
            painter->setPen(Qt::NoPen);
            painter->setBrush(gradient);
            painter->drawRect(r);
            break;
        case NotEditable: break;
        }
    }
    if (m_actual) {
        m_actual->Paint(*painter);
    }

    painter->setPen(m_fontColor);
    // Set before the text is measured, because fontMetrics() follows the painter's current font.
    painter->setFont(m_font);
    const int baseline = r.bottom() + 1;
    if (!m_rowText.isEmpty()) {
        const QRect bounds = painter->fontMetrics().boundingRect(m_rowText);
        // drawText takes the left end of the text, so its measured width is subtracted to align it
        // to the right.
        painter->drawText(GetRowTextRight() - (bounds.right() - bounds.left()), baseline, m_rowText);
    }
    if (!m_label.isEmpty()) {
        painter->drawText(GetLabelLeft(), baseline, m_label);
    }
    painter->restore();
}

}  // namespace mw::gui
