#pragma once

#include "gui/schedule/ObjectGridView.h"

namespace mw::domain {
class Task;
}

namespace mw::gui {

class CalendarAxis;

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
    void UpdateScene(QGraphicsScene& scene) override;

private:
    CalendarAxis* m_calendarAxis = nullptr;
};

}  // namespace mw::gui
