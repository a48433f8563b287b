/*
 * Draws tasks as plain bars on a calendar axis, so that tests can drag, resize and link them with
 * results that are easy to calculate. Dates become scene coordinates from 0 to 1 along the time
 * axis, and the view swaps x and y when time runs downwards. A test fills the view's public lists
 * and flags, and the next scene update turns them into bars, then dependency lines, then labels.
 * That order matters, because lines and labels are built from bars already in the scene. A helper
 * sends whole mouse drags to the scene widget.
 */
#pragma once

#include <cmath>
#include <ctime>
#include <vector>

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTest>

#include "TestGraphicalView.h"
#include "date/Date.h"
#include "domain/tasks/Task.h"
#include "gui/graphics/CalendarAxis.h"
#include "gui/graphics/DependencyGraphicsItem.h"
#include "gui/graphics/MovableLabelItem.h"
#include "gui/graphics/TaskItem.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui::test {

/// Seconds from 2000-01-01 00:00:00 to 2099-12-31 23:59:59: the calendar axis' scene length 1.
constexpr double kTimeSpan = 3155759999.0;

// The calendar's minimum date maps to 0, and one day is 86400 / 3155759999, about 0.0000274.
// Nothing is clamped here, so an earlier date gives a negative coordinate.
inline double ToTimeCoordinate(const date::Date& date)
{
    return static_cast<double>(date.ToTimeT() - date::Date::GetMinimum().ToTimeT()) / kTimeSpan;
}

inline date::Date FromTimeCoordinate(double coordinate)
{
    // Rounding to whole seconds undoes the floating-point error of the division, so a date
    // survives the trip there and back. Clamping pins a coordinate such as -0.2 to the first
    // second and 1.3 to the last.
    const double seconds = std::clamp(std::round(coordinate * kTimeSpan), 0.0, kTimeSpan);
    return date::Date(static_cast<std::time_t>(date::Date::GetMinimum().ToTimeT() + static_cast<long long>(seconds)));
}

/// A bar from its start to its finish along the time axis at a fixed cross coordinate
/// (`m_y`), 10 scene units thick; the resize handle is the 4 pixels at the end that a resize
/// moves. Dependency lines leave at the predecessor end and turn once to the successor end.
class TestTaskItem : public TaskItem {
public:
    /// A task without dates is drawn one day long from `home`.
    TestTaskItem(GraphicalView& view, const domain::Task& task, double y, bool readOnly, double home,
                 bool timeHorizontal = true)
        : TaskItem(view, task, nullptr, timeHorizontal, readOnly,
                   dynamic_cast<CalendarAxis*>(timeHorizontal ? view.GetHorizontalAxis() : view.GetVerticalAxis())),
          m_y(y)
    {
        setFlag(ItemIsSelectable);
        const double day = 86400.0 / kTimeSpan;
        const bool start = task.startTime().IsValid();
        const bool finish = task.finishTime().IsValid();
        // A start date wins. With only a finish the bar begins one day before it, and with neither
        // it begins at `home`.
        m_start = start ? ToTimeCoordinate(task.startTime()) : finish ? ToTimeCoordinate(task.finishTime()) - day : home;
        // This has to follow the line above, since a missing finish is counted from the start just
        // chosen. A task with only a start on 5 March is drawn to 6 March.
        m_finish = finish ? ToTimeCoordinate(task.finishTime()) : m_start + day;
    }

    double GetStartCoordinate() const override { return m_start; }
    double GetFinishCoordinate() const override { return m_finish; }
    std::vector<QPointF> MakeDependencyLine(const QTransform& transform, const TaskItem* successor,
                                            domain::DependencyType type, domain::DependencyHardness) const override
    {
        // Bit 0 picks this bar's start over its finish and bit 1 does the same for the successor,
        // so 2 runs from finish to start and 3 from start to start. The added 5.0 is half the
        // bar's thickness.
        const int value = static_cast<int>(type);
        const QPointF from = transform.map(At((value & 1) != 0 ? m_start : m_finish, m_y + 5.0));
        // Without a successor bar the cast below gives null, and the line ends at the last
        // position, which is used without the transform.
        QPointF to = GetLastPos();
        if (const auto* bar = dynamic_cast<const TestTaskItem*>(successor)) {
            to = transform.map(bar->At((value & 2) != 0 ? bar->m_start : bar->m_finish, bar->m_y + 5.0));
        }
        // Ends level in x or y need no corner. Otherwise the line leaves along y and then runs
        // along x, so (10, 20) to (50, 80) turns at (10, 80).
        if (std::abs(from.y() - to.y()) < 1e-9 || std::abs(from.x() - to.x()) < 1e-9) {
            return {from, to};
        }
        return {from, QPointF(from.x(), to.y()), to};
    }
    QPainterPath GetPath() const override
    {
        if (!IsCritical()) {
            return QPainterPath();
        }
        // The result is a band 15 wide centred on the bar's outline, 7.5 to either side, in the
        // coordinates of the view transform. Tasks that are not critical give an empty path.
        QPainterPathStroker stroker;
        stroker.setWidth(15.0);
        QPainterPath outline;
        outline.addRect(GetViewTransform().mapRect(GetRect()));
        return stroker.createStroke(outline);
    }
    bool IsOverResizeHandle(const QPoint& widgetPos) const override
    {
        const QRect bar = GetViewTransform().mapRect(GetRect()).toAlignedRect();
        // The rectangle is already in widget pixels, so the 4 pixel reach is the same at every
        // zoom. The position must also lie within the bar's thickness.
        if (!IsTimeHorizontal()) {
            const int end = ResizesFinish() ? bar.bottom() : bar.top();
            return std::abs(widgetPos.y() - end) <= 4 && widgetPos.x() >= bar.left() && widgetPos.x() <= bar.right();
        }
        const int end = ResizesFinish() ? bar.right() : bar.left();
        return std::abs(widgetPos.x() - end) <= 4 && widgetPos.y() >= bar.top() && widgetPos.y() <= bar.bottom();
    }
    void MoveTo(double startCoordinate) override
    {
        // The finish has to move first, while `m_start` still holds the old value. Moving 0.2 to
        // 0.3 so that it starts at 0.5 gives 0.5 to 0.6; in the other order the shift would be
        // zero.
        m_finish += startCoordinate - m_start;
        m_start = startCoordinate;
    }
    // Only one end moves, and it may pass the other, which is why `GetRect` normalizes its result.
    void ResizeTo(double coordinate) override { (ResizesFinish() ? m_finish : m_start) = coordinate; }

    using GraphicsItem::UpdateGeometry;
    // Nothing needs to be brought up to date here, since the rectangle and paths are worked out
    // from the two time coordinates at each call. The using declaration keeps the base overloads
    // visible beside this one.
    void UpdateGeometry(const QTransform&) override {}
    QRectF GetRect() const override { return QRectF(At(m_start, m_y), At(m_finish, m_y + 10.0)).normalized(); }
    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addRect(GetRect());
        return path;
    }
    // An open line along one long edge of the bar, unlike `shape()`, which covers the whole
    // rectangle.
    QPainterPath GetShape() const override
    {
        QPainterPath path(At(m_start, m_y + 10.0));
        path.lineTo(At(m_finish, m_y + 10.0));
        return path;
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        TaskItem::paint(painter, option, widget);
        painter->save();
        // The rectangle below is mapped to pixels by hand, so the painter's own transform must go
        // or it would be applied twice.
        painter->resetTransform();
        painter->setPen(Qt::black);
        painter->setBrush(isSelected() ? QColor(240, 180, 60) : QColor(90, 140, 210));
        painter->drawRect(GetViewTransform().mapRect(GetRect()));
        painter->restore();
    }

    /// The scene point at a time and a cross coordinate.
    QPointF At(double time, double cross) const
    {
        return IsTimeHorizontal() ? QPointF(time, cross) : QPointF(cross, time);
    }

    double m_y;

private:
    double m_start = 0.0;
    double m_finish = 0.0;
};

/// A graphical view over a time axis whose own content is a bar per listed task (one row
/// each, from y 20 down), a line per dependency between them and, when asked, a label along
/// each bar.
class TestTaskView : public TestGraphicalView {
public:
    /// Time along x (as in the Gantt view) or, with `verticalTime`, along y (as in the
    /// time-location view).
    explicit TestTaskView(bool verticalTime = false) : TestGraphicalView(1), m_verticalTime(verticalTime)
    {
        // Label widths decide which calendar rows fit: the same font on every machine.
        setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        if (verticalTime) {
            SetVerticalAxis(new CalendarAxis(*this));
        } else {
            SetHorizontalAxis(new CalendarAxis(*this));
        }
    }

    CalendarAxis& GetCalendarAxis() const
    {
        // The cast to a reference throws `std::bad_cast` if the axis on the time side is of
        // another type.
        return dynamic_cast<CalendarAxis&>(*(m_verticalTime ? GetVerticalAxis() : GetHorizontalAxis()));
    }
    QPointF At(double time, double cross) const { return m_verticalTime ? QPointF(cross, time) : QPointF(time, cross); }

    date::Date GetDateAtCoordinate(double coordinate) const override { return FromTimeCoordinate(coordinate); }
    QRectF GetContentsRect() const override
    {
        // The range is fixed at 60 days, whatever the tasks' dates. Across it, 200 units hold six
        // bars: the sixth covers 170 to 180.
        const double from = ToTimeCoordinate(date::Date(2024, 1, 1));
        const double to = ToTimeCoordinate(date::Date(2024, 3, 1));
        return QRectF(At(from, 0.0), At(to, 200.0));
    }
    /// Shows the days from `from` to `to` and the scene's 200 rows of height.
    void ShowDays(const date::Date& from, const date::Date& to)
    {
        SceneWidget& scene = GetSceneWidget();
        // The limits take in the whole calendar, 0 to 1, and are set first so that the range shown
        // next lies within them.
        scene.SetMaximumRect(QRectF(At(0.0, -1000.0), At(1.0, 1000.0)));
        scene.SetViewRect(QRectF(At(ToTimeCoordinate(from), 0.0), At(ToTimeCoordinate(to), 200.0)));
    }
    TestTaskItem* ItemOf(const domain::Task* task) const { return dynamic_cast<TestTaskItem*>(GetTaskItem(task)); }
    QPoint PixelOf(const date::Date& date, double y) const
    {
        return GetSceneWidget().MapFromScene(At(ToTimeCoordinate(date), y));
    }

    // The position in the list decides the row: the first bar starts at 20, the second at 50.
    // Changes show at the next scene update.
    std::vector<const domain::Task*> tasks;
    // Tasks are matched by pointer, and an entry that is not in `tasks` has no effect.
    std::vector<const domain::Task*> readOnly;
    bool labels = false;
    double home = 0.0;

private:
    bool m_verticalTime;

public:

protected:
    void UpdateScene(QGraphicsScene& scene) override
    {
        double y = 20.0;
        std::vector<TestTaskItem*> bars;
        for (const domain::Task* task : tasks) {
            const bool locked = std::find(readOnly.begin(), readOnly.end(), task) != readOnly.end();
            auto* item = new TestTaskItem(*this, *task, y, locked, home, !m_verticalTime);
            scene.addItem(item);
            AddObjectItem(item, task);
            bars.push_back(item);
            y += 30.0;
        }
        for (const domain::Task* task : tasks) {
            for (const domain::Dependency* dependency : task->successors()) {
                // A successor that is not listed has no bar to aim at. Following successors alone
                // draws each dependency once, even with both of its tasks listed.
                if (GetTaskItem(dependency->successor()) == nullptr) {
                    continue;
                }
                auto* line = new DependencyGraphicsItem(*this, *dependency, nullptr);
                scene.addItem(line);
                AddObjectItem(line, dependency);
            }
        }
        if (labels) {
            for (TestTaskItem* bar : bars) {
                auto* label = new MovableLabelItem(*this, bar, QString::fromStdString(bar->GetTask().GetName()), true,
                                                   &bar->GetTask(), QStringLiteral("labelPosition"),
                                                   {QStringLiteral("startTime")}, 0.5);
                scene.addItem(label);
                AddObjectItem(label, &bar->GetTask());
            }
        }
    }
};

/// Press, moves with the left button held, release, on the scene widget.
inline void DragThrough(SceneWidget& widget, const std::vector<QPoint>& points)
{
    // `points` must hold at least one position. A single one gives a press and a release with no
    // move between.
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        // In Qt a move reports no button of its own, while the held left button is passed as the
        // state; that state makes it a drag.
        QMouseEvent move(QEvent::MouseMove, points[i], widget.mapToGlobal(points[i]), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
    }
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, points.back());
}

}  // namespace mw::gui::test
