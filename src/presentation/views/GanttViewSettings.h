#pragma once

#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/TimeLocationViewSettings.h"

namespace mw::presentation {

/// The options of the Gantt view: a task grid (the inherited `columns`) beside a bar
/// chart on a calendar axis.
class GanttViewSettings : public ObjectGridViewSettings {
public:
    GanttViewSettings(StateManager& manager, const ObjectIdType& objectId);
    /// The Gantt columns.
    explicit GanttViewSettings(domain::Object& parent);
    GanttViewSettings(const GanttViewSettings& other);
    ~GanttViewSettings() override;

    MW_OBJECT_CLASS(GanttViewSettings, ObjectGridViewSettings, "mw::presentation::GanttViewSettings",
                    "e3af64e9-ccfd-4f79-b1f7-21325d3fea48", 1)

    /// The Gantt columns, whatever the class id.
    ColumnList GetDefaultColumns(const ClassIdType& classId) const override;
    /// Tasks.
    ClassIdType GetRowClassId() const override;

protected:
    void RestoreSubjects() override;

public:
    domain::ValueProperty<const domain::Calendar*, "calendar"> calendar;
    domain::ValueProperty<CalendarAxisInterval, "calendarAxisTopInterval"> calendarAxisTopInterval;
    domain::ValueProperty<CalendarAxisInterval, "calendarAxisMidInterval"> calendarAxisMidInterval;
    domain::ValueProperty<CalendarAxisInterval, "calendarAxisBottomInterval"> calendarAxisBottomInterval;
    domain::ValueProperty<DisplayMode, "displayMode"> displayMode;
    domain::ValueProperty<bool, "showCriticalPath"> showCriticalPath;
    domain::ValueProperty<bool, "showBaseline"> showBaseline;
    domain::ValueProperty<bool, "showMaterialDependencies"> showMaterialDependencies;
};

}  // namespace mw::presentation
