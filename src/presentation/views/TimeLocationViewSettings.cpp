#include "presentation/views/TimeLocationViewSettings.h"

#include <boost/uuid/string_generator.hpp>

#include "domain/scheduling/Calendar.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"

namespace mw::presentation {

TimeLocationViewSettings::TimeLocationViewSettings(StateManager& manager, const ObjectIdType& objectId)
    : ViewSettings(manager, objectId),
      calendar{this, nullptr},
      calendarAxisTopInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisMidInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisBottomInterval{this, CalendarAxisInterval::None},
      displayMode{this, PLAN},
      showTaskLabels{this, true},
      showSumTaskRectangles{this, false},
      showCriticalPath{this, false},
      showMaterialDependencies{this, false}
{
}

TimeLocationViewSettings::TimeLocationViewSettings(domain::Object& parent)
    : ViewSettings(parent),
      calendar{this, nullptr},
      calendarAxisTopInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisMidInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisBottomInterval{this, CalendarAxisInterval::None},
      displayMode{this, PLAN},
      showTaskLabels{this, true},
      showSumTaskRectangles{this, false},
      showCriticalPath{this, false},
      showMaterialDependencies{this, false}
{
}

TimeLocationViewSettings::TimeLocationViewSettings(const TimeLocationViewSettings& other)
    : ViewSettings(other),
      calendar{this, other.calendar()},
      calendarAxisTopInterval{this, other.calendarAxisTopInterval()},
      calendarAxisMidInterval{this, other.calendarAxisMidInterval()},
      calendarAxisBottomInterval{this, other.calendarAxisBottomInterval()},
      displayMode{this, other.displayMode()},
      showTaskLabels{this, other.showTaskLabels()},
      showSumTaskRectangles{this, other.showSumTaskRectangles()},
      showCriticalPath{this, other.showCriticalPath()},
      showMaterialDependencies{this, other.showMaterialDependencies()}
{
}

const char* TimeLocationViewSettings::GetStaticClassName()
{
    return "mw::presentation::TimeLocationViewSettings";
}

const serialization::ClassIdType& TimeLocationViewSettings::GetStaticClassId()
{
    static const serialization::ClassIdType id = boost::uuids::string_generator{}("f244b883-fa77-4c96-8194-6d9b8e66db48");
    return id;
}

serialization::VersionType TimeLocationViewSettings::GetStaticClassVersion()
{
    return 1;
}

TimeLocationViewSettings::~TimeLocationViewSettings() = default;

const char* TimeLocationViewSettings::GetClassName() const
{
    return GetStaticClassName();
}

serialization::ClassIdType TimeLocationViewSettings::GetClassId() const
{
    return GetStaticClassId();
}

serialization::VersionType TimeLocationViewSettings::GetClassVersion() const
{
    return GetStaticClassVersion();
}

bool TimeLocationViewSettings::IsKindOf(const ClassIdType& classId) const
{
    return classId == GetStaticClassId() || ViewSettings::IsKindOf(classId);
}

domain::Object* TimeLocationViewSettings::Clone() const
{
    auto* copy = new TimeLocationViewSettings(*this);
    try {
        copy->NotifyCreated();
    } catch (...) {
        copy->Destroy();
        throw;
    }
    return copy;
}

void TimeLocationViewSettings::RestoreSubjects()
{
    ViewSettings::RestoreSubjects();
    WhenDestroyedNullify(calendar);
}

}  // namespace mw::presentation
