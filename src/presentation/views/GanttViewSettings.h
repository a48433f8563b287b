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

    static const char* GetStaticClassName();
    static const ClassIdType& GetStaticClassId();
    static VersionType GetStaticClassVersion();

    const char* GetClassName() const override;
    ClassIdType GetClassId() const override;
    VersionType GetClassVersion() const override;
    bool IsKindOf(const ClassIdType& classId) const override;
    Object* Clone() const override;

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
