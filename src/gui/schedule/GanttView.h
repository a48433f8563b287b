#pragma once

#include "date/Date.h"
#include "gui/schedule/ObjectGridView.h"

namespace mw::domain {
class Task;
}

namespace mw::gui {

class CalendarAxis;
class GanttViewTask;
struct ObjectLabelKey;

/// The Gantt chart: the task grid on the left and beside it a bar per visible task row
/// against a horizontal calendar axis, with the dependencies between the bars. Scene y is
/// grid pixels, so the bars follow the rows as they scroll, collapse and resize. Every
/// Gantt view of a project shares the project's Gantt view settings.
class GanttView : public ObjectGridView {
    Q_OBJECT

public:
    explicit GanttView(DocumentViewManager& manager);
    ~GanttView() override;

    /// Task insertion starts the drawing mode of new bars.
    bool InsertObject(const ClassIdType& classId) override;
    /// Pasted tasks take new rows instead of their originals' stored positions.
    void OnObjectsPasted(const ObjectSet& clones) override;
    const presentation::ViewSettings* GetViewSettings() const override;
    presentation::ViewSettings* GetViewSettings() override;
    bool CanSetActiveLocation() const override;
    bool CanSetActiveFilter() const override;
    date::Date GetDateAtCoordinate(double coordinate) const override;
    /// The scene x of a valid date on the calendar axis.
    double GetDateCoordinate(const date::Date& date) const;
    QString MakePositionIndicatorText(const QPointF& scenePoint) const override;
    std::vector<LegendItem> GetLegendItems() const override;
    QRectF GetContentsRect() const override;

    CalendarAxis* GetCalendarAxis() const { return m_calendarAxis; }
    /// The task of a grid row; null for blank rows and rows of other objects.
    domain::Task* GetRowTask(int row) const;

protected:
    /// The grid's rows, then the bars of those rows and the lines of their links, each new
    /// in its old one's place; the bars below a row whose height changed move with their
    /// rows, and their lines follow. Refused where a bar or a line would come or go.
    bool UpdateChanged(const serialization::DiffStats& changes) override;
    void UpdateScene(QGraphicsScene& scene) override;

private:
    /// A bar in `run`, the item that holds the bars of a run of rows. `label` is the view's
    /// label template key made once for all the bars of an update.
    GanttViewTask* AddBar(QGraphicsItem& run, domain::Task& task, int row, int top, int flags,
                          const ObjectLabelKey& label);

    CalendarAxis* m_calendarAxis = nullptr;
    /// The project's dates that the axis and the scene were last built for.
    date::Date m_builtStart;
    date::Date m_builtFinish;
};

}  // namespace mw::gui
