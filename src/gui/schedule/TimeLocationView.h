#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "date/Date.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/TaskItem.h"

class QGraphicsItem;

namespace mw::date {
class Calendar;
}
namespace mw::domain {
class Dependency;
class Task;
}
namespace mw::presentation {
class TimeLocationViewSettings;
}
namespace mw::gui {

class CalendarAxis;
class CalendarWorkSpans;
class LocationAxis;
class TimeLocationActualTask;
class TimeLocationTask;
struct ObjectLabelKey;

/// The plan in a plane of stations (left to right) against time (top to bottom): a line or
/// rectangles per task, sum-task rectangles behind them, recorded progress dotted and the
/// dependencies between them. Every view of a project shares the project's settings.
class TimeLocationView : public GraphicalView {
    Q_OBJECT

public:
    /// Registers with the manager, which must outlive the view.
    explicit TimeLocationView(DocumentViewManager& manager);
    ~TimeLocationView() override;

    /// Held by the axis scene widget; null only during construction.
    LocationAxis* GetLocationAxis() const { return m_locationAxis; }
    CalendarAxis* GetCalendarAxis() const { return m_calendarAxis; }

    bool InsertObject(const ClassIdType& classId) override;
    const presentation::ViewSettings* GetViewSettings() const override;
    presentation::ViewSettings* GetViewSettings() override;
    bool CanSetActiveLocation() const override { return true; }
    bool CanSetActiveFilter() const override { return true; }
    bool IsModeAvailable(InputMode mode) const override;
    date::Date GetDateAtCoordinate(double coordinate) const override;
    std::vector<LegendItem> GetLegendItems() const override;
    QRectF GetContentsRect() const override;
    QString MakePositionIndicatorText(const QPointF& scenePoint) const override;

    /// `loose` skips the view's own hiding and the station check.
    bool IsTaskShown(const domain::Task& task, bool loose) const;
    bool IsActualTaskShown(const domain::Task& task) const;
    bool IsTaskLaidOut(const domain::Task& task, bool loose) const;
    /// The number of calendars copied during the running rebuild (empty after it).
    std::size_t GetCalendarCacheSize() const { return m_calendarCache.size(); }
    /// The work spans of the calendar, shared by the lines of one rebuild (the lines keep it,
    /// the view forgets it at the rebuild's end).
    std::shared_ptr<const CalendarWorkSpans> GetWorkSpans(const std::shared_ptr<const date::Calendar>& calendar) const;

    void UpdateContents() override;

protected:
    /// Replaces the items of the changed tasks and dependencies (and the sum rectangles above
    /// them); declines creations, destructions, changes of any other object, a change of the
    /// project's dates, material dependencies and a task whose kind of item would change.
    bool UpdateChanged(const serialization::DiffStats& changes) override;
    void UpdateScene(QGraphicsScene& scene) override;

private:
    /// Tasks in the plan's order (depth first), which is the order their items are stacked in.
    using TaskList = std::vector<const domain::Task*>;
    /// The items that show one task; the labels are null where the task has none.
    struct TaskItems {
        TimeLocationTask* planned = nullptr;
        QGraphicsItem* label = nullptr;
        bool sum = false;
        TimeLocationActualTask* actual = nullptr;
        QGraphicsItem* actualLabel = nullptr;
    };

    /// The tasks that pass the view filter, brought up to date, in the plan's order.
    TaskList CollectFilteredTasks() const;
    TaskList CollectPlannedTasks(const TaskList& filtered) const;
    TaskList CollectActualTasks(const TaskList& filtered) const;
    void AddTaskItems(QGraphicsScene& scene, const TaskList& tasks);
    void AddSumTaskItems(QGraphicsScene& scene, const TaskList& filtered);
    void AddDependencyItems(QGraphicsScene& scene);
    void AddActualTaskItems(QGraphicsScene& scene, const TaskList& tasks);
    /// The shown tasks below a sum task whose rectangle is drawn; empty when it has none.
    std::vector<const domain::Task*> CollectSumTaskChildren(const domain::Task& sum) const;
    /// The planned item (with its label) of a task that is shown, or of a sum task over its
    /// shown `children`, added to the scene and registered.
    void AddPlannedItem(QGraphicsScene& scene, const domain::Task& task, TimeLocationTask* item, TaskItems& items);
    /// Refreshes the label and the dependency lines of a planned item that a drag moves.
    void FollowTaskItem(TimeLocationTask& item);
    /// The label of the planned `item`, where its task has one.
    void AddPlannedLabel(QGraphicsScene& scene, const domain::Task& task, TimeLocationTask& item, TaskItems& items);
    void AddActualItem(QGraphicsScene& scene, const domain::Task& task, TaskItems& items);
    QGraphicsItem* AddDependencyItem(QGraphicsScene& scene, const domain::Dependency& dependency);
    /// The same between the given task items of its two tasks.
    QGraphicsItem* AddDependencyItem(QGraphicsScene& scene, const domain::Dependency& dependency,
                                     TaskItem* predecessor, TaskItem* successor);
    /// The properties that hold the label positions and whether labels show, for the labels
    /// made next.
    void MakeLabelKeys();
    /// The rebuild's one copy of the calendar; a task without a calendar works round the clock.
    std::shared_ptr<const date::Calendar> GetSharedCalendar(const date::Calendar* calendar);
    QString MakeLabelText(const domain::Task& task) const;
    const presentation::TimeLocationViewSettings& Settings() const;

    LocationAxis* m_locationAxis = nullptr;
    CalendarAxis* m_calendarAxis = nullptr;
    std::unordered_map<const date::Calendar*, std::shared_ptr<const date::Calendar>> m_calendarCache;
    /// By the shared copy, which each entry keeps alive, so an address is never reused.
    mutable std::unordered_map<const date::Calendar*, std::shared_ptr<const CalendarWorkSpans>> m_workSpanCache;
    std::unordered_map<const domain::Task*, TaskItems> m_taskItems;
    /// What every task item of the running rebuild reads from the view, read once.
    TaskItem::ViewValues m_itemValues;
    QString m_labelKey;
    /// The property that holds the label's template ("<view>/label"), made once.
    std::unique_ptr<ObjectLabelKey> m_labelTemplateKey;
    bool m_showLabels = true;
    QString m_actualLabelKey;
    /// The project's dates when the scene was built: the calendar axis reads them.
    date::Date m_builtStart;
    date::Date m_builtFinish;
};

}  // namespace mw::gui
