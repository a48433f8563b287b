#include "presentation/views/GanttViewSettings.h"

#include <boost/uuid/string_generator.hpp>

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

const char* GanttViewSettings::GetStaticClassName()
{
    return "mw::presentation::GanttViewSettings";
}

const serialization::ClassIdType& GanttViewSettings::GetStaticClassId()
{
    static const serialization::ClassIdType id = boost::uuids::string_generator{}("e3af64e9-ccfd-4f79-b1f7-21325d3fea48");
    return id;
}

serialization::VersionType GanttViewSettings::GetStaticClassVersion()
{
    return 1;
}

GanttViewSettings::~GanttViewSettings() = default;

const char* GanttViewSettings::GetClassName() const
{
    return GetStaticClassName();
}

serialization::ClassIdType GanttViewSettings::GetClassId() const
{
    return GetStaticClassId();
}

serialization::VersionType GanttViewSettings::GetClassVersion() const
{
    return GetStaticClassVersion();
}

bool GanttViewSettings::IsKindOf(const ClassIdType& classId) const
{
    return classId == GetStaticClassId() || ObjectGridViewSettings::IsKindOf(classId);
}

domain::Object* GanttViewSettings::Clone() const
{
    auto* copy = new GanttViewSettings(*this);
    try {
        copy->NotifyCreated();
    } catch (...) {
        copy->Destroy();
        throw;
    }
    return copy;
}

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
