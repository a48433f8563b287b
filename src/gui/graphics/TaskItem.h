#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QCursor>
#include <QPoint>
#include <QPointF>
#include <QString>

#include "date/Date.h"
#include "date/DateTypes.h"
#include "date/TimeDuration.h"
#include "gui/graphics/GraphicsItem.h"
#include "presentation/views/TimeLocationViewSettings.h"

class QGraphicsScene;

namespace mw::date {
class Calendar;
}
namespace mw::domain {
class Dependency;
class Task;
enum class DependencyType : std::int32_t;
enum class DependencyHardness : std::int32_t;
}  // namespace mw::domain

namespace mw::gui {

class CalendarAxis;
class DependencyGraphicsItem;
class GraphicalView;
class ScopedCursor;
class ScopedStatusMessage;

/// The base of the scene items that draw one task against a time axis (Gantt bars and
/// time-location lines). Owns the drag with which the user moves the task in time, drags
/// one of its ends or draws a new dependency to another task item; a drag changes only the
/// items, and the release writes the project in one step ("Move task", "Resize task",
/// "Create dependency"). A subclass supplies the geometry. Owned by the view's scene.
class TaskItem : public GraphicsItem {
    Q_OBJECT

public:
    enum State { Idle = 0, Pressed = 1, Moving = 2, Resizing = 3, CreatingDependency = 4 };
    /// Which of the task's timing values the item may change.
    enum TimingKind { NotEditable = 0, StartAndFinish = 1, StartOnly = 2, FinishOnly = 3, DurationOnly = 4 };
    /// Any of the three may be invalid.
    struct Timing {
        date::Date start;
        date::Date finish;
        date::TimeDuration duration;
    };

    /// What every item reads from its view, the same for all items of one rebuild: the time
    /// coordinates of the first and the last representable date, and whether the view shows
    /// the critical path.
    struct ViewValues {
        double minimumCoordinate = 0.0;
        double maximumCoordinate = 1.0;
        bool showCriticalPath = false;
    };
    static ViewValues ReadViewValues(GraphicalView& view, bool timeHorizontal);

    /// Neither the view, the task nor the axis is owned; a null calendar axis snaps to days.
    TaskItem(GraphicalView& view, const domain::Task& task, QGraphicsItem* parent, bool timeHorizontal,
             bool readOnly, CalendarAxis* calendarAxis);
    /// The same with `values` that ReadViewValues gave for the view as it is now.
    TaskItem(GraphicalView& view, const domain::Task& task, QGraphicsItem* parent, bool timeHorizontal,
             bool readOnly, CalendarAxis* calendarAxis, const ViewValues& values);
    ~TaskItem() override;

    const domain::Task& GetTask() const { return *m_task; }
    GraphicalView& GetView() const { return *m_view; }
    CalendarAxis* GetCalendarAxis() const { return m_calendarAxis; }
    State GetState() const { return m_state; }
    TimingKind GetTimingKind() const { return m_timingKind; }
    bool IsTimeHorizontal() const { return m_timeHorizontal; }
    bool IsMovable() const { return m_movable; }
    bool IsResizable() const { return m_resizable; }
    bool ResizesFinish() const { return m_resizesFinish; }
    bool IsCritical() const { return m_critical; }
    double GetMinimumCoordinate() const { return m_minimumCoordinate; }
    double GetMaximumCoordinate() const { return m_maximumCoordinate; }
    /// Made at the first hover: a rebuild makes thousands of items that are never hovered.
    const QString& GetToolTipText() const;
    /// Drops the tooltip made so far, so that the next hover makes it from the task anew.
    void ForgetToolTipText();
    date::Date GetStartDate() const;
    date::Date GetFinishDate() const;

    /// Scene coordinates of the two ends along the time axis.
    virtual double GetStartCoordinate() const = 0;
    virtual double GetFinishCoordinate() const = 0;
    /// The line to `successor` in device pixels under `transform`; without a successor it
    /// ends at the mouse (GetLastPos).
    virtual std::vector<QPointF> MakeDependencyLine(const QTransform& transform, const TaskItem* successor,
                                                    domain::DependencyType type,
                                                    domain::DependencyHardness hardness) const = 0;
    /// The critical highlight's outline in device pixels; empty when not highlighted.
    virtual QPainterPath GetPath() const = 0;
    /// The point's time coordinate lies strictly nearer the start than the finish.
    virtual bool IsNearerStart(const QPointF& scenePos) const;
    /// Scene-widget pixels. Base: anywhere but the resize handle of a resizable item.
    virtual bool IsOverMoveArea(const QPoint& widgetPos) const;
    /// Scene-widget pixels: on the handle of the end that a resize moves.
    virtual bool IsOverResizeHandle(const QPoint& widgetPos) const = 0;
    /// The start at the coordinate, the length kept.
    virtual void MoveTo(double startCoordinate) = 0;
    /// The end that a resize moves at the coordinate, the other end kept.
    virtual void ResizeTo(double coordinate) = 0;

    /// What the release would write, by the item's drag state and timing kind.
    Timing ComputeTiming() const;
    /// The rich-text tooltip of a move or resize over every item taking part.
    QString MakeChangeTimingText() const;
    /// The selected task items in the scene's order, this item last unless among them.
    std::vector<TaskItem*> GetSelectedTaskItems() const;
    /// The line that follows the mouse while a dependency is drawn; null otherwise.
    DependencyGraphicsItem* GetNewDependency() const { return m_newDependency.get(); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

Q_SIGNALS:
    /// After each change of the start or finish coordinate during a drag.
    void Moved();

protected:
    /// Scene-widget pixels of the last mouse event.
    const QPoint& GetLastPos() const { return m_lastPos; }
    date::Date SnapDate(const date::Date& date, bool start) const;
    /// A dragged item follows every transform.
    bool MayShowIn(const QTransform& transform, const QRectF& widgetRect) const override;

    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool SetState(State state);
    void SetDragCursor(const QCursor* cursor);
    void Press(const QPoint& widgetPos, const QPointF& scenePos);
    void Move(const QPoint& widgetPos, const QPointF& scenePos);
    void Release(const QPoint& widgetPos, const QPointF& scenePos);
    /// Every item of the drag back to Idle, the axis colours and the drawn line gone.
    void EndDrag();
    /// Within the coordinates of the first and the last representable date.
    double ClampToRange(double coordinate) const;
    double TimeCoordinate(const QPointF& point) const;
    double CrossCoordinate(const QPointF& point) const;
    QPoint ToWidgetPos(const QPoint& screenPos) const;
    QString MakeDependencyToolTip(const TaskItem* target) const;

    const domain::Task* m_task;
    CalendarAxis* m_calendarAxis;
    bool m_resizesFinish = true;
    State m_state = Idle;
    TimingKind m_timingKind = NotEditable;
    bool m_timeHorizontal;
    QPoint m_pressPos;
    QPoint m_lastPos;
    double m_lastSceneCoord = 0.0;
    GraphicalView* m_view;
    QCursor m_resizeCursor;
    QCursor m_moveCursor;
    QCursor m_dependencyCursor;
    std::unique_ptr<DependencyGraphicsItem> m_newDependency;
    bool m_movable = false;
    bool m_resizable = false;
    double m_minimumCoordinate = 0.0;
    double m_maximumCoordinate = 1.0;
    mutable std::optional<QString> m_toolTip;
    std::unique_ptr<ScopedStatusMessage> m_statusMessage;
    std::unique_ptr<ScopedCursor> m_dragCursor;
    bool m_critical = false;
};

/// The topmost task item at the scene point other than `exclude`; null when none.
TaskItem* FindTaskItemAt(const QGraphicsScene& scene, const QPointF& scenePos, const TaskItem* exclude);
/// Keeps the predecessor end of `type` and puts its successor end at the successor's start
/// or finish. A type outside the four fails the internal check "false".
domain::DependencyType SetSuccessorEnd(domain::DependencyType type, bool successorAtStart);
/// A hard minimum dependency without delay, announced as created; a cycle throws and
/// leaves nothing behind.
domain::Dependency* CreateDependency(domain::Task& predecessor, domain::Task& successor, domain::DependencyType type);
/// The nearer of the two snap bounds around `date` for the calendar axis' finest row (a tie
/// takes the later one), then moved into the work time of `calendar` (none: kept): a start
/// to the next beginning of work, a finish to the previous end of work.
date::Date SnapTaskDate(const date::Date& date, bool start, presentation::CalendarAxisInterval level,
                        date::WeekDay firstDayOfWeek, const date::Calendar* calendar);

}  // namespace mw::gui
