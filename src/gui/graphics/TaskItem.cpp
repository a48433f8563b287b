/*
 * Turns mouse drags on a task's bar into new dates or new dependencies. A press picks a state;
 * while the pointer moves, Move shifts bar coordinates or stretches a dependency preview, and the
 * tasks keep their stored dates. ComputeTiming translates the coordinates back into snapped dates,
 * both for the tooltip during the drag and for Release, which stores what differs in one
 * transaction and then ends the drag. The pressed bar leads: it sets m_state and the coordinates
 * of the other selected bars directly, so the states of several items have to be kept in step.
 */
#include "gui/graphics/TaskItem.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "date/Calendar.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/foundation/ScopedCursor.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/CalendarAxis.h"
#include "gui/graphics/DependencyGraphicsItem.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/ItemCursors.h"
#include "gui/graphics/ItemDialogs.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/services/ScopedStatusMessage.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/ViewSettings.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

/// Pixels the pointer travels from the press before a drag decides its direction.
constexpr int kDragThreshold = 10;

using CalendarAxisInterval = presentation::CalendarAxisInterval;

QString QName(const domain::Object& object)
{
    return QString::fromStdString(object.GetName());
}

}  // namespace

// Reads what is the same for each bar of a view, so that code building many bars can do it once
// and pass the result to the second constructor. The bars copy the values when they are built.
// Without settings, or without the property, the critical path counts as hidden.
TaskItem::ViewValues TaskItem::ReadViewValues(GraphicalView& view, bool timeHorizontal)
{
    ViewValues values;
    const Qt::Orientation orientation = timeHorizontal ? Qt::Horizontal : Qt::Vertical;
    values.minimumCoordinate =
        view.ToAxisCoordinate(orientation, QVariant(ToQDateTime(date::Date::GetMinimum(), false)));
    values.maximumCoordinate =
        view.ToAxisCoordinate(orientation, QVariant(ToQDateTime(date::Date::GetMaximum(), false)));
    if (const presentation::ViewSettings* settings = view.GetViewSettings()) {
        const std::optional<bool> show = GetPropertyValue<bool>(*settings, QStringLiteral("showCriticalPath"));
        values.showCriticalPath = show.value_or(false);
    }
    return values;
}

TaskItem::TaskItem(GraphicalView& view, const domain::Task& task, QGraphicsItem* parent, bool timeHorizontal,
                   bool readOnly, CalendarAxis* calendarAxis)
    : TaskItem(view, task, parent, timeHorizontal, readOnly, calendarAxis, ReadViewValues(view, timeHorizontal))
{
}

// The task and the view are kept as pointers and must outlive the bar. A view without a scene is
// accepted; the base then gets no scene widget.
TaskItem::TaskItem(GraphicalView& view, const domain::Task& task, QGraphicsItem* parent, bool timeHorizontal,
                   bool readOnly, CalendarAxis* calendarAxis, const ViewValues& values)
    : GraphicsItem(view.HasScene() ? &view.GetSceneWidget() : nullptr, parent),
      m_task(&task),
      m_calendarAxis(calendarAxis),
      m_timeHorizontal(timeHorizontal),
      m_view(&view),
      m_resizeCursor(timeHorizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor),
      m_moveCursor(Qt::SizeAllCursor),
      m_dependencyCursor(MakeDependencyCursor())
{
    setAcceptHoverEvents(true);
    SetMargin(5);
    SetGeometryDeferred(true);

    const bool start = task.startTime().IsValid();
    const bool finish = task.finishTime().IsValid();
    // The dates the task has decide what a drag may change: a finish time alone gives FinishOnly,
    // a duration without dates DurationOnly. A read-only bar, or a task with none of the three,
    // can be neither moved nor resized, though a drag from it can still create a dependency.
    if (readOnly) {
        m_timingKind = NotEditable;
    } else if (start && finish) {
        m_timingKind = StartAndFinish;
    } else if (start) {
        m_timingKind = StartOnly;
    } else if (finish) {
        m_timingKind = FinishOnly;
    } else if (task.duration().IsValid()) {
        m_timingKind = DurationOnly;
    } else {
        m_timingKind = NotEditable;
    }
    m_movable = m_timingKind != NotEditable;
    m_resizable = m_timingKind != NotEditable;
    // A task known by its finish alone has its start edge dragged. The choice is recorded here
    // because Move later overwrites m_timingKind.
    m_resizesFinish = m_timingKind != FinishOnly;

    m_minimumCoordinate = values.minimumCoordinate;
    m_maximumCoordinate = values.maximumCoordinate;
    m_critical = values.showCriticalPath && task.IsCritical();
}

TaskItem::~TaskItem() = default;

// The text is built at the first request and then kept. It does not follow changes of the task;
// ForgetToolTipText has to be called for that.
const QString& TaskItem::GetToolTipText() const
{
    if (!m_toolTip) {
        QStringList names{QStringLiteral("startTime"), QStringLiteral("finishTime"), QStringLiteral("duration")};
        if (!m_task->IsSumTask()) {
            names << QStringLiteral("material") << QStringLiteral("quantity_u");
        }
        m_toolTip = MakeToolTip(*m_task, names, QString());
    }
    return *m_toolTip;
}

// Clears the kept text and also the one Qt holds since the last hover, which would otherwise show
// the old values until the pointer moves over the bar again.
void TaskItem::ForgetToolTipText()
{
    m_toolTip.reset();
    if (!toolTip().isEmpty()) {
        setToolTip(QString());
    }
}

date::Date TaskItem::GetStartDate() const
{
    return m_view->GetDateAtCoordinate(GetStartCoordinate());
}

date::Date TaskItem::GetFinishDate() const
{
    return m_view->GetDateAtCoordinate(GetFinishCoordinate());
}

// A tie counts as the finish: on a bar from 100 to 200, position 140 is nearer the start, while
// 150 is equally far from both and yields false.
bool TaskItem::IsNearerStart(const QPointF& scenePos) const
{
    const double t = TimeCoordinate(scenePos);
    return std::abs(t - GetStartCoordinate()) < std::abs(t - GetFinishCoordinate());
}

bool TaskItem::IsOverMoveArea(const QPoint& widgetPos) const
{
    return !m_resizable || !IsOverResizeHandle(widgetPos);
}

// std::clamp is undefined when its lower bound exceeds the upper, so the two are ordered first:
// with the earliest date at 900 and the latest at 100, a coordinate of 950 becomes 900.
double TaskItem::ClampToRange(double coordinate) const
{
    // A reversed time axis maps the earliest date to the larger coordinate.
    return std::clamp(coordinate, std::min(m_minimumCoordinate, m_maximumCoordinate),
                      std::max(m_minimumCoordinate, m_maximumCoordinate));
}

// Picks a component, so it serves positions and offsets alike. Together with CrossCoordinate it
// lets the same drag code work for both directions of the time axis.
double TaskItem::TimeCoordinate(const QPointF& point) const
{
    return m_timeHorizontal ? point.x() : point.y();
}

double TaskItem::CrossCoordinate(const QPointF& point) const
{
    return m_timeHorizontal ? point.y() : point.x();
}

QPoint TaskItem::ToWidgetPos(const QPoint& screenPos) const
{
    const SceneWidget* sceneWidget = GetSceneWidget();
    return sceneWidget != nullptr ? sceneWidget->mapFromGlobal(screenPos) : screenPos;
}

void TaskItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPainterPath path = GetPath();
    if (path.isEmpty() || m_state == Moving || m_state == Resizing) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setTransform(GetDeviceOffset(*painter));
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 0, 0, 150));
    painter->drawPath(path);
    painter->restore();
}

bool TaskItem::MayShowIn(const QTransform& transform, const QRectF& widgetRect) const
{
    return m_state != Idle || GraphicsItem::MayShowIn(transform, widgetRect);
}

// --- state ---

void TaskItem::SetDragCursor(const QCursor* cursor)
{
    // The old cursor is released before the new one is made. In a plain assignment the new object
    // would be built first and the old one destroyed after it, so their scopes would not nest.
    m_dragCursor.reset();
    if (cursor != nullptr) {
        m_dragCursor = std::make_unique<ScopedCursor>(*cursor);
    }
}

// Returns false, with nothing changed, when the bar's flags forbid the state, and true when it is
// already in it. Press and Move also write m_state directly; there they test m_movable or
// m_resizable themselves, so a new rule about who may be dragged has to go into those places too.
bool TaskItem::SetState(State state)
{
    if (state == m_state) {
        return true;
    }
    if (((state == Pressed || state == Moving) && !m_movable) || (state == Resizing && !m_resizable)) {
        return false;
    }
    switch (state) {
    case Pressed:
    case Moving:
        SetDragCursor(&m_moveCursor);
        break;
    case Resizing:
        SetDragCursor(&m_resizeCursor);
        break;
    case CreatingDependency:
        SetDragCursor(&m_dependencyCursor);
        break;
    case Idle:
        SetDragCursor(nullptr);
        break;
    }
    m_state = state;
    // A dragged item may show anywhere (MayShowIn).
    Unpark();
    return true;
}

// The result holds this item even when it is not selected, so it is not empty and dragging an
// unselected bar takes the selection along. A size of 1 therefore means that this bar is dragged
// alone, which Move and MakeChangeTimingText rely on. The const_cast is needed because the callers
// change the items.
std::vector<TaskItem*> TaskItem::GetSelectedTaskItems() const
{
    std::vector<TaskItem*> result;
    if (scene() != nullptr) {
        for (QGraphicsItem* item : scene()->selectedItems()) {
            if (auto* taskItem = dynamic_cast<TaskItem*>(item)) {
                result.push_back(taskItem);
            }
        }
    }
    auto* self = const_cast<TaskItem*>(this);
    if (std::find(result.begin(), result.end(), self) == result.end()) {
        result.push_back(self);
    }
    return result;
}

// --- hover ---

void TaskItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    RunBehindBarrier([&] {
        m_statusMessage.reset();
        m_statusMessage = std::make_unique<ScopedStatusMessage>(
            m_timeHorizontal ? tr("Drag horizontally to adjust timing. Drag vertically to create dependency.")
                             : tr("Drag vertically to adjust timing. Drag horizontally to create dependency."));
    });
    GraphicsItem::hoverEnterEvent(event);
}

void TaskItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    setToolTip(GetToolTipText());
    GraphicsItem::hoverMoveEvent(event);
    if (m_state != Idle) {
        return;
    }
    const QPoint position = ToWidgetPos(event->screenPos());
    RunBehindBarrier([&] {
        if (m_resizable && IsOverResizeHandle(position)) {
            setCursor(m_resizeCursor);
        } else if (IsOverMoveArea(position)) {
            // Shows beforehand what Press will do: a bar that cannot be moved starts a dependency
            // at once.
            setCursor(m_movable ? m_moveCursor : m_dependencyCursor);
        } else {
            unsetCursor();
        }
    });
}

void TaskItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    GraphicsItem::hoverLeaveEvent(event);
    unsetCursor();
    m_statusMessage.reset();
}

// --- press, move, release ---

void TaskItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // An ignored press goes on to what lies below. An accepted one makes this item the mouse
        // grabber, so the moves and the release arrive here even when the pointer has left the
        // bar.
        event->ignore();
        return;
    }
    const QPoint position = ToWidgetPos(event->screenPos());
    const QPointF scenePos = event->scenePos();
    RunBehindBarrier([&] { Press(position, scenePos); });
    event->accept();
}

// Records the press in two measures: widget pixels, for the drag threshold and for telling a click
// from a drag, and the scene coordinate, from which Move takes its steps. A press on the resize
// handle enters Resizing at once. Elsewhere a movable bar waits in Pressed until the direction is
// clear, and any other bar goes straight to CreatingDependency.
void TaskItem::Press(const QPoint& widgetPos, const QPointF& scenePos)
{
    m_pressPos = widgetPos;
    m_lastPos = widgetPos;
    m_lastSceneCoord = TimeCoordinate(scenePos);
    MW_LOG(utils::Severity::Debug) << "mousePressEvent, m_lastSceneCoord = " << m_lastSceneCoord;
    if (m_resizable && IsOverResizeHandle(widgetPos)) {
        if (m_state != Resizing) {
            SetDragCursor(&m_resizeCursor);
            m_state = Resizing;
        }
        if (m_calendarAxis != nullptr) {
            m_calendarAxis->SetMovingTaskColors(*m_task);
        }
        m_view->update();
    } else if (IsOverMoveArea(widgetPos)) {
        SetState(m_movable ? Pressed : CreatingDependency);
    }
}

void TaskItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    const QPoint position = ToWidgetPos(event->screenPos());
    const QPointF scenePos = event->scenePos();
    RunBehindBarrier([&] { Move(position, scenePos); });
}

// First decides the direction of a drag that is still Pressed, then carries out the state, which
// may have been set in this same call. Along the time axis is tested first. With horizontal time
// and a press at (100, 50), the pointer at (106, 58) has gone 6 along and 8 across and stays
// undecided; at (111, 62) both 11 and 12 reach the threshold and the bar moves.
void TaskItem::Move(const QPoint& widgetPos, const QPointF& scenePos)
{
    const std::vector<TaskItem*> items = GetSelectedTaskItems();
    if (m_state == Pressed) {
        const QPointF offset = widgetPos - m_pressPos;
        const double along = std::abs(TimeCoordinate(offset));
        const double across = std::abs(CrossCoordinate(offset));
        if (along >= kDragThreshold) {
            for (TaskItem* item : items) {
                if (item->m_state != Moving && item->m_movable) {
                    item->SetDragCursor(&item->m_moveCursor);
                    item->m_state = Moving;
                }
            }
            if (items.size() == 1 && m_calendarAxis != nullptr) {
                m_calendarAxis->SetMovingTaskColors(*m_task);
            }
        } else if (across >= kDragThreshold) {
            for (TaskItem* item : items) {
                if (item->m_state != CreatingDependency) {
                    item->SetDragCursor(&item->m_dependencyCursor);
                    item->m_state = CreatingDependency;
                }
            }
        }
    }

    // The step since the last event, not since the press. m_lastSceneCoord advances while the drag
    // is undecided too, so the travel before the threshold is not added to the bar: scene
    // positions 100, 106 and 111 with the decision at 111 move it by 5.
    const double delta = TimeCoordinate(scenePos) - m_lastSceneCoord;
    if (m_state == CreatingDependency) {
        m_lastPos = widgetPos;
        TaskItem* target = scene() != nullptr ? FindTaskItemAt(*scene(), scenePos, this) : nullptr;
        if (!m_newDependency) {
            // Bit 0 says that the link leaves this bar at its start, and 2 that it enters the
            // successor at its start. The first bit is set once, from the pointer's place at this
            // event; later events change the other one through SetSuccessorEnd. A target already
            // under the pointer is attached with the next move.
            const auto type = static_cast<domain::DependencyType>((IsNearerStart(scenePos) ? 1 : 0) | 2);
            m_newDependency = std::make_unique<DependencyGraphicsItem>(
                *m_view, this, nullptr, static_cast<int>(type), static_cast<int>(domain::DependencyHardness::Hard),
                nullptr, this);
        } else if (target != nullptr) {
            const auto type = static_cast<domain::DependencyType>(m_newDependency->GetType());
            m_newDependency->SetType(static_cast<int>(SetSuccessorEnd(type, target->IsNearerStart(scenePos))));
            m_newDependency->SetSuccessor(target);
        } else {
            m_newDependency->SetSuccessor(nullptr);
        }
        // Without a target the text is empty, which makes Qt hide the tooltip.
        QToolTip::showText(QCursor::pos(), MakeDependencyToolTip(target));
    } else if (m_state == Moving) {
        for (TaskItem* item : items) {
            if (item->m_state != Moving) {
                if (!item->m_movable) {
                    continue;
                }
                item->SetDragCursor(&item->m_moveCursor);
                item->m_state = Moving;
            }
            // Dragging gives a task without dates a start. ComputeTiming has no moving case for
            // DurationOnly and would return the stored values, so the bar is treated from now on
            // as having both ends.
            if (item->m_timingKind == DurationOnly) {
                item->m_timingKind = StartAndFinish;
            }
            // The step is added to the raw coordinate. Snapping is left to ComputeTiming, or steps
            // shorter than the snap would be lost one by one.
            const double value = ClampToRange(item->GetStartCoordinate() + delta);
            item->MoveTo(value);
            item->UpdateGeometry();
            Q_EMIT item->Moved();
        }
        QToolTip::showText(QCursor::pos(), MakeChangeTimingText());
    } else if (m_state == Resizing) {
        for (TaskItem* item : items) {
            if (item->m_state != Resizing) {
                if (!item->m_resizable) {
                    continue;
                }
                item->SetDragCursor(&item->m_resizeCursor);
                item->m_state = Resizing;
            }
            // The dragged edge now gives a date of its own, whatever the task had before. Which
            // edge that is stays readable from m_resizesFinish.
            item->m_timingKind = StartAndFinish;
            double value = 0.0;
            if (item->m_resizesFinish) {
                const double moved = item->GetFinishCoordinate() + delta;
                value = moved > GetStartCoordinate() ? moved : GetStartCoordinate();
            } else {
                const double moved = item->GetStartCoordinate() + delta;
                value = moved < GetFinishCoordinate() ? moved : GetFinishCoordinate();
            }
            MW_LOG(utils::Severity::Debug) << "mouse move offset = " << delta;
            item->ResizeTo(ClampToRange(value));
            item->UpdateGeometry();
            Q_EMIT item->Moved();
        }
        QToolTip::showText(QCursor::pos(), MakeChangeTimingText());
    }

    m_lastSceneCoord = TimeCoordinate(scenePos);
    m_lastPos = widgetPos;
    if (m_state == Moving || m_state == Resizing) {
        m_view->update();
        if (m_view->HasScene()) {
            m_view->GetSceneWidget().update();
        }
    }
}

QString TaskItem::MakeDependencyToolTip(const TaskItem* target) const
{
    if (target == nullptr || !m_newDependency) {
        return QString();
    }
    const domain::Object* object = m_view->FindObjectOfItem(target);
    const QString targetName = object != nullptr ? QName(*object) : QName(target->GetTask());
    const OptionItem::StringMap options =
        PropertyManager::GetInstance().GetOptionStrings(typeid(domain::DependencyType));
    const auto option = options.find(m_newDependency->GetType());
    const QString typeText = option != options.end() ? option->second : QString();
    // The names go into rich text and are escaped, or a < in a task's name would be read as
    // markup. The single arg call with three values fills the places at once, so a %2 inside a
    // name is not replaced.
    return tr("<p><b>Create dependency</b></p><p style='white-space: pre'>%1 &rarr; %2<br>(%3)</p>")
        .arg(QName(*m_task).toHtmlEscaped(), targetName.toHtmlEscaped(), typeText.toHtmlEscaped());
}

void TaskItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const QPoint position = ToWidgetPos(event->screenPos());
    const QPointF scenePos = event->scenePos();
    RunBehindBarrier([&] { Release(position, scenePos); });
}

// Returns the dragged bars to Idle and drops the cursors, the axis colours and the preview. Since
// m_newDependency is gone afterwards, Release has to read the type of the link before its guard
// calls this.
void TaskItem::EndDrag()
{
    for (TaskItem* item : GetSelectedTaskItems()) {
        if (item->m_state != Idle) {
            item->SetDragCursor(nullptr);
            item->m_state = Idle;
        }
    }
    if (m_calendarAxis != nullptr) {
        m_calendarAxis->ClearMovingTaskColors();
    }
    m_view->update();
    if (m_view->HasScene()) {
        m_view->GetSceneWidget().update();
    }
    m_newDependency.reset();
    SetDragCursor(nullptr);
}

void TaskItem::Release(const QPoint& widgetPos, const QPointF& scenePos)
{
    // Runs also when a setter or the dependency constructor throws.
    struct DragGuard {
        // Locals are destroyed in reverse order: the transaction first, then the redraw guard, and
        // this guard last. States and preview thus stay usable for all the code below.
        TaskItem& item;
        ~DragGuard() { item.EndDrag(); }
    } guard{*this};

    const State state = m_state;
    // A moved or resized bar that stores nothing goes back where its dates put it.
    struct RedrawGuard {
        TaskItem& item;
        bool redraw;
        ~RedrawGuard()
        {
            if (redraw) {
                item.m_view->ScheduleRefresh();
            }
        }
    } redrawGuard{*this, state == Moving || state == Resizing};
    // A release on the pixel of the press stores nothing. The test is needed because Resizing, and
    // CreatingDependency on a bar that cannot be moved, begin with the press itself, so a plain
    // click gets here in those states.
    if (widgetPos == m_pressPos || (state != Moving && state != Resizing && state != CreatingDependency)) {
        return;
    }

    // What each item would write, decided before anything changes: a dependency dropped on
    // empty space or a resize that has no value to store makes no step.
    struct Change {
        domain::Task* task;
        enum { Start, Finish, Link } what;
        date::Date date;
        domain::Task* successor = nullptr;
    };
    std::vector<Change> changes;
    domain::Task* successor = nullptr;
    if (state == CreatingDependency && m_newDependency && scene() != nullptr) {
        if (const TaskItem* target = FindTaskItemAt(*scene(), scenePos, this)) {
            // A target whose object in the view is not a task leaves this null, and then no link
            // is made.
            successor = dynamic_cast<domain::Task*>(m_view->FindObjectOfItem(target));
        }
    }
    for (TaskItem* item : GetSelectedTaskItems()) {
        auto* task = const_cast<domain::Task*>(item->m_task);
        const Timing timing = item->ComputeTiming();
        switch (item->m_state) {
        case Moving:
            if (item->m_timingKind == FinishOnly) {
                changes.push_back({task, Change::Finish, timing.finish});
            } else {
                // The start alone is written, even where ComputeTiming has worked out a finish for
                // the tooltip.
                changes.push_back({task, Change::Start, timing.start});
            }
            break;
        case Resizing:
            if (!item->m_resizesFinish) {
                changes.push_back({task, Change::Start, timing.start});
            } else if (task->startTime().IsValid() || task->finishTime().IsValid()) {
                changes.push_back({task, Change::Finish, timing.finish});
            } else {
                // With neither date stored, ComputeTiming hands back the task's invalid start
                // while resizing. The filter below removes it, so resizing a bar that has just a
                // duration stores nothing and the refresh puts it back.
                changes.push_back({task, Change::Start, timing.start});
            }
            break;
        case CreatingDependency:
            if (successor != nullptr) {
                // Each selected bar that took part gets its own link to the one successor: three
                // bars dropped on a fourth make three dependencies in one step.
                changes.push_back({task, Change::Link, date::Date(), successor});
            }
            break;
        default:
            break;
        }
    }
    // A drag shorter than the snap gives the dates the task has: nothing to store.
    std::erase_if(changes, [](const Change& change) {
        if (change.what == Change::Link) {
            return false;
        }
        const date::Date& stored = change.what == Change::Start ? change.task->startTime() : change.task->finishTime();
        return !change.date.IsValid() || change.date == stored;
    });
    if (changes.empty()) {
        return;
    }
    redrawGuard.redraw = false;

    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (const Change& change : changes) {
        switch (change.what) {
        case Change::Start:
            change.task->startTime.Set(change.date);
            break;
        case Change::Finish:
            change.task->finishTime.Set(change.date);
            break;
        case Change::Link:
            // The links share the type of the dragged bar's preview; the other selected bars have
            // none.
            CreateDependency(*change.task, *change.successor,
                             static_cast<domain::DependencyType>(m_newDependency->GetType()));
            break;
        }
    }
    switch (state) {
    case Moving:
        transaction.Commit(tr("Move task"));
        break;
    case Resizing:
        transaction.Commit(tr("Resize task"));
        break;
    default:
        transaction.Commit(tr("Create dependency"));
        break;
    }
}

void TaskItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    OpenObjectDialogLater(*m_task);
}

// --- timing ---

TaskItem::Timing TaskItem::ComputeTiming() const
{
    // Translates the state of the drag into dates without changing the task. A branch fills in
    // what it can know, so callers have to test each value with IsValid before they use it.
    Timing result;
    const domain::Calendar* calendar = m_task->calendar();
    const auto workDuration = [&](const date::Date& from, const date::Date& to) {
        if (calendar == nullptr || !from.IsValid() || !to.IsValid()) {
            // Without a calendar the duration is the plain difference; if an end is missing, it is
            // an empty duration.
            return from.IsValid() && to.IsValid() ? to - from : date::TimeDuration();
        }
        return calendar->GetWorkDuration(from, to);
    };
    if (m_state == Resizing && m_resizesFinish) {
        result.start = m_task->startTime();
        result.finish = SnapDate(m_view->GetDateAtCoordinate(GetFinishCoordinate()), false);
        result.duration = workDuration(result.start, result.finish);
    } else if (m_state == Resizing) {
        result.start = SnapDate(m_view->GetDateAtCoordinate(GetStartCoordinate()), true);
        result.finish = m_task->finishTime();
        result.duration = workDuration(result.start, result.finish);
    } else if (m_state == Moving && m_timingKind == StartAndFinish) {
        result.start = SnapDate(m_view->GetDateAtCoordinate(GetStartCoordinate()), true);
        result.duration = m_task->duration();
        if (calendar != nullptr && result.start.IsValid() && result.duration.IsValid()) {
            // Moving keeps the duration and derives the finish from the snapped start, so the
            // finish edge as drawn is not read. A calendar counts working time; without one, a
            // start at 08:00 and 16 hours end at midnight.
            result.finish = calendar->AddWorkTime(result.start, result.duration, date::FINISH);
        } else if (result.start.IsValid() && result.duration.IsValid()) {
            result.finish = result.start + result.duration;
        }
    } else if (m_state == Moving && m_timingKind == StartOnly) {
        result.start = SnapDate(m_view->GetDateAtCoordinate(GetStartCoordinate()), true);
    } else if (m_state == Moving && m_timingKind == FinishOnly) {
        result.finish = SnapDate(m_view->GetDateAtCoordinate(GetFinishCoordinate()), false);
    } else {
        // Bars outside a drag, and kinds without a case above, report what the task has stored.
        result.start = m_task->startTime();
        result.finish = m_task->finishTime();
        result.duration = m_task->duration();
    }
    return result;
}

date::Date TaskItem::SnapDate(const date::Date& date, bool start) const
{
    // The snap follows the finest interval the axis has, and without an axis it is a day.
    const CalendarAxisInterval level =
        m_calendarAxis != nullptr ? m_calendarAxis->GetFinestInterval() : CalendarAxisInterval::Day;
    return SnapTaskDate(date, start, level, m_task->GetProject().firstDayOfWeek(), m_task->calendar());
}

QString TaskItem::MakeChangeTimingText() const
{
    const std::vector<TaskItem*> items = GetSelectedTaskItems();
    bool successorsAffected = false;
    bool deadlineAffected = false;
    QStringList lines;
    const auto dateText = [](const date::Date& date) {
        return date.IsValid() ? ToString(date, QString(), false) : QStringLiteral("-");
    };
    for (const TaskItem* item : items) {
        const domain::Task& task = *item->m_task;
        const Timing t = item->ComputeTiming();
        if (!task.successors().empty()) {
            const date::Date latestFreeStart = task.latestFreeStart();
            const date::Date latestFreeFinish = task.GetLatestFreeFinish();
            // Reaching the limit exactly raises no warning, since the comparison is strict, and a
            // missing date on either side counts as no conflict. The flags gather over the bars,
            // so a warning appears once however many tasks cause it.
            successorsAffected = successorsAffected ||
                                 (t.start.IsValid() && latestFreeStart.IsValid() && latestFreeStart < t.start) ||
                                 (t.finish.IsValid() && latestFreeFinish.IsValid() && latestFreeFinish < t.finish);
        }
        const date::Date lateStart = task.lateStart();
        const date::Date lateFinish = task.GetLateFinish();
        deadlineAffected = deadlineAffected || (t.start.IsValid() && lateStart.IsValid() && lateStart < t.start) ||
                           (t.finish.IsValid() && lateFinish.IsValid() && lateFinish < t.finish);
        const QString duration =
            t.duration.IsValid() ? ToString(t.duration, task.calendar()) : QStringLiteral("-");
        // One bar gets a paragraph without its name; several get a table row each, where the name
        // is needed to tell them apart.
        if (items.size() == 1) {
            lines << tr("<p style='white-space: pre'>Start time: %1<br/>Finish time: %2<br/>Duration: %3</p>")
                         .arg(dateText(t.start), dateText(t.finish), duration);
        } else {
            lines << QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                         .arg(QName(task).toHtmlEscaped(), dateText(t.start), dateText(t.finish), duration);
        }
    }
    QString text = items.size() == 1 ? tr("<p><b>Change timing</b></p>%1").arg(lines.join(QString()))
                                     : tr("<p><b>Change timing</b></p><p><table>%1</table></p>")
                                           .arg(lines.join(QStringLiteral("\n")));
    QStringList warnings;
    if (successorsAffected) {
        warnings << tr("Successors will be affected.");
    }
    if (deadlineAffected) {
        warnings << (m_task->GetProject().autoFinishTime() ? tr("Project deadline will be affected.")
                                                           : tr("Project deadline will be missed."));
    }
    if (!warnings.isEmpty()) {
        text += QStringLiteral("<p>") + warnings.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
    }
    return text;
}

// --- free functions ---

TaskItem* FindTaskItemAt(const QGraphicsScene& scene, const QPointF& scenePos, const TaskItem* exclude)
{
    // The items come topmost first, so of overlapping bars the visible one wins. Items of other
    // kinds lying above a bar are passed over, and `exclude` keeps a dragged bar from becoming its
    // own target.
    for (QGraphicsItem* item : scene.items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform())) {
        if (item == exclude) {
            continue;
        }
        if (auto* taskItem = dynamic_cast<TaskItem*>(item)) {
            return taskItem;
        }
    }
    return nullptr;
}

domain::DependencyType SetSuccessorEnd(domain::DependencyType type, bool successorAtStart)
{
    const int value = static_cast<int>(type);
    ASSERT_MSG(value >= 0 && value <= 3, "false");
    // Keeps bit 0, the predecessor's end, and sets or clears the 2 of the successor's end: type 1
    // with the successor at its start becomes 3, and type 3 with it at its finish becomes 1.
    return static_cast<domain::DependencyType>((successorAtStart ? 2 : 0) + (value & 1));
}

domain::Dependency* CreateDependency(domain::Task& predecessor, domain::Task& successor, domain::DependencyType type)
{
    return domain::AnnounceCreated(new domain::Dependency(predecessor, successor, type, date::Seconds(0), true, true));
}

// Finds the interval of the axis level that holds the date, takes the nearer of its two bounds and
// finally moves that bound out of free time. An invalid date comes back unchanged.
date::Date SnapTaskDate(const date::Date& date, bool start, presentation::CalendarAxisInterval level,
                        date::WeekDay firstDayOfWeek, const date::Calendar* calendar)
{
    if (!date.IsValid()) {
        return date;
    }
    // The branches compare levels by number and so depend on the order of the enumerators: Hour is
    // picked out first, then levels up to WeekNumberYear snap to days, those up to MonthYear to
    // weeks and the rest to months. A new level has to be placed with this in mind.
    const int value = static_cast<int>(level);
    // A bound beyond the date range stays at the range's first or last second.
    const auto bound = [](const date::Date& fallback, const auto& make) {
        try {
            return make();
        } catch (const std::exception&) {
            return fallback;
        }
    };
    const date::Date& first = date::Date::GetMinimum();
    const date::Date& last = date::Date::GetMaximum();
    date::Date lower;
    date::Date upper;
    if (level == CalendarAxisInterval::Hour) {
        lower = date::RoundDown(date, date::Interval::Hour, firstDayOfWeek);
        upper = bound(last, [&] { return lower + date::Seconds(3600); });
    } else if (value <= static_cast<int>(CalendarAxisInterval::WeekNumberYear)) {
        lower = date::GetDayStart(date);
        upper = bound(last, [&] { return date::Date(lower).AddDays(1); });
    } else if (value <= static_cast<int>(CalendarAxisInterval::MonthYear)) {
        lower = bound(first, [&] { return date::GetWeekStart(date, firstDayOfWeek); });
        // The start of the week seven days on is the next week's start. With weeks from Monday,
        // noon on Wednesday lies 2.5 days after the lower bound and 4.5 before the upper, so it
        // snaps back to Monday.
        upper = bound(last, [&] { return date::GetWeekStart(date::Date(date).AddDays(7), firstDayOfWeek); });
    } else {
        lower = date::RoundDown(date, date::Interval::Month, firstDayOfWeek);
        upper = bound(last, [&] { return date::Date(lower).AddMonths(1); });
    }
    const long long below = date.ToTimeT() - lower.ToTimeT();
    const long long above = upper.ToTimeT() - date.ToTimeT();
    // A tie goes to the later bound: at the hour level 10:20 is 1200 seconds past 10:00 and 2400
    // before 11:00 and gives 10:00, while 10:30 is 1800 from both and gives 11:00.
    date::Date result = below < above ? lower : upper;
    if (calendar != nullptr) {
        // A start in free time moves on to the next beginning of work and a finish back to the
        // last end of work. This comes after the rounding, so the result need not lie on a bound
        // of the axis.
        result = start ? calendar->GetNextBeginOfWorkIfHoliday(result) : calendar->GetPreviousEndOfWorkIfHoliday(result);
    }
    return result;
}

}  // namespace mw::gui
