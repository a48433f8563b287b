#include "presentation/views/GanttViewSettings.h"

#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"

namespace mw::presentation {

namespace {

const ObjectGridViewSettings::ColumnList& GanttColumns()
{
    static const ObjectGridViewSettings::ColumnList list = {"name",       "duration",     "startTime", "finishTime",
                                                            "quantity_u", "predecessors", "successors"};
    return list;
}

}  // namespace

GanttViewSettings::GanttViewSettings(StateManager& manager, const ObjectIdType& objectId)
    : ObjectGridViewSettings(manager, objectId),
      calendar{this, nullptr},
      calendarAxisTopInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisMidInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisBottomInterval{this, CalendarAxisInterval::None},
      displayMode{this, PLAN},
      showCriticalPath{this, false},
      showBaseline{this, true},
      showMaterialDependencies{this, false}
{
    columns.Assign(GanttColumns());
}

GanttViewSettings::GanttViewSettings(domain::Object& parent)
    : ObjectGridViewSettings(parent),
      calendar{this, nullptr},
      calendarAxisTopInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisMidInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisBottomInterval{this, CalendarAxisInterval::None},
      displayMode{this, PLAN},
      showCriticalPath{this, false},
      showBaseline{this, true},
      showMaterialDependencies{this, false}
{
    columns.Assign(GanttColumns());
}

GanttViewSettings::GanttViewSettings(const GanttViewSettings& other)
    : ObjectGridViewSettings(other),
      calendar{this, other.calendar()},
      calendarAxisTopInterval{this, other.calendarAxisTopInterval()},
      calendarAxisMidInterval{this, other.calendarAxisMidInterval()},
      calendarAxisBottomInterval{this, other.calendarAxisBottomInterval()},
      displayMode{this, other.displayMode()},
      showCriticalPath{this, other.showCriticalPath()},
      showBaseline{this, other.showBaseline()},
      showMaterialDependencies{this, other.showMaterialDependencies()}
{
}

GanttViewSettings::~GanttViewSettings() = default;

ObjectGridViewSettings::ColumnList GanttViewSettings::GetDefaultColumns(const ClassIdType& /*classId*/) const
{
    return GanttColumns();
}

serialization::ClassIdType GanttViewSettings::GetRowClassId() const
{
    return domain::Task::GetStaticClassId();
}

void GanttViewSettings::RestoreSubjects()
{
    ViewSettings::RestoreSubjects();
    WhenDestroyedNullify(calendar);
}

}  // namespace mw::presentation
