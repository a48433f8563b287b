#include "presentation/views/ResourceGraphViewSettings.h"

#include <boost/uuid/string_generator.hpp>

#include "domain/scheduling/Calendar.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"

namespace mw::presentation {

ResourceGraphViewSettings::ResourceGraphViewSettings(StateManager& manager, const ObjectIdType& objectId)
    : ViewSettings(manager, objectId),
      resources{this},
      showLegend{this, true},
      showViolations{this, true},
      calendar{this, nullptr},
      calendarAxisTopInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisMidInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisBottomInterval{this, CalendarAxisInterval::None}
{
}

ResourceGraphViewSettings::ResourceGraphViewSettings(domain::Object& parent)
    : ViewSettings(parent),
      resources{this},
      showLegend{this, true},
      showViolations{this, true},
      calendar{this, nullptr},
      calendarAxisTopInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisMidInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisBottomInterval{this, CalendarAxisInterval::None}
{
}

ResourceGraphViewSettings::ResourceGraphViewSettings(const ResourceGraphViewSettings& other)
    : ViewSettings(other),
      resources{this, other.resources()},
      showLegend{this, other.showLegend()},
      showViolations{this, other.showViolations()},
      calendar{this, other.calendar()},
      calendarAxisTopInterval{this, other.calendarAxisTopInterval()},
      calendarAxisMidInterval{this, other.calendarAxisMidInterval()},
      calendarAxisBottomInterval{this, other.calendarAxisBottomInterval()}
{
}

const char* ResourceGraphViewSettings::GetStaticClassName()
{
    return "mw::presentation::ResourceGraphViewSettings";
}

const serialization::ClassIdType& ResourceGraphViewSettings::GetStaticClassId()
{
    static const serialization::ClassIdType id = boost::uuids::string_generator{}("b8f4ddae-4fba-4905-ba67-78cd6a8d982a");
    return id;
}

serialization::VersionType ResourceGraphViewSettings::GetStaticClassVersion()
{
    return 1;
}

ResourceGraphViewSettings::~ResourceGraphViewSettings() = default;

const char* ResourceGraphViewSettings::GetClassName() const
{
    return GetStaticClassName();
}

serialization::ClassIdType ResourceGraphViewSettings::GetClassId() const
{
    return GetStaticClassId();
}

serialization::VersionType ResourceGraphViewSettings::GetClassVersion() const
{
    return GetStaticClassVersion();
}

bool ResourceGraphViewSettings::IsKindOf(const ClassIdType& classId) const
{
    return classId == GetStaticClassId() || ViewSettings::IsKindOf(classId);
}

domain::Object* ResourceGraphViewSettings::Clone() const
{
    auto* copy = new ResourceGraphViewSettings(*this);
    try {
        copy->NotifyCreated();
    } catch (...) {
        copy->Destroy();
        throw;
    }
    return copy;
}

bool ResourceGraphViewSettings::HasResource(const domain::Object* resource) const
{
    return resources().count(resource) != 0;
}

void ResourceGraphViewSettings::AddResource(const domain::Object* resource)
{
    NotifyChange();
    resources.GetMutable().insert(resource);
    RestoreSubjects();
}

void ResourceGraphViewSettings::RemoveResource(const domain::Object* resource)
{
    NotifyChange();
    resources.GetMutable().erase(resource);
    RestoreSubjects();
}

void ResourceGraphViewSettings::RestoreSubjects()
{
    ViewSettings::RestoreSubjects();
    WhenDestroyedRemoveFromContainer(resources.GetMutable());
    WhenDestroyedNullify(calendar);
}

}  // namespace mw::presentation
